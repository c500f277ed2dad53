/*
 * Tests the Java runtime search: searchRegistryRuntimes choosing among JavaSoft entries and
 * located-runtime keys, and searchJvm walking a configured sequence, the registry, an installation
 * list and an environment variable until a runtime loads. SetUp clears the configuration, the
 * non-working Java list and the JVM selection, saves PATH, and redirects HKEY_LOCAL_MACHINE and
 * HKEY_CURRENT_USER to two fresh scratch keys. Runtime homes are copied from fixtures, and every
 * path made is recorded in created_. TearDown undoes the overrides, restores the environment and
 * deletes the recorded paths, newest first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "config/keys.h"
#include "jvmsearch/java_exe_check.h"
#include "jvmsearch/registry_runtimes_win.h"
#include "jvmsearch/search_sequence_win.h"
#include "paths/path_resolve_win.h"
#include "state/jvm_selection.h"
#include "support/test_files_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {
namespace {

using test::fixturesDir;

// Concatenation through append: GCC 12 warns falsely (-Wrestrict) about literal + string.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

// Returns nullopt for an unset variable, so TearDown can tell unset from empty when it restores
// PATH.
std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Both copies are updated. _putenv_s changes the C runtime's table, which getenv reads; an empty
// value removes the variable there. SetEnvironmentVariableA changes the process block, where
// nullptr removes it.
void setEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
  _putenv_s(name, value ? value->c_str() : "");
  ::SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

// Both registry roots redirected to scratch keys, and scratch runtime homes (stand-in java.exe
// with a configured banner, stand-in server\jvm.dll) in a directory per test: a loaded library
// cannot be deleted until the process ends, so homes are never reused.
class SearchShell : public ::testing::Test {
 public:  // the case table's set-up functions call the helpers
  void SetUp() override {
    ResetConfiguration();
    ResetNonWorkingJavaList();
    JvmSelection() = {};
    savedPath_ = environmentVariable("PATH");
    // Process id plus a per-run counter give each test its own registry key and directory, so no
    // test meets another's leftovers.
    static int counter = 0;
    const std::string suffix =
        std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
    scratchPath_ = "Software\\zarvo-search-test-" + suffix;
    // Both scratch keys are created under the real HKEY_CURRENT_USER before either root is
    // overridden, so neither ends up nested inside the other.
    for (auto [root, name] : {std::pair{&user_, "\\user"}, std::pair{&machine_, "\\machine"}}) {
      ASSERT_EQ(
          ::RegCreateKeyExA(HKEY_CURRENT_USER, (scratchPath_ + name).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, root->put(), nullptr),
          ERROR_SUCCESS);
    }
    // The overrides affect this process only. TearDown passes nullptr to restore the real roots
    // before it deletes the scratch tree.
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_.get()), ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, user_.get()), ERROR_SUCCESS);
    char base[MAX_PATH + 1];
    ASSERT_NE(::GetTempPathA(MAX_PATH + 1, base), 0u);
    root_ = GetFullPathA(std::string(base) + "zvo-search-test-" + suffix);
    // Leftovers at this name are removed first, because CreateDirectoryA fails on an existing
    // directory and makeDirectory would then not record it.
    test::removeTree(root_);
    makeDirectory(root_);
  }
  void TearDown() override {
    ResetConfiguration();
    ResetNonWorkingJavaList();
    JvmSelection() = {};
    setEnvironmentVariable("PATH", savedPath_);
    setEnvironmentVariable("ZARVO_JAVA_HOME", std::nullopt);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    user_.reset();
    machine_.reset();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, scratchPath_.c_str());
    // Reverse order deletes files and inner directories before the directories that hold them.
    // Anything DeleteFileA cannot remove is tried as a directory; a jvm.dll still loaded just
    // stays.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      if (!::DeleteFileA(it->c_str())) ::RemoveDirectoryA(it->c_str());
    }
  }

  void makeDirectory(const std::string& path) {
    // Records only directories this call created, so TearDown never removes one that existed
    // before.
    if (::CreateDirectoryA(path.c_str(), nullptr)) created_.push_back(path);
  }
  void copy(const std::string& from, const std::string& to) {
    // On failure ASSERT_TRUE returns from copy only, not from the test, and the target is not
    // recorded.
    ASSERT_TRUE(::CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
    created_.push_back(to);
  }
  // A runtime home below the test's directory whose java.exe reports `version`; its path.
  std::string runtime(const std::string& relative, const std::string& version) {
    std::string home = root_;
    // Creates each backslash-separated level in turn. For "r1\a" (size 4): end 2 appends "r1",
    // start 3; then find gives npos, so end 4 appends "a", start 5 > 4 ends the loop.
    for (size_t start = 0; start <= relative.size();) {
      const size_t end = std::min(relative.find('\\', start), relative.size());
      home.append("\\").append(relative, start, end - start);
      makeDirectory(home);
      start = end + 1;
    }
    makeDirectory(home + "\\bin");
    makeDirectory(home + "\\bin\\server");
    copy(fixturesDir() + "java\\java.exe", home + "\\bin\\java.exe");
    copy(fixturesDir() + "jvm\\jvm.dll", home + "\\bin\\server\\jvm.dll");
    // The fixture java.exe reports this banner, and the search compares the version inside it.
    std::ofstream(home + "\\bin\\fake_java.cfg")
        << "banner=openjdk version \"" << version << "\" 2024-01-01\n";
    created_.push_back(home + "\\bin\\fake_java.cfg");
    // runs.log is recorded whether or not a run creates it; deleting a missing file just fails in
    // TearDown.
    created_.push_back(home + "\\bin\\runs.log");
    return home;
  }
  static std::string javaOf(const std::string& home) { return home + "\\bin\\java.exe"; }

  void setValue(HKEY root, const std::string& path, const std::string& name,
                const std::string& value) {
    UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                key.put(), nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating null, which REG_SZ data includes.
    ASSERT_EQ(::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
  }
  void javaSoft(const std::string& tree, const std::string& version, const std::string& home) {
    setValue(HKEY_LOCAL_MACHINE, join({"SOFTWARE\\JavaSoft\\", tree, "\\", version}), "JavaHome",
             home);
  }
  // Backslashes become forward slashes because a backslash in the key name would split it into
  // nested keys under kLocatedRuntimesKey.
  void located(HKEY root, std::string javaExe) {
    for (char& c : javaExe) {
      if (c == '\\') c = '/';
    }
    UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExA(root, (std::string(kLocatedRuntimesKey) + javaExe).c_str(), 0,
                                nullptr, 0, KEY_READ, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
  }

  std::optional<std::string> savedPath_;
  std::string scratchPath_;
  UniqueRegKey user_, machine_;
  std::string root_;
  std::vector<std::string> created_;
};

TEST_F(SearchShell, RegistryRuntimeChoice) {
  const struct {
    const char* what;
    bool restricted;
    void (*setUp)(SearchShell&, const std::vector<std::string>& homes);
    int want;  // index into the homes below, -1 for none
  } cases[] = {
      {"version keys walked in byte order, greatest first", false,
       [](SearchShell& t, const std::vector<std::string>& h) {
         // Compared byte by byte, "1.8.0_91" is greater than "1.8.0_211" ('9' > '2'), so h[0] wins
         // even though 211 is the later update.
         t.javaSoft("JRE", "1.8.0_91", h[0]);
         t.javaSoft("JRE", "1.8.0_211", h[1]);
       },
       0},
      {"current version of the JDK tree when newer than the JRE's", false,
       [](SearchShell& t, const std::vector<std::string>& h) {
         // The JRE's current version is 1.8.0_91 and the JDK's is 17, so the JDK tree's home h[2]
         // is chosen.
         t.setValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JRE", "CurrentVersion", "1.8.0_91");
         t.setValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JDK", "CurrentVersion", "17");
         t.javaSoft("JRE", "1.8.0_91", h[0]);
         t.javaSoft("JDK", "17", h[2]);
       },
       2},
      {"a newer located runtime beats the JavaSoft one", false,
       [](SearchShell& t, const std::vector<std::string>& h) {
         t.javaSoft("JRE", "1.8.0_211", h[1]);
         // h[3] reports 17, which is newer than the JavaSoft 1.8.0_211 of h[1].
         t.located(HKEY_LOCAL_MACHINE, javaOf(h[3]));
       },
       3},
      {"the user's located runtime only when strictly newer than the machine's", false,
       [](SearchShell& t, const std::vector<std::string>& h) {
         // Both homes report 17, so the user's entry is not strictly newer and the machine's h[3]
         // is kept.
         t.located(HKEY_CURRENT_USER, javaOf(h[2]));
         t.located(HKEY_LOCAL_MACHINE, javaOf(h[3]));
       },
       3},
      {"restricted: no JavaSoft, only the application's own located runtimes", true,
       [](SearchShell& t, const std::vector<std::string>& h) {
         t.javaSoft("JDK", "17", h[2]);
         t.located(HKEY_LOCAL_MACHINE, javaOf(h[0]));
         t.located(HKEY_CURRENT_USER, javaOf(h[3]));
       },
       3},
      {"restricted without own runtimes", true,
       [](SearchShell& t, const std::vector<std::string>& h) {
         t.javaSoft("JDK", "17", h[2]);
         t.located(HKEY_LOCAL_MACHINE, javaOf(h[0]));
       },
       -1},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = join({"r", std::to_string(++round), "\\"});
    // Fresh homes for each round in a new r<n> directory, because homes with a loaded jvm.dll
    // cannot be reused. Indices 0 to 3 match the want column.
    const std::vector<std::string> homes = {runtime(at + "a", "1.8.0_91"),
                                            runtime(at + "b", "1.8.0_211"), runtime(at + "c", "17"),
                                            runtime(at + "ksx_jres\\d", "17")};
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft");
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\halvorn");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\halvorn\\zarvo\\locatedjvms");
    // The trees were cleared just above, so each case sees only this flag and the entries its
    // setUp writes.
    Config().set(key::kRestrictedRegistry, c.restricted ? "1" : "0");
    c.setUp(*this, homes);
    const auto got = searchRegistryRuntimes({}, {});
    if (c.want < 0) {
      EXPECT_EQ(got, std::nullopt);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->javaExe, javaOf(homes[static_cast<size_t>(c.want)]));
    }
  }
}

TEST_F(SearchShell, SearchJvmTakesTheFirstLoadableLocation) {
  const std::string own8 = runtime("own8", "1.8.0_91");
  const std::string own17 = runtime("own17", "17");
  const std::string registered = runtime("reg", "17.0.1");
  const std::string installed = runtime("inst\\jre", "17");
  const std::string fallback = runtime("fallback", "21");
  const struct {
    const char* what;
    std::string sequence;
    std::string minimum;
    bool registry, installation, variable;
    std::string wantJava;
    LocationKind wantKind;
    std::string wantText;
  } cases[] = {
      {"own runtime in bounds before the registry", join({"B", own17, ";Y"}), "11", true, false,
       false, javaOf(own17), LocationKind::Directory, own17},
      {"own runtime out of bounds: the registry first", join({"B", own8, ";Y"}), "11", true, false,
       false, javaOf(registered), LocationKind::Registry, ""},
      {"own runtime out of bounds: taken when nothing else passes", join({"B", own8, ";Y"}), "11",
       false, true, false, javaOf(own8), LocationKind::Directory, own8},
      {"earlier installation", "", "11", false, true, false, javaOf(installed),
       LocationKind::Registry, ""},
      {"fall-back variable", "", "11", false, false, true, javaOf(fallback),
       LocationKind::EnvironmentVariable, "ZARVO_JAVA_HOME"},
      {"nothing passes", "", "99", true, true, true, "", LocationKind::None, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft");
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\halvorn");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\halvorn\\kestrix");
    // registered (17.0.1) is the only home with a JavaSoft entry, so a Registry result in these
    // cases means this home.
    if (c.registry) javaSoft("JDK", "17.0.1", registered);
    // The installation list names the directory whose "jre" holds the runtime.
    if (c.installation) {
      setValue(HKEY_CURRENT_USER, "SOFTWARE\\halvorn\\kestrix\\installations", "app",
               join({";", root_, "\\inst;"}));
    }
    // The variable holds forward slashes, yet the expected java.exe path is the backslash form
    // from javaOf.
    std::string forwardSlashes = fallback;
    for (char& ch : forwardSlashes) {
      if (ch == '\\') ch = '/';
    }
    setEnvironmentVariable("ZARVO_JAVA_HOME",
                           c.variable ? std::optional(forwardSlashes) : std::nullopt);
    Config().set(key::kJvmSearch, c.sequence);
    // The minimum 11 rules out own8 (1.8.0_91) but none of the 17 or 21 homes; 99 rules out every
    // home.
    Config().set(key::kMinJavaVersion, c.minimum);
    Config().set(key::kApplicationId, "app");
    SearchResult result;
    // A non-null module means a runtime was loaded. result records where it was found and which
    // java.exe it was.
    const HMODULE module = searchJvm(result);
    EXPECT_EQ(module != nullptr, !c.wantJava.empty());
    EXPECT_EQ(result.kind, c.wantKind);
    if (!c.wantJava.empty()) {
      EXPECT_EQ(result.runtime.javaExe, c.wantJava);
    }
    // Registry results are not checked for location text.
    if (c.wantKind != LocationKind::Registry) {
      EXPECT_EQ(result.locationText, c.wantText);
    }
  }
}

}  // namespace
}  // namespace zarvo
