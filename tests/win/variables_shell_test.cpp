/*
 * Checks variable expansion through the wide, the wide ANSI-safe and the narrow entry points
 * against values read live from the process environment, the launcher temp directory and the
 * selected JVM home. widths() pairs each entry point with the executable directory and temp base
 * it must produce in that width, and each test runs its checks once per entry. The fixture's
 * TearDown clears the test variable, the launcher temp directory and the JVM home, so no test sees
 * another's values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"
#include "paths/module_path_win.h"
#include "paths/temp_base_win.h"
#include "paths/temp_names.h"
#include "state/jvm_selection.h"
#include "variables/variables_win.h"
#include "win/windows.h"

namespace zarvo {
namespace {

// The three ways in, each with the values it must take from the system. The narrow expansion
// is compared in widened form.
struct Width {
  const char* name;
  // Takes and returns UTF-16 text whatever the width, so one set of expected strings serves all
  // three entry points.
  std::function<std::u16string(const std::u16string&)> expand;
  std::u16string exeDir;
  std::u16string tempBase;
};

// Built anew at each call, so the executable directory and temp base are read from the system when
// the test runs.
std::vector<Width> widths() {
  return {
      {"wide",
       [](const std::u16string& text) {
         std::u16string out = text;
         ExpandVariables(out, false);
         return out;
       },
       GetExeDirectory().wide, GetTempBase<char16_t>()},
      {"wide, ANSI-safe",
       [](const std::u16string& text) {
         std::u16string out = text;
         ExpandVariables(out, true);
         return out;
       },
       GetExeDirectory().narrowWidened, widenBytes(GetTempBase<char>())},
      {"narrow",
       [](const std::u16string& text) {
         // The narrow entry point gets the text through narrowUnits, expands it in place, and
         // hands its bytes back widened for comparison.
         std::string out = narrowUnits(text);
         ExpandVariablesA(out);
         return widenBytes(out);
       },
       widenBytes(GetExeDirectory().narrow), widenBytes(GetTempBase<char>())},
  };
}

class VariablesShell : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so state a test set cannot reach the next test.
  void TearDown() override {
    ::SetEnvironmentVariableW(L"ZarvoVarsTest", nullptr);
    SetLauncherTempDir(std::string());
    JvmSelection().javaHome.clear();
  }
};

TEST_F(VariablesShell, TakesTheSystemsValuesAtEachCall) {
  for (const Width& width : widths()) {
    SCOPED_TRACE(width.name);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"ZarvoVarsTest", L"v1"));
    // Mixed-case and upper-case spellings of the name expand; an all-lowercase spelling and the
    // %name% form stay as written.
    EXPECT_EQ(width.expand(u"${ZarvoVarsTest}|${ZARVOVARSTEST}|${zarvovarstest}|%ZarvoVarsTest%"),
              u"v1|v1|${zarvovarstest}|%ZarvoVarsTest%");
    EXPECT_EQ(width.expand(u"${launcher:sys.launcherDirectory}|%ZARVO_EXEDIR%"),
              width.exeDir + u"|" + width.exeDir);
    EXPECT_EQ(width.expand(u"${launcher:sys.tempDir}"), width.tempBase);
    // The launcher's own variables expand to nothing when unset, unlike an ordinary environment
    // variable.
    EXPECT_EQ(width.expand(u"[${ZARVO_TEMPDIR}][${ZARVO_JVM_HOME}]"), u"[][]");

    // Nothing is remembered between calls.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"ZarvoVarsTest", L"v2"));
    SetLauncherTempDir("C:\\t\\zvo1.tmp_dir1");
    JvmSelection().javaHome = "C:\\jre\\bin\\..";
    EXPECT_EQ(width.expand(u"${ZARVOVARSTEST}|${ZARVO_TEMPDIR}|${launcher:sys.jvmHome}"),
              u"v2|C:\\t\\zvo1.tmp_dir1|C:\\jre\\bin\\..");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"ZarvoVarsTest", nullptr));
    SetLauncherTempDir(std::string());
    JvmSelection().javaHome.clear();
    // The unset environment variable keeps its ${...} text, while the cleared ZARVO_TEMPDIR
    // vanishes, so only the first reference is left.
    EXPECT_EQ(width.expand(u"${ZarvoVarsTest}${ZARVO_TEMPDIR}"), u"${ZarvoVarsTest}");
  }
}

TEST_F(VariablesShell, WideExpansionKeepsCharactersOutsideTheCodePage) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZarvoVarsTest", L"\x4E2D\xD83D\xDE00"));
  std::u16string text = u"${ZarvoVarsTest}";
  ExpandVariables(text, true);
  EXPECT_EQ(text, u"\x4E2D\U0001F600");
}

TEST_F(VariablesShell, StaysWithinTheCapacity) {
  // Two references of 4000 units each ask for 8000 units in all; the wide expansion stops at its
  // fixed capacity less one unit.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZarvoVarsTest", std::wstring(4000, L'v').c_str()));
  std::u16string wide = u"${ZarvoVarsTest}${ZarvoVarsTest}";
  ExpandVariables(wide, false);
  EXPECT_EQ(wide, std::u16string(kValueCapacity - 1, u'v'));
  std::string narrow = "${ZarvoVarsTest}${ZarvoVarsTest}";
  // Given a capacity of 30000, the narrow expansion keeps all 8000 bytes.
  ExpandVariablesA(narrow, 30000);
  EXPECT_EQ(narrow, std::string(8000, 'v'));
}

}  // namespace
}  // namespace zarvo
