/*
 * Tests runSearch, which walks a sequence of letter-and-value entries to find a Java runtime whose
 * JVM library loads, together with the helpers it rests on: parsing the sequence, telling absolute
 * locations, building the search path and choosing among registry runtimes. FakeSystem scripts the
 * SearchSystem interface: maps and sets decide which homes pass, which files exist and which
 * executables load. Each step that touches a location appends a line to its trace, so a test can
 * compare the exact order of steps. The observer tests install a SearchObserver for one scope and
 * record each event it hears.
 */
#include "jvmsearch/search_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/text.h"
#include "jvmsearch/search_observer.h"
#include "support/printers.h"

namespace zarvo {
namespace {

TEST(SearchSequence, ParsesEntries) {
  const struct {
    std::string_view in;
    std::vector<SearchEntry> want;
  } cases[] = {
      {"B.\\jre;Y;EJAVA_HOME;EJDK_HOME;",
       {{'B', ".\\jre"}, {'Y', ""}, {'E', "JAVA_HOME"}, {'E', "JDK_HOME"}}},
      {";;A;;", {{'A', ""}}},
      {"", {}},
      {"bx;Rc:\\j", {{'b', "x"}, {'R', "c:\\j"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Entries are split at ';', and empty entries are dropped. The first character is the letter
    // and the rest is the value, and letters runSearch skips, such as 'b', are still returned.
    EXPECT_EQ(parseSearchSequence(c.in), c.want);
  }
}

TEST(SearchSequence, AbsoluteLocations) {
  const struct {
    std::string_view in;
    bool want;
  } cases[] = {{"c:\\java", true}, {"c:", true}, {"\\\\srv\\j", true}, {"\\java", false},
               {".\\jre", false},  {"c", false}, {"", false},          {"jre:x", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // A drive letter with a colon counts as absolute, with or without a path after it, and so does
    // a leading double backslash; a path rooted without a drive, a relative path, or a colon
    // further in do not.
    EXPECT_EQ(isAbsoluteLocation(c.in), c.want);
  }
}

// A scripted system: which homes pass, which executables exist and load, and a trace of what
// the search asked for, in order.
struct FakeSystem : SearchSystem {
  // passes is what the check answers. javaExe and the version 17 go into found either way, so a
  // home that does not pass still names a runtime.
  struct Home {
    bool passes;
    std::string javaExe;  // empty: the home has no java executable
    bool image = false;   // a runtime image: javaExe names no file, the version comes all the same
  };
  // Keyed by directory value for checkLocation and by variable name for checkEnvironmentLocation;
  // both go through checkHome.
  std::map<std::string, Home> homes;  // checkLocation and checkEnvironmentLocation
  // Contents of the location files, keyed by file name; a missing key reads as no file.
  std::map<std::string, std::string> files;
  std::vector<FoundRuntime> registry;  // answers of searchRegistryRuntimes, refused ones skipped
  std::vector<FoundRuntime> vendors;   // the same for searchVendorRuntimes
  std::optional<FoundRuntime> userInstall, machineInstall, onPath;
  std::set<std::string> loadable;
  // Executables reported by addNonWorkingJava, in order. firstWorking skips them, so each new ask
  // of the registry or vendor step yields the next answer.
  std::vector<std::string> nonWorking;
  // addNonWorkingJava answers false once the list reaches this size, and that answer ends the
  // retries.
  size_t nonWorkingLimit = 50;
  std::vector<std::string> trace;

  std::optional<std::string> readLocationFile(std::string_view name) override {
    auto it = files.find(std::string(name));
    return it == files.end() ? std::nullopt : std::optional(it->second);
  }
  std::string expandVariables(std::string_view value) override {
    std::string out(value);
    // Only this one placeholder expands, so a trace entry of c:\app shows that runSearch checked
    // the expanded value.
    if (out == "$(EXE)") out = "c:\\app";
    return out;
  }
  bool checkHome(const std::string& tag, std::string_view home, FoundRuntime& found) {
    // The trace line comes before the lookup, so unknown homes still show in the order they were
    // checked. An unknown home returns false and leaves found untouched.
    trace.push_back(tag + std::string(home));
    auto it = homes.find(std::string(home));
    if (it == homes.end()) return false;
    found = {it->second.javaExe, "17"};
    return it->second.passes;
  }
  bool checkLocation(std::string_view dir, bool ea, FoundRuntime& found) override {
    // The tag records whether this check allowed early-access runtimes.
    return checkHome(ea ? "dir+ea:" : "dir:", dir, found);
  }
  bool checkEnvironmentLocation(std::string_view name, FoundRuntime& found) override {
    return checkHome("env:", name, found);
  }
  bool checkSearchPathLocation(FoundRuntime& found) override {
    trace.push_back("path");
    if (onPath) found = *onPath;
    return onPath.has_value();
  }
  std::optional<FoundRuntime> firstWorking(const std::vector<FoundRuntime>& answers) {
    for (const auto& r : answers) {
      if (std::find(nonWorking.begin(), nonWorking.end(), r.javaExe) == nonWorking.end()) return r;
    }
    return std::nullopt;
  }
  std::optional<FoundRuntime> searchRegistryRuntimes() override {
    trace.push_back("registry");
    return firstWorking(registry);
  }
  std::optional<FoundRuntime> searchVendorRuntimes() override {
    trace.push_back("vendors");
    return firstWorking(vendors);
  }
  std::optional<FoundRuntime> searchInstallations(bool machine) override {
    trace.push_back(machine ? "install:machine" : "install:user");
    return machine ? machineInstall : userInstall;
  }
  bool fileExists(const std::string& path) override {
    // Only the javaExe of a non-image home exists as a file; image homes and every registry or
    // vendor answer do not, which drives the release-file naming.
    for (const auto& [home, h] : homes) {
      if (h.javaExe == path) return !h.image;
    }
    return false;
  }
  bool addNonWorkingJava(const std::string& javaExe) override {
    nonWorking.push_back(javaExe);
    return nonWorking.size() < nonWorkingLimit;
  }
  Module loadJvmLibrary(const std::string& javaExe) override {
    trace.push_back("load:" + javaExe);
    // Any non-null value serves as the module; this object stands in for it when the executable is
    // loadable.
    return loadable.count(javaExe) ? this : nullptr;
  }
};

using Trace = std::vector<std::string>;

// java.exe on the search path: the system's order without the current directory, and without
// PATH entries that would be taken against it.
TEST(SearchSequence, JavaSearchPathLeavesOutTheCurrentDirectory) {
  const struct {
    std::string path;
    std::string want;
  } cases[] = {
      {"", "C:\\Apps\\;C:\\Windows\\system32;C:\\Windows"},
      {"C:\\Java\\bin;.;bin;\\rooted;D:relative;\\\\server\\java\\bin;;\"C:\\Program "
       "Files\\j\\bin\"",
       "C:\\Apps\\;C:\\Windows\\system32;C:\\Windows;C:\\Java\\bin;\\\\server\\java\\bin;"
       "C:\\Program Files\\j\\bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The application, system and Windows directories come first, then PATH entries that are
    // absolute, with their quotes removed; '.', 'bin', '\rooted', 'D:relative' and the empty field
    // are left out.
    EXPECT_EQ(javaSearchPath("C:\\Apps\\", "C:\\Windows\\system32", "C:\\Windows", c.path), c.want);
  }
}

TEST(SearchSequence, OrderAndOutcome) {
  // File names runSearch reads through readLocationFile: the preferred location and the
  // installer's location.
  const std::string pref = kPreferredLocationFile, inst = kInstallerLocationFile;
  const struct {
    const char* what;
    std::string sequence;
    std::map<std::string, FakeSystem::Home> homes;
    std::map<std::string, std::string> files;
    std::set<std::string> loadable;
    Trace want;
    LocationKind wantKind;
    std::string wantText;
    bool wantModule;
  } cases[] = {
      {"own runtime wins over later entries",
       "B.\\jre;Y;EJAVA_HOME;EJDK_HOME;",
       {{".\\jre", {true, "j1"}}, {"JAVA_HOME", {true, "j2"}}},
       {},
       {"j1", "j2"},
       {"dir:.\\jre", "load:j1"},
       LocationKind::Directory,
       ".\\jre",
       true},
      {"empty sequence: files, installations and fall-back variables only",
       "",
       {},
       {},
       {},
       {"install:user", "install:machine", "env:ZARVO_JAVA_HOME", "env:KESTRIX_JAVA_HOME"},
       LocationKind::None,
       "",
       false},
      {"preferred location allows early access and comes first",
       "Ax",
       {{"p", {true, "jp"}}},
       {{pref, "p"}},
       {"jp"},
       {"dir+ea:p", "load:jp"},
       LocationKind::Directory,
       "p",
       true},
      {"expanded value checked; lower-case letter skipped; unknown skipped",
       "bx;?y;A$(EXE)",
       {{"c:\\app", {true, "ja"}}},
       {},
       {"ja"},
       {"dir:c:\\app", "load:ja"},
       LocationKind::Directory,
       "c:\\app",
       true},
      {"out-of-bounds B runtime taken in the second pass after the installer location",
       "B.\\jre;Ac:\\abs;A.\\rel",
       {{".\\jre", {false, "jb"}}, {"i", {false, "ji"}}, {"c:\\abs", {false, "jabs"}}},
       {{inst, "i"}},
       {"jb"},
       {"dir:.\\jre", "dir:c:\\abs", "dir:.\\rel", "dir:i", "dir+ea:.\\jre", "load:jb"},
       LocationKind::Directory,
       ".\\jre",
       true},
      {"out-of-bounds runtime image without java.exe taken in the second pass",
       "B.\\jre",
       {{".\\jre", {false, "jimage", true}}},
       {},
       {"jimage"},
       {"dir:.\\jre", "dir+ea:.\\jre", "load:jimage"},
       LocationKind::Directory,
       ".\\jre",
       true},
      {"absolute A skipped in the second pass, absolute B retried",
       "Ac:\\j8;Bc:\\j8",
       {{"c:\\j8", {false, "j8"}}},
       {},
       {"j8"},
       {"dir:c:\\j8", "dir:c:\\j8", "dir+ea:c:\\j8", "load:j8"},
       LocationKind::Directory,
       "c:\\j8",
       true},
      {"home without an executable is not forced",
       "B.\\none",
       {{".\\none", {false, ""}}},
       {},
       {},
       {"dir:.\\none", "dir+ea:.\\none", "install:user", "install:machine", "env:ZARVO_JAVA_HOME",
        "env:KESTRIX_JAVA_HOME"},
       LocationKind::None,
       "",
       false},
      {"passed but failed load is what the failure names",
       "Ac:\\a;EJH",
       {{"c:\\a", {true, "ja"}}, {"JH", {true, "jh"}}},
       {},
       {},
       {"dir:c:\\a", "load:ja", "env:JH", "load:jh", "install:user", "install:machine",
        "env:ZARVO_JAVA_HOME", "env:KESTRIX_JAVA_HOME"},
       LocationKind::EnvironmentVariable,
       "JH",
       false},
      {"fall-back variable",
       "",
       {{"KESTRIX_JAVA_HOME", {true, "jk"}}},
       {},
       {"jk"},
       {"install:user", "install:machine", "env:ZARVO_JAVA_HOME", "env:KESTRIX_JAVA_HOME",
        "load:jk"},
       LocationKind::EnvironmentVariable,
       "KESTRIX_JAVA_HOME",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.homes = c.homes;
    sys.files = c.files;
    sys.loadable = c.loadable;
    // The first pass checks the preferred file's location (early access allowed), then the
    // sequence entries, then the installer's location. A second pass with early access retries
    // homes found outside the bounds, from B entries but not absolute A entries. User and machine
    // installations and the two fall-back variables come last. In the second pass a home is loaded
    // only if it names an executable or is an image.
    const SearchResult got = runSearch(sys, c.sequence);
    EXPECT_EQ(sys.trace, c.want);
    EXPECT_EQ(got.kind, c.wantKind);
    // When a home passed but its library failed to load, the search goes on, and the result names
    // the last location that passed, JH in that case.
    EXPECT_EQ(got.locationText, c.wantText);
    // module is null whenever nothing loaded, even when kind and text name a location.
    EXPECT_EQ(got.module != nullptr, c.wantModule);
  }
}

TEST(SearchSequence, SearchPathAndInstallationsAreLabelled) {
  FakeSystem sys;
  sys.onPath = FoundRuntime{"jp", "11"};
  sys.machineInstall = FoundRuntime{"jm", "17"};
  sys.loadable = {"jm"};
  const SearchResult got = runSearch(sys, "Sval");
  // jp on the path passes but does not load, so the installations follow; the user one is empty
  // and the machine one, jm, loads.
  EXPECT_EQ(sys.trace, (Trace{"path", "load:jp", "install:user", "install:machine", "load:jm"}));
  EXPECT_EQ(got.kind, LocationKind::Registry);
  // The registry keeps the text of the location before it, here the search path's entry.
  EXPECT_EQ(got.locationText, "val");
  EXPECT_EQ(got.runtime, (FoundRuntime{"jm", "17"}));
}

// The vendors' registrations are retried exactly like the registry's.
TEST(SearchSequence, BrokenRegistryRuntimesAreExcludedAndRetried) {
  const struct {
    const char* what;
    size_t limit;
    std::set<std::string> loadable;
    Trace wantRegistryTrace;  // "registry" stands for the step of the entry under test
    bool wantModule;
  } cases[] = {
      {"second registered runtime loads",
       50,
       {"r2"},
       {"registry", "load:r1", "registry", "load:r2"},
       true},
      {"all broken: ends when the registry has nothing left",
       50,
       {},
       {"registry", "load:r1", "registry", "load:r2", "registry"},
       false},
      {"full list ends the retries", 1, {"r2"}, {"registry", "load:r1"}, false},
  };
  // The same cases run for 'Y' and 'V'; the step name 'registry' in the expected trace is swapped
  // for the vendors' step.
  for (const auto& [sequence, step] : {std::pair{"Y", "registry"}, std::pair{"V", "vendors"}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(sequence) + ": " + c.what);
      FakeSystem sys;
      // Once r1 fails to load, it goes into nonWorking, so the next ask of the step returns r2.
      sys.registry = {{"r1", "17"}, {"r2", "11"}};
      sys.vendors = sys.registry;
      sys.loadable = c.loadable;
      // With limit 1 the first addNonWorkingJava already answers false, so the search never asks
      // for r2, even though it would load.
      sys.nonWorkingLimit = c.limit;
      const SearchResult got = runSearch(sys, sequence);
      Trace want = c.wantRegistryTrace;
      std::replace(want.begin(), want.end(), std::string("registry"), std::string(step));
      // Only the head of the trace is compared: after the step gives up, the search goes on to
      // installations and fall-back variables.
      const Trace head(sys.trace.begin(), sys.trace.begin() + static_cast<long>(want.size()));
      EXPECT_EQ(head, want);
      EXPECT_EQ(got.module != nullptr, c.wantModule);
      EXPECT_EQ(got.kind, LocationKind::Registry);
    }
  }
}

// What an observer of the search hears: each step as it begins and each library load with its
// outcome, in the order of the search.
TEST(SearchSequence, ObserverHearsEveryStepAndLoad) {
  struct Recorder : SearchObserver {
    std::vector<std::string> events;
    void location(std::u16string_view description) override {
      events.push_back(toUtf8(description));
    }
    void candidate(std::string_view path, std::string_view version, Verdict verdict) override {
      events.push_back("  " + std::string(path) + " " + std::string(version) + " " +
                       std::string(verdictText(verdict)));
    }
    void writableDirectory(std::string_view) override {}
  } recorder;
  FakeSystem sys;
  sys.homes = {{".\\jre", {true, "jb"}}};
  sys.vendors = {{"jv", "21"}};
  sys.loadable = {"jv"};
  SearchResult got;
  {
    const ScopedSearchObserver listening(recorder);
    // JH names no home, so its location line has no candidate; 'x' is announced as skipped; jb
    // passes but is not loadable, so its line is a refusal.
    got = runSearch(sys, "B.\\jre;EJH;x;V");
  }
  EXPECT_EQ(got.runtime, (FoundRuntime{"jv", "21"}));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                 "bundled runtime .\\jre",
                                 "  jb 17 refused: no JVM library of it loads",
                                 "environment variable JH",
                                 "entry of unknown type 'x' (skipped)",
                                 "runtimes registered by vendors' installers",
                                 "  jv 21 taken: its JVM library loads",
                             }));
}

// A runtime image without java.exe is named by its release file in the lines of its library
// load too, as its candidate line names it; a runtime with java.exe by that.
TEST(SearchSequence, ObserverNamesAnImageByItsReleaseFile) {
  struct Recorder : SearchObserver {
    std::vector<std::string> paths;
    void location(std::u16string_view) override {}
    void candidate(std::string_view path, std::string_view, Verdict) override {
      paths.emplace_back(path);
    }
    void writableDirectory(std::string_view) override {}
  } recorder;
  FakeSystem sys;
  sys.homes = {{".\\jre", {true, "c:\\app\\jre\\bin\\java.exe"}}};
  sys.vendors = {{"c:\\image\\bin\\java.exe", "21"}};  // no such file: fileExists says no
  sys.loadable = {"c:\\image\\bin\\java.exe"};
  {
    const ScopedSearchObserver listening(recorder);
    runSearch(sys, "B.\\jre;V");
  }
  // The bundled home's executable exists and keeps its path. The vendor's does not exist, so its
  // line names the release file in the directory above bin.
  EXPECT_EQ(recorder.paths,
            (std::vector<std::string>{"c:\\app\\jre\\bin\\java.exe", "c:\\image\\release"}));
}

TEST(RegistryRuntimes, JavaSoftStepOrder) {
  const std::string jdk = "SOFTWARE\\JavaSoft\\JDK", jre = "SOFTWARE\\JavaSoft\\JRE";
  const std::string ojdk = "SOFTWARE\\JavaSoft\\Java Development Kit",
                    ojre = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
  // With false there are six steps: for each pair of keys, first the flagged step naming both,
  // then each key alone with the runtime key first. With true only the development-kit keys
  // appear, in four steps.
  EXPECT_EQ(javaSoftSteps(false), (std::vector<JavaSoftStep>{{true, jdk, jre},
                                                             {false, jre, ""},
                                                             {false, jdk, ""},
                                                             {true, ojdk, ojre},
                                                             {false, ojre, ""},
                                                             {false, ojdk, ""}}));
  EXPECT_EQ(javaSoftSteps(true),
            (std::vector<JavaSoftStep>{
                {true, jdk, ""}, {false, jdk, ""}, {true, ojdk, ""}, {false, ojdk, ""}}));
}

TEST(RegistryRuntimes, CurrentVersionKey) {
  const JavaSoftStep step{true, "JDK", "JRE"};
  const struct {
    std::string_view jdk, jre;
    std::optional<std::string> want;
  } cases[] = {
      {"11", "1.8", "JDK\\11"}, {"1.8", "1.8", "JRE\\1.8"}, {"", "1.8", "JRE\\1.8"},
      {"1.8", "", "JDK\\1.8"},  {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.jdk) + "|" + std::string(c.jre));
    // The newer of the two current versions wins, and the JRE among equals; an empty version loses
    // to the other, and two empty ones give no key. Example: 11 against 1.8 gives JDK\11.
    EXPECT_EQ(currentVersionKey(step, c.jdk, c.jre), c.want);
  }
}

TEST(RegistryRuntimes, BestLocated) {
  const std::map<std::string, std::string> versions = {
      {"c:\\a\\java.exe", "11"},
      {"c:\\ksx_jres\\b\\java.exe", "17"},
      {"c:\\c\\java.exe", "17"},
      {"c:\\ksx_jres\\d\\java.exe", "1.8"},
  };
  auto check = [&](FoundRuntime& r) {
    auto it = versions.find(r.javaExe);
    if (it == versions.end()) return false;
    r.version = it->second;
    return true;
  };
  // Names arrive with forward slashes and are checked with backslashes. c:\bad has no version, so
  // check fails and it is passed over.
  const std::vector<std::string> names = {"c:/a/java.exe", "c:/bad/java.exe",
                                          "c:/ksx_jres/b/java.exe", "c:/c/java.exe",
                                          "c:/ksx_jres/d/java.exe"};
  // Among the equal 17s the first found stays.
  EXPECT_EQ(bestLocated(names, true, check), (FoundRuntime{"c:\\ksx_jres\\b\\java.exe", "17"}));
  // With false only names under ksx_jres count: c:/a/java.exe is passed over, and c:/KSX_JRES/x
  // has no version.
  EXPECT_EQ(bestLocated({"c:/a/java.exe", "c:/KSX_JRES/x"}, false, check), std::nullopt);
  // Here d at 1.8 is chosen although a at 11 is newer, because a lies outside ksx_jres.
  EXPECT_EQ(bestLocated({"c:/a/java.exe", "c:/ksx_jres/d/java.exe"}, false, check),
            (FoundRuntime{"c:\\ksx_jres\\d\\java.exe", "1.8"}));
}

TEST(RegistryRuntimes, PreferNewerKeepsTheHeldOneAmongEquals) {
  const FoundRuntime a{"a", "17"}, b{"b", "17"}, c{"c", "11"};
  // The second argument is the held runtime: between two 17s b stays, and a newer first argument
  // replaces an older held one. A nullopt on either side yields the other.
  EXPECT_EQ(preferNewer(a, b), b);
  EXPECT_EQ(preferNewer(a, c), a);
  EXPECT_EQ(preferNewer(c, a), a);
  EXPECT_EQ(preferNewer(std::nullopt, c), c);
  EXPECT_EQ(preferNewer(c, std::nullopt), c);
}

TEST(RegistryRuntimes, InstallationHomes) {
  // The list is split at ';', empty fields are dropped, and each home gets \jre appended.
  EXPECT_EQ(installationHomes(";c:\\a;;d:\\b;"),
            (std::vector<std::string>{"c:\\a\\jre", "d:\\b\\jre"}));
  EXPECT_TRUE(installationHomes("").empty());
}

}  // namespace
}  // namespace zarvo
