/*
 * Exercises VM option assembly against the real file system: option files and their
 * -include-options chains, archive scanning for the class path, the default option file beside the
 * executable, and environment lookups. Each test gets a fresh scratch directory whose name holds a
 * blank, with the configuration reset and service mode off in SetUp; TearDown resets the
 * configuration again and deletes the directory with its contents. The WinOptionSystem member is
 * the file-system access handed to each function that takes one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "config/keys.h"
#include "jvmlaunch/class_path.h"
#include "jvmlaunch/option_file.h"
#include "jvmlaunch/vm_options_win.h"
#include "paths/module_path_win.h"
#include "paths/path_convert_win.h"
#include "paths/path_resolve_win.h"
#include "state/launcher_state.h"
#include "support/test_files_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {
namespace {

using test::writeFile;

// A scratch directory (with a blank in its name) for each test, removed with its contents.
class VmOptionsShell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before each test as well as after, so configuration set elsewhere in the run cannot
    // change what AssembleVmOptions returns.
    ResetConfiguration();
    SetServiceModeFlag(false);
    char base[MAX_PATH + 1];
    ASSERT_NE(::GetTempPathA(MAX_PATH + 1, base), 0u);
    dir_ =
        GetFullPathA(std::string(base) + "Zvo Options " + std::to_string(::GetCurrentProcessId()),
                     /*keepCase=*/true);
    ASSERT_TRUE(test::makeFreshDirectory(dir_)) << dir_;
  }
  void TearDown() override {
    ResetConfiguration();
    test::removeTree(dir_);
  }

  std::string dir_;
  // Default-constructed and shared by the calls of one test; it holds no per-test setup.
  WinOptionSystem system_;
};

TEST_F(VmOptionsShell, ReadsOptionFilesAndTheirIncludes) {
  ASSERT_TRUE(::CreateDirectoryA((dir_ + "\\sub").c_str(), nullptr));
  // Characters of the machine's code page reach the JVM as the file holds them.
  const std::string codePageText = WideToNarrow(u"-Dname=\u00e9\u20ac");
  // CRLF line ends, a relative include and a "#" line; the include is found in the sub directory
  // beside a.vmoptions, and the comment line yields no option.
  writeFile(dir_ + "\\a.vmoptions", "-Da\r\n-include-options sub\\b.vmoptions\r\n# c\r\n");
  writeFile(dir_ + "\\sub\\b.vmoptions", codePageText + "\r\n");
  // An editor holding the file open for writing does not keep the launcher from reading it.
  const std::u16string held = NarrowToWide(dir_ + "\\sub\\b.vmoptions");
  // Opened for writing with read and write sharing, the state an editor leaves the file in while
  // the launcher reads it.
  UniqueFile writer(::CreateFileW(wstr(held), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);

  Config().set(key::kVmOptions, "-Xss1m -include-options \"" + dir_ + "\\a.vmoptions\"");
  // Options passed in come first, then the configured ones in order with the included files' lines
  // put in place of the -include-options entry, and last a class path option with an empty value.
  EXPECT_EQ(AssembleVmOptions({"-Dprop"}, {}),
            (VmOptionList{"-Dprop", "-Xss1m", "-Da", codePageText, "-Djava.class.path="}));
}

TEST_F(VmOptionsShell, MissingFilesAndDirectoriesAreNotOptionFiles) {
  // Both a path that does not exist and a directory come back with a null handle.
  EXPECT_EQ(system_.readFile(NarrowToWide(dir_ + "\\none.vmoptions")).handle, nullptr);
  EXPECT_EQ(system_.readFile(NarrowToWide(dir_)).handle, nullptr);
}

TEST_F(VmOptionsShell, ScannedDirectoryArchives) {
  const std::string lib = dir_ + "\\lib";
  ASSERT_TRUE(::CreateDirectoryA(lib.c_str(), nullptr));
  // Only the ".jar" names should match: "old.jarx" and "notes.txt" are there to be left out.
  for (const char* name : {"b.jar", "a.zip", "old.jarx", "notes.txt"})
    writeFile(lib + "\\" + name, "x");
  // A directory named like an archive is taken as one too, as the expected list shows.
  ASSERT_TRUE(::CreateDirectoryA((lib + "\\classes.jar").c_str(), nullptr));

  std::string path;
  EXPECT_TRUE(AddArchivesInDirectory(lib, "jar", path, system_));
  std::vector<std::string> jars;
  // Each entry is followed by ';', so the last find lands on the final ';' and start reaches the
  // string's size, ending the loop.
  for (size_t start = 0; start < path.size();) {
    const size_t end = path.find(';', start);
    jars.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // Sorted because the order in which the directory is listed is not part of the contract.
  std::sort(jars.begin(), jars.end());
  EXPECT_EQ(jars, (std::vector<std::string>{lib + "\\b.jar", lib + "\\classes.jar"}));

  path.clear();
  // The extension may be given with or without its leading dot.
  EXPECT_TRUE(AddArchivesInDirectory(lib, ".zip", path, system_));
  EXPECT_EQ(path, lib + "\\a.zip;");
  EXPECT_FALSE(AddArchivesInDirectory(dir_ + "\\none", "jar", path, system_));
}

TEST_F(VmOptionsShell, DefaultOptionFileBesideTheExecutable) {
  const std::u16string exe = GetModulePath();
  // Drops the four units of ".exe", so the first candidate is "<name>.vmoptions" and the second
  // "<name>.exe.vmoptions".
  const std::u16string stem = exe.substr(0, exe.size() - 4);
  for (const std::u16string& file : {stem + u".vmoptions", exe + u".vmoptions"}) {
    SCOPED_TRACE(WideToNarrow(file));
    writeFile(WideToNarrow(file), "-Ddefault\n");
    const DefaultOptionFile found = FindDefaultOptionFile(system_);
    ::DeleteFileW(wstr(file));
    EXPECT_NE(found.file.handle, nullptr);
    EXPECT_EQ(found.path, file);
    EXPECT_EQ(found.file.bytes, "-Ddefault\n");
  }
  // With both candidates gone no default option file is found.
  EXPECT_EQ(FindDefaultOptionFile(system_).file.handle, nullptr);
}

TEST_F(VmOptionsShell, EnvironmentValuesOfAnyLength) {
  const std::string longValue(10000, 'v');
  ASSERT_TRUE(::SetEnvironmentVariableA("ZVO_OPTS_LONG", longValue.c_str()));
  ASSERT_TRUE(::SetEnvironmentVariableA("ZVO_OPTS_EMPTY", ""));
  EXPECT_EQ(EnvironmentVariableA("ZVO_OPTS_LONG"), longValue);
  // A variable set to the empty string comes back as an empty string, while an unset one comes
  // back as nullopt.
  EXPECT_EQ(EnvironmentVariableA("ZVO_OPTS_EMPTY"), std::string());
  EXPECT_EQ(EnvironmentVariableA("ZVO_OPTS_UNSET"), std::nullopt);
  ::SetEnvironmentVariableA("ZVO_OPTS_LONG", nullptr);
  ::SetEnvironmentVariableA("ZVO_OPTS_EMPTY", nullptr);
}

}  // namespace
}  // namespace zarvo
