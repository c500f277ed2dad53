// The package's actions on a real directory: what an upgrade or an uninstall sets aside comes
// back in a rollback, exactly, and the copy goes at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installed_version_win.h"
#include "win/windows.h"

namespace zarvo::msi {
namespace {

namespace fs = std::filesystem;

class MsiActionsShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zvo-msi-actions-test-" + std::to_string(::GetCurrentProcessId()));
    removeAll(dir_);
    fs::create_directories(dir_ / "lib");
    installed_.installDir = dir_.wstring() + L"\\";
    installed_.serviceName = L"ZarvoNoSuchServiceForTheTest";
    installed_.executable = L"App.exe";  // not there: registering again is logged, not fatal
    installed_.files = {L"app.jar", L"lib\\dep.jar", L"lib\\new-in-this-version.jar"};
  }
  void TearDown() override { removeAll(dir_); }

  // Read-only files too.
  static void removeAll(const fs::path& directory) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(directory, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(directory, ec);
  }

  void write(const fs::path& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const fs::path& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  InstalledVersion installed_;
  std::wstring log_;
  Log log = [this](const std::wstring& line) { log_ += line + L"\n"; };
};

TEST_F(MsiActionsShell, WhatWasSetAsideComesBackExactlyAndTheCopyGoes) {
  write("app.jar", "1.0 app");
  write("lib/dep.jar", "1.0 dep");
  write("app.log", "the application's own");
  fs::permissions(dir_ / "lib/dep.jar", fs::perms::owner_write, fs::perm_options::remove);
  // A copy left by an upgrade that was cut short is not taken for this one's.
  fs::create_directories(dir_ / "rollback-copy.tmp/files");
  write("rollback-copy.tmp/files/stale.jar", "stale");

  ASSERT_TRUE(SetInstalledVersionAside(installed_, log)) << fs::path(log_).string();
  EXPECT_FALSE(fs::exists(dir_ / "rollback-copy.tmp/files/stale.jar"));
  EXPECT_FALSE(fs::exists(dir_ / "rollback-copy.tmp/service-was-running"));

  // What a failed install leaves: a file replaced, one removed, one added.
  fs::permissions(dir_ / "lib/dep.jar", fs::perms::owner_write, fs::perm_options::add);
  write("app.jar", "1.1 app");
  fs::remove(dir_ / "lib/dep.jar");
  write("lib/new-in-this-version.jar", "1.1 new");

  EXPECT_TRUE(BringInstalledVersionBack(installed_, log)) << fs::path(log_).string();
  EXPECT_EQ(read("app.jar"), "1.0 app");
  EXPECT_EQ(read("lib/dep.jar"), "1.0 dep");
  EXPECT_EQ(read("app.log"), "the application's own");
  EXPECT_FALSE(fs::exists(dir_ / "rollback-copy.tmp"));
  EXPECT_NE(log_.find(L"App.exe is missing"), std::wstring::npos) << fs::path(log_).string();

  // Ended: the copy goes, and an uninstall's directory with it once it is empty.
  ASSERT_TRUE(SetInstalledVersionAside(installed_, log));
  // What Windows Installer removes: every file and directory of the package.
  for (const char* name : {"app.jar", "lib/dep.jar", "lib/new-in-this-version.jar", "app.log"}) {
    fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(dir_ / name);
  }
  fs::remove(dir_ / "lib");
  EXPECT_TRUE(EndRemoval(installed_, log));
  EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace
}  // namespace zarvo::msi
