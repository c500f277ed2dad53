/*
 * Tests how a Java executable is judged as a runtime. This covers the version parsed from the
 * first line of java -version, its feature number, the early-access test and bounds, the cache and
 * release-file shortcuts, the list of executables that failed before, and what the search observer
 * hears. checkJavaExeWith takes a JavaExeProbe of callables, and World builds one over in-memory
 * maps: a test sets files, cache entries, run results and release files, then reads back which
 * runs, cache writes and permission queries happened. Configuration and the non-working list are
 * process-wide, so the fixture resets both around each test. Directory permissions are read only
 * while a ScopedSearchObserver is installed.
 */
#include "jvmsearch/java_exe_check.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "jvmsearch/release_file.h"
#include "jvmsearch/search_observer.h"
#include "support/capture_log.h"
#include "support/printers.h"

namespace zarvo {
namespace {

// Only the first line is read. It must hold the version marker with an opening quote, and the
// version runs to the closing quote or, without one, to the line's end less trailing blanks and
// the line break.
TEST(JavaExeCheck, BannerVersionComesFromTheFirstLineOnly) {
  const struct {
    std::string captured;
    std::optional<std::string> want;
  } cases[] = {
      {"openjdk version \"17.0.2\" 2022-01-18\nOpenJDK Runtime Environment\n", "17.0.2"},
      {"java version \"1.8.0_201\"\r\nJava(TM) SE Runtime Environment\r\n", "1.8.0_201"},
      {"openjdk version \"21-ea\" 2023-09-19\n", "21-ea"},
      // Another line before the banner: not understood, so refused.
      {"Picked up _JAVA_OPTIONS: -Xmx1g\nopenjdk version \"17.0.2\"\n", std::nullopt},
      // No closing quote: the rest of the line without its end.
      {"openjdk version \"17.0.2 \r\nnext\n", "17.0.2"},
      {"openjdk version \"\" 2022\n", ""},
      {"openjdk version \"\r\n", ""},
      {"openjdk version 17\n", std::nullopt},
      {"", std::nullopt},
      // The line is read up to 99 bytes: a marker beyond them is not seen, a version cut by
      // them is kept as far as it goes.
      {std::string(99, 'x') + " version \"17\"\n", std::nullopt},
      {std::string(85, 'x') + " version \"17.0.2\"\n", "17.0"},
  };
  // Worked bound: 85 x's plus the 10 characters of ` version "` fill 95 of the 99 bytes, leaving
  // 17.0 of the version. With 99 x's the marker starts beyond the limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captured);
    EXPECT_EQ(parseVersionBanner(c.captured), c.want);
  }
}

// The first line of "java -version" as each vendor's runtime prints it (the vendor's name is on
// the lines after it, which are not read), judged end to end: the quoted version, its feature
// release, the early-access test and the bounds 11 to 21.
TEST(JavaExeCheck, VendorBannersAreJudgedRight) {
  const struct {
    const char* vendor;
    std::string firstLine;
    std::string version;
    int32_t feature;
    bool earlyAccess;
    bool within11To21;
  } cases[] = {
      {"Eclipse Temurin 21", "openjdk version \"21.0.1\" 2023-10-17 LTS", "21.0.1", 21, false,
       true},
      {"Eclipse Temurin 8", "openjdk version \"1.8.0_392\"", "1.8.0_392", 8, false, false},
      {"Microsoft 17", "openjdk version \"17.0.9\" 2023-10-17 LTS", "17.0.9", 17, false, true},
      {"Microsoft 11", "openjdk version \"11.0.21\" 2023-10-17 LTS", "11.0.21", 11, false, true},
      {"Azul Zulu 8", "openjdk version \"1.8.0_392\"", "1.8.0_392", 8, false, false},
      {"Azul Zulu 22 early access", "openjdk version \"22-ea\" 2024-03-19", "22-ea", 22, true,
       false},
      {"Amazon Corretto 17", "openjdk version \"17.0.9\" 2023-10-17 LTS", "17.0.9", 17, false,
       true},
      {"Amazon Corretto 8", "openjdk version \"1.8.0_392\"", "1.8.0_392", 8, false, false},
      {"BellSoft Liberica 21", "openjdk version \"21.0.1\" 2023-10-17 LTS", "21.0.1", 21, false,
       true},
      // IBM's certified builds add a fourth number.
      {"IBM Semeru 17", "openjdk version \"17.0.8.1\" 2023-08-24", "17.0.8.1", 17, false, true},
      {"IBM Semeru 11", "openjdk version \"11.0.21\" 2023-10-17", "11.0.21", 11, false, true},
      {"Oracle 8", "java version \"1.8.0_391\"", "1.8.0_391", 8, false, false},
      {"Oracle 21", "java version \"21.0.1\" 2023-10-17 LTS", "21.0.1", 21, false, true},
      // A build from source carries no early-access marker: its number alone decides.
      {"a build from source", "openjdk version \"23-internal\" 2024-09-17", "23-internal", 23,
       false, false},
      // A release candidate is early access, whatever its number.
      {"early-access release candidate", "openjdk version \"21-rc\" 2023-09-19", "21-rc", 21, true,
       true},
  };
  const VersionComponents minimum{11};
  const VersionComponents maximum{21};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    // Each banner gets a CRLF-ended second line, which the parser must ignore.
    const auto version = parseVersionBanner(c.firstLine + "\r\nOpenJDK Runtime Environment\r\n");
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(*version, c.version);
    // A 1.x version yields its second number (1.8.0_392 gives 8), and a dash suffix does not
    // change the number (23-internal gives 23).
    EXPECT_EQ(featureVersion(*version), c.feature);
    // The ea and rc suffixes count as early access, and internal does not.
    EXPECT_EQ(isEarlyAccessVersion(*version), c.earlyAccess);
    // Early access allowed here, so that only the bounds decide.
    EXPECT_EQ(isVersionAcceptable(*version, minimum, maximum, true), c.within11To21);
  }
}

TEST(JavaExeCheck, CacheKeyAndTrust) {
  // The path goes under a fixed key with its backslashes turned into forward slashes.
  EXPECT_EQ(versionCacheKey("c:\\java\\jre8\\bin\\java.exe"),
            "SOFTWARE\\halvorn\\zarvo\\jvms\\c:/java/jre8/bin/java.exe");

  // 1.0.0 and the bare 1.5., 1.6. and 1.7. are refused as cached values. Longer versions that
  // begin the same way, such as 1.7.0_80 and 1.0.0_1, and 1.7 without the dot, are trusted.
  const struct {
    std::string_view version;
    bool trusted;
  } cases[] = {{"1.0.0", false},   {"1.5.", false},  {"1.6.", false}, {"1.7.", false},
               {"1.7.0_80", true}, {"17.0.2", true}, {"1.7", true},   {"1.0.0_1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version));
    EXPECT_EQ(isTrustedCachedVersion(c.version), c.trusted);
  }
}

TEST(JavaExeCheck, WindowedTwinReplacesTheExeSuffix) {
  // Only a path ending in java.exe has a windowed twin.
  EXPECT_EQ(windowedJavaPath("c:\\j\\bin\\java.exe"), "c:\\j\\bin\\javaw.exe");
  EXPECT_EQ(windowedJavaPath("c:\\j\\bin\\java"), std::nullopt);
  EXPECT_EQ(windowedJavaPath("exe"), std::nullopt);
}

// A file system, cache and version run in memory, recording what checkJavaExe asked of them.
struct World {
  // Presence here means the file exists, and the value is what the stat callable reports.
  std::map<std::string, uint64_t> files;                  // path -> last-write time
  std::map<std::string, std::string> cache;               // trusted entries only
  std::map<std::string, std::optional<std::string>> run;  // what a "-version" run yields
  std::vector<std::string> runs;
  std::map<std::string, std::string> written;

  // The callables in order: resolve a path, stat a file, read the cache, run -version, write the
  // cache, test existence, read a directory's permissions, read a home's release file, and test
  // for the home's JVM library.
  JavaExeProbe probe() {
    return {
        [](std::string_view p) {
          std::string full = p.find(':') == std::string_view::npos ? "c:\\app\\" : "";
          for (char c : p) full += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
          return full;
        },
        [this](const std::string& p, uint64_t* lastWrite) {
          const auto it = files.find(p);
          if (it == files.end()) return false;
          *lastWrite = it->second;
          return true;
        },
        [this](const std::string& p, uint64_t) -> std::optional<std::string> {
          const auto it = cache.find(p);
          if (it == cache.end()) return std::nullopt;
          return it->second;
        },
        [this](const std::string& p, uint64_t) -> std::optional<std::string> {
          // Each run is recorded before its result is looked up, so even a run of an unknown path
          // shows as having happened.
          runs.push_back(p);
          const auto it = run.find(p);
          return it == run.end() ? std::nullopt : it->second;
        },
        [this](const std::string& p, uint64_t, std::string_view v) { written[p] = v; },
        [this](const std::string& p) { return files.count(p) != 0; },
        [this](const std::string& directory) {
          asked.push_back(directory);
          return writable.count(directory) != 0;
        },
        [this](const std::string& home) -> std::optional<std::string> {
          const auto it = releases.find(home);
          if (it == releases.end()) return std::nullopt;
          return releaseFileVersion(it->second);
        },
        [this](const std::string& home) { return jvmLibraries.count(home) != 0; },
    };
  }
  // Declared after probe, yet its lambdas reach these through this when they are called.
  std::map<std::string, std::string> releases;  // home -> its release file
  std::set<std::string> jvmLibraries;           // homes with bin\server\jvm.dll
  std::set<std::string> writable;               // directories other users can change
  std::vector<std::string> asked;               // directories whose permissions were read
};

class CheckJavaExe : public ::testing::Test {
 protected:
  // Configuration and the non-working list outlive a test, so both are cleared on each side of it.
  void SetUp() override {
    ResetConfiguration();
    ResetNonWorkingJavaList();
  }
  void TearDown() override {
    ResetConfiguration();
    ResetNonWorkingJavaList();
  }
};

constexpr char kJava[] = "c:\\jre\\bin\\java.exe";
constexpr char kJavaw[] = "c:\\jre\\bin\\javaw.exe";

TEST_F(CheckJavaExe, DecidesFromCacheOrRunWithinBounds) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> cache;
    std::optional<std::string> ran;
    JavaExeRequest request;
    bool want;
    std::string wantVersion;
    bool wantRun;
  };
  // v8 is {1, 8}, so 1.8.0_201 falls between v8 and v11.
  const VersionComponents v8{1, 8};
  const VersionComponents v11{11};
  // A request reads as minimum, maximum, early access allowed and windowed. The run value counts
  // only when the cache has no entry, as the first case's unused 1.1 shows.
  const Case cases[] = {
      {"trusted cache entry spares the run", {{kJava, "17.0.2"}}, "1.1", {}, true, "17.0.2", false},
      {"cache miss runs", {}, "17.0.2", {}, true, "17.0.2", true},
      {"run without version", {}, std::nullopt, {}, false, "", true},
      {"above maximum", {{kJava, "17.0.2"}}, {}, {v8, v11, false, false}, false, "17.0.2", false},
      {"within bounds", {}, "1.8.0_201", {v8, v11, false, false}, true, "1.8.0_201", true},
      {"early access refused", {}, "21-ea", {}, false, "21-ea", true},
      {"early access permitted", {}, "21-ea", {{}, {}, true, false}, true, "21-ea", true},
      {"windowed takes javaw", {{kJava, "17"}}, {}, {{}, {}, false, true}, true, "17", false},
      // The empty version is a version: cached, and refused only by a bound.
      {"empty version without bounds", {}, "", {}, true, "", true},
      {"empty version below a minimum", {}, "", {v8, {}, false, false}, false, "", true},
      {"empty version from the cache", {{kJava, ""}}, {}, {}, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    world.files = {{kJava, 7}, {kJavaw, 7}};
    world.cache = c.cache;
    world.run[kJava] = c.ran;
    // The upper-case path must come back resolved to kJava, or to kJavaw for a windowed request.
    std::string path = "C:\\JRE\\bin\\java.exe";
    // Starting from "stale" shows the version is always overwritten, even with the empty string
    // after a failed run.
    std::string version = "stale";
    EXPECT_EQ(checkJavaExeWith(world.probe(), c.request, path, version), c.want);
    EXPECT_EQ(path, c.request.windowed ? kJavaw : kJava);
    EXPECT_EQ(version, c.wantVersion);
    EXPECT_EQ(!world.runs.empty(), c.wantRun);
    // Whatever a run yields is cached, acceptable or not; a failed run is not cached here.
    if (c.wantRun && c.ran) {
      EXPECT_EQ(world.written[kJava], *c.ran);
    } else {
      EXPECT_TRUE(world.written.empty());
    }
  }
}

// The home is the folder above a bin folder. Without a bin parent, or with nothing above bin, the
// result is empty.
TEST(JavaExeCheck, RuntimeHomeIsTheFolderAboveBin) {
  EXPECT_EQ(runtimeHomeOf("c:\\jdk\\bin\\java.exe"), "c:\\jdk");
  EXPECT_EQ(runtimeHomeOf("c:\\jdk\\jre\\bin\\javaw.exe"), "c:\\jdk\\jre");
  EXPECT_EQ(runtimeHomeOf("c:\\jdk\\java.exe"), "");
  EXPECT_EQ(runtimeHomeOf("\\bin\\java.exe"), "");
  EXPECT_EQ(runtimeHomeOf("java.exe"), "");
}

TEST_F(CheckJavaExe, ConfigurationAllowsEarlyAccessForEveryCaller) {
  // The request below leaves early access off, so only this key can let the 17-beta cache entry
  // pass.
  Config().set(key::kAllowEarlyAccess, "1");
  World world;
  world.files = {{kJava, 7}};
  world.cache = {{kJava, "17-beta"}};
  std::string path = kJava;
  std::string version;
  EXPECT_TRUE(checkJavaExeWith(world.probe(), {}, path, version));
}

TEST_F(CheckJavaExe, RefusesMissingFilesAndMissingWindowedTwin) {
  World world;
  world.files = {{kJava, 7}};
  world.cache = {{kJava, "17.0.2"}};
  test::CaptureLog log;

  std::string path = "bin\\java.exe";  // relative: resolved, never run
  std::string version;
  EXPECT_FALSE(checkJavaExeWith(world.probe(), {}, path, version));
  // The path comes back resolved even though the check fails.
  EXPECT_EQ(path, "c:\\app\\bin\\java.exe");
  EXPECT_TRUE(log.contains(u"file doesn't exist"));

  path = kJava;
  // With javaw.exe absent the windowed check fails, yet path and version are still set from
  // java.exe's cache entry, and nothing runs.
  EXPECT_FALSE(checkJavaExeWith(world.probe(), {{}, {}, false, true}, path, version));
  EXPECT_EQ(path, kJavaw);
  EXPECT_EQ(version, "17.0.2");
  EXPECT_TRUE(world.runs.empty());
}

TEST_F(CheckJavaExe, NonWorkingExecutablesAreRefusedSilently) {
  World world;
  world.files = {{kJava, 7}, {kJavaw, 7}};
  world.cache = {{kJava, "17.0.2"}};
  test::CaptureLog log;

  // After a load failure of javaw.exe's runtime, a windowed launcher refuses it; the plain
  // java.exe is a different entry and still passes for a console launcher.
  EXPECT_TRUE(addNonWorkingJava(kJavaw));
  std::string path = kJava;
  std::string version;
  EXPECT_FALSE(checkJavaExeWith(world.probe(), {{}, {}, false, true}, path, version));
  // That refusal is silent: no "returning 0" line is logged for it.
  EXPECT_FALSE(log.contains(u"checkJavaExe returning 0"));
  path = kJava;
  EXPECT_TRUE(checkJavaExeWith(world.probe(), {}, path, version));
  EXPECT_TRUE(log.contains(u"checkJavaExe returning 1"));

  // Fills the list from its present size (1 here, for kJavaw) to one short of
  // kNonWorkingJavaLimit, and each add reports true.
  for (size_t i = NonWorkingJavaList().size(); i + 1 < kNonWorkingJavaLimit; ++i) {
    EXPECT_TRUE(addNonWorkingJava("c:\\x" + std::to_string(i)));
  }
  // The add that reaches the limit reports false, yet the list then holds kNonWorkingJavaLimit
  // entries.
  EXPECT_FALSE(addNonWorkingJava("c:\\last"));
  EXPECT_EQ(NonWorkingJavaList().size(), kNonWorkingJavaLimit);
}

// Every refusal names its reason to the search's observer, and the one reason that applies.
struct RecordedVerdicts : SearchObserver {
  // Each candidate's path with its verdict; the version argument is dropped.
  std::vector<std::pair<std::string, Verdict>> seen;
  void location(std::u16string_view) override {}
  void candidate(std::string_view path, std::string_view, Verdict verdict) override {
    seen.emplace_back(std::string(path), verdict);
  }
  void writableDirectory(std::string_view directory) override { writable.emplace_back(directory); }
  std::vector<std::string> writable;
};

TEST_F(CheckJavaExe, TellsTheObserverWhy) {
  const VersionComponents v11{11};
  // With early access refused, 22-ea is named EarlyAccess although it clears the minimum. 9-ea
  // with early access allowed fails the bound, so OutOfBounds is the one reason reported.
  const struct {
    const char* what;
    std::string path;
    std::map<std::string, std::string> cache;
    JavaExeRequest request;
    bool broken;
    Verdict want;
  } cases[] = {
      {"fits", kJava, {{kJava, "17"}}, {}, false, Verdict::Fits},
      {"missing", "c:\\none\\java.exe", {}, {}, false, Verdict::NotFound},
      {"no version", kJava, {}, {}, false, Verdict::NoVersion},
      {"too old",
       kJava,
       {{kJava, "1.8.0_392"}},
       {v11, {}, false, false},
       false,
       Verdict::OutOfBounds},
      {"early access",
       kJava,
       {{kJava, "22-ea"}},
       {v11, {}, false, false},
       false,
       Verdict::EarlyAccess},
      {"early access and too old: the bounds",
       kJava,
       {{kJava, "9-ea"}},
       {v11, {}, true, false},
       false,
       Verdict::OutOfBounds},
      {"no javaw", kJava, {{kJava, "17"}}, {{}, {}, false, true}, false, Verdict::NoWindowedJava},
      {"failed before", kJava, {{kJava, "17"}}, {}, true, Verdict::NotWorking},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, because the fixture clears the list only around the whole test.
    ResetNonWorkingJavaList();
    if (c.broken) addNonWorkingJava(kJava);
    World world;
    world.files = {{kJava, 7}};
    world.cache = c.cache;
    RecordedVerdicts observer;
    std::string path = c.path;
    std::string version;
    {
      // Installed only for this scope, so the observer hears exactly one check.
      const ScopedSearchObserver listening(observer);
      checkJavaExeWith(world.probe(), c.request, path, version);
    }
    ASSERT_EQ(observer.seen.size(), 1u);
    EXPECT_EQ(observer.seen[0].second, c.want);
    // The reported path is the final one, after resolution or the switch to javaw.
    EXPECT_EQ(observer.seen[0].first, path);
  }
}

// Whoever can change a runtime's directory can run code as the service: the log and an onlooker
// hear of it for the executable's directory, the home above it and the directories that may hold
// the JVM library. Nobody listening, the permissions are not read at all.
TEST_F(CheckJavaExe, NamesDirectoriesOthersCanChange) {
  World world;
  world.files = {{kJava, 7}};
  world.cache = {{kJava, "17"}};
  world.writable = {"c:\\jre\\bin", "c:\\jre", "c:\\jre\\bin\\server"};
  std::string path = kJava;
  std::string version;
  // With no observer installed, no directory's permissions are read.
  checkJavaExeWith(world.probe(), {}, path, version);
  EXPECT_TRUE(world.asked.empty());

  RecordedVerdicts observer;
  {
    const ScopedSearchObserver listening(observer);
    path = kJava;
    checkJavaExeWith(world.probe(), {}, path, version);
    path = "c:\\none\\java.exe";
    checkJavaExeWith(world.probe(), {}, path, version);
  }
  EXPECT_EQ(observer.writable,
            (std::vector<std::string>{"c:\\jre\\bin", "c:\\jre", "c:\\jre\\bin\\server"}));
  // With an observer, permissions are read for the executable's directory, the home and five JVM
  // library folders under bin, in this order. Only the writable ones are reported, in the same
  // order, and the check of the missing file adds no query.
  EXPECT_EQ(world.asked,
            (std::vector<std::string>{"c:\\jre\\bin", "c:\\jre", "c:\\jre\\bin\\client",
                                      "c:\\jre\\bin\\server", "c:\\jre\\bin\\j9vm",
                                      "c:\\jre\\bin\\hotspot", "c:\\jre\\bin\\jrockit"}));
}

TEST_F(CheckJavaExe, ReleaseFileSparesTheRunAndServesAnImageWithoutJavaExe) {
  constexpr char kHome[] = "c:\\jre";
  constexpr char kRelease[] = "JAVA_VERSION=\"17.0.9\"\n";
  const VersionComponents v21{21};
  struct Case {
    const char* what;
    bool javaExe;
    bool jvmLibrary;
    const char* release;
    std::map<std::string, std::string> cache;
    JavaExeRequest request;
    bool want;
    std::string wantVersion;
    std::string shown;  // the path the observer hears
  };
  // Without java.exe, a home with both jvm.dll and a release file stands in as the runtime.
  // Lacking either, the check fails with an empty version. With java.exe present, the release file
  // spares the run, but a cache entry still wins.
  const Case cases[] = {
      {"image: release file and jvm.dll",
       false,
       true,
       kRelease,
       {},
       {},
       true,
       "17.0.9",
       "c:\\jre\\release"},
      {"image outside the bounds",
       false,
       true,
       kRelease,
       {},
       {v21, {}, false, false},
       false,
       "17.0.9",
       "c:\\jre\\release"},
      {"image of a windowed launcher needs no javaw.exe",
       false,
       true,
       kRelease,
       {},
       {{}, {}, false, true},
       true,
       "17.0.9",
       "c:\\jre\\release"},
      {"no jvm.dll: no runtime", false, false, kRelease, {}, {}, false, "", kJava},
      {"no release file: no runtime", false, true, nullptr, {}, {}, false, "", kJava},
      {"java.exe and release file: no run", true, true, kRelease, {}, {}, true, "17.0.9", kJava},
      {"the cache comes first",
       true,
       true,
       kRelease,
       {{kJava, "17.0.2"}},
       {},
       true,
       "17.0.2",
       kJava},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    if (c.javaExe) world.files = {{kJava, 7}};
    if (c.jvmLibrary) world.jvmLibraries = {kHome};
    if (c.release) world.releases[kHome] = c.release;
    world.cache = c.cache;
    // A run would yield 1.1, so any other expected version shows no run took its place.
    world.run[kJava] = "1.1";
    RecordedVerdicts heard;
    // Stays installed for the whole iteration, so it hears this case's single check.
    ScopedSearchObserver listening(heard);
    std::string path = kJava;
    std::string version;
    EXPECT_EQ(checkJavaExeWith(world.probe(), c.request, path, version), c.want);
    EXPECT_EQ(path, kJava);  // the launcher finds jvm.dll from the java executable's directory
    EXPECT_EQ(version, c.wantVersion);
    EXPECT_TRUE(world.runs.empty());
    EXPECT_TRUE(world.written.empty());  // a file read is as cheap as the cache
    ASSERT_EQ(heard.seen.size(), 1u);
    // Only when java.exe is absent and the release file serves is the verdict reported under the
    // release file's path. Otherwise it goes under the java path, even when the version came from
    // the release file.
    EXPECT_EQ(heard.seen[0].first, c.shown);
  }
}

TEST(NamesOptionVariable, TheThreeVariablesInAnyCase) {
  const struct {
    std::u16string entry;
    bool want;
  } cases[] = {
      {u"_JAVA_OPTIONS=-Xmx1g", true},
      {u"java_tool_options=-Dx", true},
      {u"Jdk_Java_Options=", true},
      {u"JDK_JAVA_OPTIONS", true},
      {u"JAVA_OPTIONS=-Xmx1g", false},
      {u"_JAVA_OPTIONS_X=1", false},
      {u"=C:=C:\\dir", false},
      {u"PATH=_JAVA_OPTIONS", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.entry));
    // Matching ignores case and needs the whole name, either alone or before an equals sign. A
    // longer name, or the name appearing only in the value, does not count.
    EXPECT_EQ(namesOptionVariable(c.entry), c.want);
  }
}

TEST(JavaExeInHome, ChoosesByWhatTheHomeHolds) {
  const struct {
    const char* what;
    bool jdkRequired;
    std::set<std::string> files;
    bool want;
    const char* wantExe;
  } cases[] = {
      {"runtime", false, {}, true, "c:\\j\\bin\\java.exe"},
      {"jdk with jre folder",
       false,
       {"c:\\j\\jre\\bin\\java.exe"},
       true,
       "c:\\j\\jre\\bin\\java.exe"},
      {"jdk required, none", true, {"c:\\j\\bin\\java.exe"}, false, "c:\\j\\jre\\bin\\java.exe"},
      {"jdk required, tools.jar",
       true,
       {"c:\\j\\lib\\tools.jar"},
       true,
       "c:\\j\\jre\\bin\\java.exe"},
      {"jdk required, javac", true, {"c:\\j\\bin\\javac.exe"}, true, "c:\\j\\bin\\java.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedVerdicts observer;
    const ScopedSearchObserver listening(observer);
    std::string exe;
    // Without jdkRequired, bin\java.exe is chosen unless jre\bin\java.exe exists. With it,
    // lib\tools.jar selects jre\bin\java.exe and bin\javac.exe selects bin\java.exe, without
    // checking that the chosen file exists; with neither, the check fails and exe is still left
    // set to the jre path.
    EXPECT_EQ(javaExeInHomeWith(
                  "c:\\j", c.jdkRequired,
                  [&](const std::string& path) { return c.files.count(path) != 0; }, exe),
              c.want);
    EXPECT_EQ(exe, c.wantExe);
    // Only a home refused for not being a JDK is reported, as such.
    ASSERT_EQ(observer.seen.size(), c.want ? 0u : 1u);
    if (!c.want) {
      EXPECT_EQ(observer.seen[0].second, Verdict::JdkRequired);
    }
  }
}

}  // namespace
}  // namespace zarvo
