#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "applog/rolling_log_win.h"
#include "base/format.h"
#include "base/text.h"
#include "win/private_security_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

#include <aclapi.h>
#include <sddl.h>

namespace zarvo {
namespace {

// A directory of its own for each test, emptied and removed afterwards.
class RollingLogShell : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH + 1];
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, base), 0u);
    dir_ = std::u16string(u16(base)) + u"zvo-roll-test-" +
           fromUtf8(std::to_string(::GetCurrentProcessId()));
    ASSERT_TRUE(::CreateDirectoryW(wstr(dir_), nullptr));
  }
  void TearDown() override { removeTree(dir_); }

  static void removeTree(const std::u16string& directory) {
    WIN32_FIND_DATAW data;
    const std::u16string pattern = directory + u"\\*";
    HANDLE find = ::FindFirstFileW(wstr(pattern), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::u16string name(u16(data.cFileName));
        if (name == u"." || name == u"..") continue;
        const std::u16string full = directory + u"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeTree(full);
        } else {
          ::DeleteFileW(wstr(full));
        }
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(wstr(directory));
  }

  std::u16string path(std::u16string_view name) const {
    return dir_ + u"\\" + std::u16string(name);
  }

  // The file's bytes; "(none)" when it does not exist.
  std::string read(std::u16string_view name) const {
    UniqueFile file(::CreateFileW(wstr(path(name)), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) return "(none)";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    return bytes;
  }

  void write(std::u16string_view name, std::string_view bytes) const {
    UniqueFile file(
        ::CreateFileW(wstr(path(name)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }

  std::unique_ptr<RollingLog> open(std::u16string_view name, const RollPolicy& policy) {
    why_.clear();
    return RollingLog::Open(path(name), policy, why_);
  }

  std::u16string dir_;
  std::u16string why_;
};

TEST_F(RollingLogShell, AStartRollsAppendsOrTruncatesThePreviousRun) {
  const struct {
    StartMode mode;
    const char* app;
    const char* rolled;
  } cases[] = {
      {StartMode::Roll, "second\n", "first\n"},
      {StartMode::Append, "first\nsecond\n", "(none)"},
      {StartMode::Truncate, "second\n", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ::DeleteFileW(wstr(path(u"app.log.1")));
    write(u"app.log", "first\n");
    std::unique_ptr<RollingLog> log = open(u"app.log", {c.mode, 0, 3, false});
    ASSERT_TRUE(log) << toUtf8(why_);
    ASSERT_TRUE(log->write("second\n"));
    log.reset();
    EXPECT_EQ(read(u"app.log"), c.app);
    EXPECT_EQ(read(u"app.log.1"), c.rolled);
  }
}

// Lines of 10 bytes, each written in two halves, into files of at most 25 bytes, three rolled
// files kept. A line that begins below the limit and passes it ends in its file: every line is
// whole, files hold three lines, and nothing is lost but what rolled past the oldest kept file.
TEST_F(RollingLogShell, RollsBySizeAtLineEndsAndKeepsTheNewest) {
  std::unique_ptr<RollingLog> log = open(u"logs\\app.log", {StartMode::Roll, 25, 3, false});
  ASSERT_TRUE(log) << toUtf8(why_);
  for (int i = 0; i < 20; ++i) {
    const std::string line = FormatA("line %04d\n", i);
    ASSERT_TRUE(log->write(line.substr(0, 4)));
    ASSERT_TRUE(log->write(line.substr(4)));
  }
  log.reset();
  EXPECT_EQ(read(u"logs\\app.log.3"), "line 0009\nline 0010\nline 0011\n");
  EXPECT_EQ(read(u"logs\\app.log.2"), "line 0012\nline 0013\nline 0014\n");
  EXPECT_EQ(read(u"logs\\app.log.1"), "line 0015\nline 0016\nline 0017\n");
  EXPECT_EQ(read(u"logs\\app.log"), "line 0018\nline 0019\n");
  EXPECT_EQ(read(u"logs\\app.log.4"), "(none)");
}

// What the launcher makes is its account's, SYSTEM's and the Administrators' only: the new
// directory and the file. Wine keeps no descriptor: it reads one back from the Unix mode, where
// the descriptor left nothing for Everyone (WD).
TEST_F(RollingLogShell, WhatItMakesIsPrivate) {
  std::unique_ptr<RollingLog> log = open(u"logs\\app.log", {});
  ASSERT_TRUE(log) << toUtf8(why_);
  for (const std::u16string& made : {path(u"logs"), path(u"logs\\app.log")}) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(wstr(made), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, nullptr, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const UniqueLocalMemory owned(descriptor);
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    const UniqueLocalMemory ownedText(text);
    EXPECT_EQ(std::u16string(u16(text)).find(u";;;WD)"), std::u16string::npos) << toUtf8(made);
  }
}

TEST_F(RollingLogShell, RefusesWhatItDidNotMakeAndCannotTrust) {
  // Held by a running writer: a second one is refused, and the first's file stays whole.
  std::unique_ptr<RollingLog> first = open(u"app.log", {StartMode::Roll, 0, 3, false});
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->write("service\n"));
  EXPECT_FALSE(open(u"app.log", {StartMode::Roll, 0, 3, false}));
  EXPECT_NE(why_.find(u"in use by another process"), std::u16string::npos) << toUtf8(why_);
  first.reset();
  EXPECT_EQ(read(u"app.log"), "service\n");
  EXPECT_EQ(read(u"app.log.1"), "(none)");

  // A hard link planted at the name: the file it points to is never truncated or written.
  write(u"victim.txt", "precious\n");
  ASSERT_TRUE(::CreateHardLinkW(wstr(path(u"linked.log")), wstr(path(u"victim.txt")), nullptr));
  for (const StartMode mode : {StartMode::Truncate, StartMode::Append, StartMode::Roll}) {
    EXPECT_FALSE(open(u"linked.log", {mode, 0, 3, false}));
    EXPECT_NE(why_.find(u"hard link"), std::u16string::npos) << toUtf8(why_);
  }
  EXPECT_EQ(read(u"victim.txt"), "precious\n");

  // A directory at the name.
  ASSERT_TRUE(::CreateDirectoryW(wstr(path(u"dir.log")), nullptr));
  EXPECT_FALSE(open(u"dir.log", {}));
  ::RemoveDirectoryW(wstr(path(u"dir.log")));
}

// A reader that does not let the file be renamed (no FILE_SHARE_DELETE), at a start and while
// the application writes: the roll waits, the output goes on after what is there.
TEST_F(RollingLogShell, AReaderThatBlocksTheRollLosesNothing) {
  write(u"app.log", "line 0000\n");
  std::unique_ptr<RollingLog> log;
  {
    UniqueFile reader(::CreateFileW(wstr(path(u"app.log")), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
    ASSERT_TRUE(reader);
    log = open(u"app.log", {StartMode::Roll, 20, 2, false});
    ASSERT_TRUE(log) << toUtf8(why_);
    ASSERT_TRUE(log->write("line 0001\n"));
    ASSERT_TRUE(log->write("line 0002\n"));
  }
  ASSERT_TRUE(log->write("line 0003\n"));
  log.reset();
  // The retry waits for more output than a roll at every line would cost.
  EXPECT_EQ(read(u"app.log"), "line 0000\nline 0001\nline 0002\nline 0003\n");
  EXPECT_EQ(read(u"app.log.1"), "(none)");
}

}  // namespace
}  // namespace zarvo
