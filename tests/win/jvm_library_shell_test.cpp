/*
 * Checks how the runtime's jvm.dll is found and loaded, using a scratch runtime home built for
 * each case from copied fixture libraries and text files. Each case places files under the home,
 * calls loadJvmLibrary, and then checks three things: which module loaded, the bin directory that
 * JvmSelection() records, and PATH in both the process environment and the C runtime's copy.
 * RecordingLog captures log lines so that probing order and failure counts can be compared.
 * Table-driven tests rerun TearDown and SetUp between cases. TearDown frees loaded modules before
 * it deletes files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "jvmsearch/jvm_library_win.h"
#include "paths/path_resolve_win.h"
#include "state/jvm_selection.h"
#include "support/test_files_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {
namespace {

using test::fixturesDir;

// Registers itself as the log backend for its whole lifetime and unregisters on destruction, so an
// instance scoped to a block captures only what that block logs.
class RecordingLog : public LogBackend {
 public:
  RecordingLog() { SetLogBackend(this); }
  ~RecordingLog() override { SetLogBackend(nullptr); }
  bool enabled() override { return true; }
  // The bool argument is ignored; every line is kept in arrival order.
  void write(bool, std::u16string_view text) override { lines.emplace_back(text); }
  std::optional<std::u16string> filePath() override { return std::nullopt; }

  // The lines that start with `prefix`.
  std::vector<std::u16string> startingWith(std::u16string_view prefix) const {
    std::vector<std::u16string> found;
    for (const auto& line : lines) {
      if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
  }
  std::vector<std::u16string> lines;
};

// Widens byte by byte, so the result matches the log's text only while the path is ASCII.
std::u16string widened(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

std::optional<std::string> pathVariable() {
  // The first call, with no buffer, returns the size including the terminator, and 0 when the
  // variable is absent. The second call returns the length without it. For "a;b" that is 4 and
  // then 3, so resize drops the trailing null.
  const DWORD size = ::GetEnvironmentVariableA("PATH", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  value.resize(::GetEnvironmentVariableA("PATH", value.data(), size));
  return value;
}

// Reads the C runtime's own copy of the environment, which can differ from the process
// environment.
std::optional<std::string> crtPathVariable() {
  const char* value = std::getenv("PATH");
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The C runtime first: it passes the change on to the process environment, treating "" as
// removal, and the process environment then gets the exact value.
void setPathVariable(const std::optional<std::string>& value) {
  _putenv_s("PATH", value ? value->c_str() : "");
  ::SetEnvironmentVariableA("PATH", value ? value->c_str() : nullptr);
}

// What place() puts at a path: the working fixture, the fixture without the export, a plain text
// file, or the fixture from the depends directory.
enum class Stand { Jvm, NoExport, Text, Importing };

// A scratch runtime home per test (a loaded jvm.dll cannot be deleted until it is freed, so
// homes are never reused), PATH and the selection restored afterwards.
class JvmLibraryShell : public ::testing::Test {
 protected:
  // Configuration and selection are reset so that a previous test's values cannot steer the
  // probing. The static counter plus the process id gives each home a new name, for example
  // Zvo-Jvm-Test-1234-3.
  void SetUp() override {
    ResetConfiguration();
    JvmSelection() = {};
    savedPath_ = pathVariable();
    static int counter = 0;
    char base[MAX_PATH + 1];
    ASSERT_NE(::GetTempPathA(MAX_PATH + 1, base), 0u);
    home_ = GetFullPathA(std::string(base) + "Zvo-Jvm-Test-" +
                         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    makeDirectory(home_);
  }
  // Modules are released first, because a loaded jvm.dll cannot be deleted. Entries are removed
  // newest first, so files go before their directories; each entry is tried as a file, then as a
  // directory.
  void TearDown() override {
    modules_.clear();
    ResetConfiguration();
    JvmSelection() = {};
    setPathVariable(savedPath_);
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      if (!::DeleteFileA(it->c_str())) ::RemoveDirectoryA(it->c_str());
    }
    ::RemoveDirectoryA(home_.c_str());
  }

  void makeDirectory(const std::string& path) {
    // Only directories this call actually created are recorded, so directories that already
    // existed are never removed.
    if (::CreateDirectoryA(path.c_str(), nullptr)) created_.push_back(path);
  }
  // Places a stand-in at home\relative, creating the directories on the way.
  void place(const std::string& relative, Stand stand) {
    // Creates each prefix that ends before a backslash. For "jre\\bin\\hotspot\\jvm.dll" that is
    // jre, jre\\bin and jre\\bin\\hotspot.
    for (size_t slash = relative.find('\\'); slash != std::string::npos;
         slash = relative.find('\\', slash + 1)) {
      makeDirectory(home_ + "\\" + relative.substr(0, slash));
    }
    const std::string target = home_ + "\\" + relative;
    // Recorded before the copy, so TearDown tries the path even if the copy assertion fails.
    created_.push_back(target);
    if (stand == Stand::Text) {
      std::ofstream(target, std::ios::binary) << "not a library\r\n";
      return;
    }
    const std::string source =
        stand == Stand::Importing
            ? fixturesDir() + "depends\\jvm.dll"
            : (fixturesDir() + "jvm\\") + (stand == Stand::Jvm ? "jvm.dll" : "jvm_noexport.dll");
    ASSERT_TRUE(::CopyFileA(source.c_str(), target.c_str(), FALSE)) << source;
  }
  // Every result, null included, is kept until TearDown, which keeps the library loaded while the
  // test inspects it.
  HMODULE load(const std::string& relativeJavaExe) {
    HMODULE module = loadJvmLibrary(home_ + "\\" + relativeJavaExe);
    modules_.emplace_back(module);
    return module;
  }
  // Both this path and the expected one go through GetFullPathA, so casing and separators compare
  // alike.
  static std::string modulePath(HMODULE module) {
    char name[MAX_PATH + 1];
    const DWORD chars = ::GetModuleFileNameA(module, name, MAX_PATH + 1);
    return GetFullPathA(std::string(name, chars));
  }

  std::optional<std::string> savedPath_;
  std::string home_;
  std::vector<std::string> created_;
  std::vector<UniqueLibrary> modules_;
};

TEST_F(JvmLibraryShell, LoadsTheFirstUsableLibraryInProbingOrder) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, Stand>> files;
    std::string javaExe;
    std::string subdirectoryKey;
    std::string wantBin;      // relative to the home
    std::string wantLibrary;  // relative to the home
  } cases[] = {
      {"server",
       {{"bin\\server\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "",
       "bin",
       "bin\\server\\jvm.dll"},
      {"windowed executable",
       {{"bin\\server\\jvm.dll", Stand::Jvm}},
       "bin\\javaw.exe",
       "",
       "bin",
       "bin\\server\\jvm.dll"},
      {"client before server",
       {{"bin\\server\\jvm.dll", Stand::Jvm}, {"bin\\client\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "",
       "bin",
       "bin\\client\\jvm.dll"},
      {"older JDK layout",
       {{"jre\\bin\\hotspot\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "",
       "bin\\..\\jre\\bin",
       "jre\\bin\\hotspot\\jvm.dll"},
      {"not a library is passed over",
       {{"bin\\client\\jvm.dll", Stand::Text}, {"bin\\jrockit\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "",
       "bin",
       "bin\\jrockit\\jvm.dll"},
      // Loading ends the probing; the missing entry point is the selection's to report.
      {"library without the invocation interface is taken",
       {{"bin\\client\\jvm.dll", Stand::NoExport}, {"bin\\server\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "",
       "bin",
       "bin\\client\\jvm.dll"},
      {"configured sub-directory first",
       {{"bin\\client\\jvm.dll", Stand::Jvm}, {"bin\\custom\\jvm.dll", Stand::Jvm}},
       "bin\\java.exe",
       "custom",
       "bin",
       "bin\\custom\\jvm.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first pass discards the home made by the framework's SetUp; the framework's TearDown
    // removes the last case's home.
    TearDown();
    SetUp();
    for (const auto& [relative, stand] : c.files) place(relative, stand);
    // An empty value means no configured sub-directory, as the cases without one expect.
    Config().set(key::kJvmSubdirectory, c.subdirectoryKey);
    const std::string bin = home_ + "\\" + c.wantBin;

    HMODULE module = load(c.javaExe);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(modulePath(module), GetFullPathA(home_ + "\\" + c.wantLibrary));
    // The bin directory is expected exactly as probed, so the older layout keeps its
    // "bin\\..\\jre\\bin" form.
    EXPECT_EQ(JvmSelection().binDirectory, bin);
    // The loader prepends the bin directory to the saved PATH, for example home\\bin;C:\\Windows.
    // With no saved PATH, the result is home\\bin followed by a bare ';'.
    const std::string wantPath = bin + ";" + savedPath_.value_or("");
    EXPECT_EQ(pathVariable(), wantPath);
    EXPECT_EQ(crtPathVariable(), wantPath);
  }
}

TEST_F(JvmLibraryShell, NothingLoadableRestoresPathAndAnUnsetPathBecomesEmpty) {
  // A non-empty PATH, an empty one and an unset one, each restored after a failed load.
  const std::optional<std::string> paths[] = {"c:\\windows;c:\\tools", "", std::nullopt};
  for (const auto& before : paths) {
    SCOPED_TRACE(before.value_or("(unset)"));
    TearDown();
    SetUp();
    place("bin\\client\\jvm.dll", Stand::Text);
    place("jre\\bin\\server\\jvm.dll", Stand::Text);
    setPathVariable(before);
    RecordingLog log;

    EXPECT_EQ(load("bin\\java.exe"), nullptr);
    EXPECT_EQ(JvmSelection().binDirectory, "");
    // An unset PATH comes back as an empty one. The C runtime cannot hold an empty variable; it
    // drops it, as it would any "" value.
    const auto wantCrt = before && !before->empty() ? before : std::nullopt;
    EXPECT_EQ(pathVariable(), before.value_or(""));
    EXPECT_EQ(crtPathVariable(), wantCrt);
    // Two existing files that did not load, one in each bin directory.
    EXPECT_EQ(log.startingWith(u"Failed with error code ").size(), 2u);
  }
}

// Nothing is placed, so every probe logs "(exists 0)". The configured "server" comes first, then
// the built-in order client, server, j9vm, hotspot, jrockit. The same six probes repeat for the
// older layout's bin, giving twelve lines.
TEST_F(JvmLibraryShell, ConfiguredServerIsTriedFirstAndAgainInTheList) {
  Config().set(key::kJvmSubdirectory, "server");
  RecordingLog log;
  EXPECT_EQ(load("bin\\java.exe"), nullptr);

  std::vector<std::u16string> want;
  for (const std::string& bin : {home_ + "\\bin", home_ + "\\bin\\..\\jre\\bin"}) {
    for (const char* sub : {"server", "client", "server", "j9vm", "hotspot", "jrockit"}) {
      want.push_back(u"Trying " + widened(bin + "\\" + sub + "\\jvm.dll") + u" (exists 0)");
    }
  }
  // The prefix keeps only probes inside this test's home.
  EXPECT_EQ(log.startingWith(u"Trying " + widened(home_)), want);
}

// The DLLs a JVM library imports come from its runtime, never from the current directory: a
// service's working directory is wherever the configuration points, possibly somewhere other
// users can write.
TEST_F(JvmLibraryShell, ImportsComeFromTheRuntimeNotTheCurrentDirectory) {
  // The importing fixture needs zvodep.dll. Identical copies go in bin and in the working
  // directory, and the loaded module's path shows which one was used.
  place("bin\\server\\jvm.dll", Stand::Importing);
  const std::string dependency = fixturesDir() + "depends\\zvodep.dll";
  const std::string planted = home_ + "\\cwd\\zvodep.dll";
  makeDirectory(home_ + "\\cwd");
  for (const std::string& target : {home_ + "\\bin\\zvodep.dll", planted}) {
    created_.push_back(target);
    ASSERT_TRUE(::CopyFileA(dependency.c_str(), target.c_str(), FALSE)) << target;
  }
  char before[MAX_PATH + 1];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH + 1, before), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA((home_ + "\\cwd").c_str()));
  // The working directory is restored right after loading, before any assertion can end the test
  // with it still changed.
  HMODULE module = load("bin\\java.exe");
  ::SetCurrentDirectoryA(before);

  ASSERT_NE(module, nullptr);
  // The dependency is already loaded, so its handle is looked up by name alone.
  EXPECT_EQ(modulePath(::GetModuleHandleA("zvodep.dll")), home_ + "\\bin\\zvodep.dll");
}

TEST_F(JvmLibraryShell, UcrtbasePreloadOnlyOnOlderSystemsWithABundledCopy) {
  const std::string bin = home_ + "\\bin";
  makeDirectory(bin);
  char before[MAX_PATH + 1];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH + 1, before), 0u);
  {
    RecordingLog log;
    // With no bundled ucrtbase.dll, nothing is preloaded or logged.
    preloadUcrtbase(bin, 6, 1);  // no bundled copy
    EXPECT_TRUE(log.lines.empty());
  }
  // Not a library: only the system's copy can satisfy the preload.
  place("bin\\ucrtbase.dll", Stand::Text);
  {
    RecordingLog log;
    preloadUcrtbase(bin, 10, 0);
    EXPECT_TRUE(log.lines.empty());
  }
  {
    RecordingLog log;
    // The same text file that produced no log for 10, 0 produces exactly one line for 6, 3.
    preloadUcrtbase(bin, 6, 3);
    EXPECT_EQ(log.lines, std::vector<std::u16string>{u"Preloading ucrtbase.dll 4"});
  }
  // Preloading must leave the current directory as it found it.
  char after[MAX_PATH + 1];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH + 1, after), 0u);
  EXPECT_STREQ(after, before);
}

}  // namespace
}  // namespace zarvo
