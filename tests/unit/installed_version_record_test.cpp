// The record zpack writes into a package and the package's custom actions read: what one side
// writes, the other reads back, in both widths.
#include "msi_actions/installed_version_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::msi {
namespace {

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

InstalledVersionRecord<wchar_t> wide(const InstalledVersionRecord<char>& record) {
  InstalledVersionRecord<wchar_t> out{wide(record.installDir),
                                      wide(record.serviceName),
                                      wide(record.executable),
                                      record.startService,
                                      {}};
  for (const std::string& file : record.files) out.files.push_back(wide(file));
  return out;
}

TEST(InstalledVersionRecord, WhatIsWrittenReadsBackInBothWidths) {
  const struct {
    InstalledVersionRecord<char> record;
    std::string text;
  } cases[] = {
      {{"C:\\Program Files\\App\\", "AppSvc", "App.exe", true, {"App.exe", "lib\\a.jar"}},
       "C:\\Program Files\\App\\|AppSvc|App.exe|1|App.exe|lib\\a.jar"},
      // Brackets escaped for Windows Installer's formatting pass through as they are.
      {{"C:\\A\\", "Svc[\\[]1[\\]]", "App.exe", false, {"App.exe"}},
       "C:\\A\\|Svc[\\[]1[\\]]|App.exe|0|App.exe"},
      {{"D:\\A\\", "A", "A.exe", false, {}}, "D:\\A\\|A|A.exe|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WriteInstalledVersion(c.record), c.text);
    InstalledVersionRecord<char> narrow;
    ASSERT_TRUE(ParseInstalledVersion(c.text, narrow));
    EXPECT_EQ(narrow, c.record);

    EXPECT_EQ(WriteInstalledVersion(wide(c.record)), wide(c.text));
    InstalledVersionRecord<wchar_t> parsed;
    ASSERT_TRUE(ParseInstalledVersion(wide(c.text), parsed));
    EXPECT_EQ(parsed, wide(c.record));
  }
}

TEST(InstalledVersionRecord, ReadingNeedsTheFirstFourFields) {
  InstalledVersionRecord<wchar_t> parsed;
  // The directory as Windows Installer formats it may lack the trailing backslash; empty file
  // fields are no files.
  ASSERT_TRUE(ParseInstalledVersion(L"C:\\Program Files\\App|AppSvc|App.exe|1||App.exe|", parsed));
  EXPECT_EQ(parsed.installDir, L"C:\\Program Files\\App\\");
  EXPECT_EQ(parsed.files, std::vector<std::wstring>{L"App.exe"});
  for (const std::string damaged : {"", "C:\\App|AppSvc|App.exe", "|AppSvc|App.exe|0",
                                    "C:\\App||App.exe|1", "C:\\App|AppSvc||1"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(ParseInstalledVersion(wide(damaged), parsed));
  }
}

}  // namespace
}  // namespace zarvo::msi
