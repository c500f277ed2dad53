/*
 * Checks the text-only path helpers in both widths: backslash collapsing, relative and absolute
 * tests, the exe suffix, file names, wildcard and separator characters, and drive roots. It also
 * checks parsing of the line a command processor prints when asked for a short path. widenBytes
 * feeds the same byte cases to the wide overloads, so both widths must agree case by case.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "paths/path_text.h"
#include "support/printers.h"

namespace zarvo {
namespace {

TEST(PathText, CollapseBackslashesKeepsOnlyALeadingPair) {
  const struct {
    std::u16string in, want;
  } cases[] = {
      {u"C:\\\\a\\\\\\b", u"C:\\a\\b"},
      {u"\\\\server\\share", u"\\\\server\\share"},
      {u"\\\\\\x", u"\\\\x"},
      {u"\\\\\\\\\\", u"\\\\"},
      {u"a\\\\", u"a\\"},
      {u"\\", u"\\"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.in));
    std::u16string path = c.in;
    // Every run of backslashes shrinks to one, except a run at the start, which shrinks to two.
    // Three leading backslashes therefore become two.
    CollapseBackslashes(path);
    EXPECT_EQ(path, c.want);
  }
}

TEST(PathText, IsRelativePathInBothWidths) {
  const struct {
    const char* path;
    bool relative;
  } cases[] = {
      {"C:\\", false},
      {"C:\\dir\\a.jar", false},
      {"\\\\server\\share", false},
      {"\\\\x", false},
      {"\"C:\\x y\"", false},
      {"\"C:\\", false},
      {"\"\\\\s", false},
      {"", true},
      {"C:", true},
      {"C:dir", true},
      {"\\dir", true},
      {"/dir", true},
      {"C:/dir", true},
      {"lib\\a.jar", true},
      {"\"C:", true},
      {"\"\\\\", true},
      {"ab", true},
      {"\"lib\\a.jar\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A path is absolute only when it starts with a drive letter, colon and backslash, or with two
    // backslashes, optionally after one opening quote. Forward slashes never count, and a quote
    // followed by just "C:" or by two backslashes is still relative.
    EXPECT_EQ(IsRelativePathA(c.path), c.relative);
    EXPECT_EQ(IsRelativePath(widenBytes(c.path)), c.relative);
  }
}

TEST(PathText, HasExeSuffix) {
  const struct {
    const char* path;
    bool exe;
  } cases[] = {
      {"a.exe", true}, {"C:\\APP.EXE", true}, {"x.ExE", true},     {".exe", false},
      {"a.ex", false}, {"a.com", false},      {"a.exe\"", false},  {"a.exe ", false},
      {"", false},     {"exe", false},        {"a.exe\\b", false}, {"\"a.exe\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The suffix is matched without case and needs at least one character before ".exe". A
    // trailing quote, space or further path component defeats it.
    EXPECT_EQ(HasExeSuffix(c.path), c.exe);
  }
}

TEST(PathText, FileNameOf) {
  EXPECT_EQ(FileNameOf(u"C:\\Program Files\\App\\App.exe"), u"App.exe");
  EXPECT_EQ(FileNameOf(u"App.exe"), u"App.exe");
}

TEST(PathText, WildcardsAndSeparators) {
  for (const char* path : {"C:\\lib\\*.jar", "a?.txt", "x<", "x>", "\"C:\\x\""}) {
    // A double quote counts as a wildcard here, just as *, ?, < and > do.
    EXPECT_TRUE(hasWildcards(std::string_view(path))) << path;
  }
  // Parentheses, spaces and tildes are ordinary path characters.
  EXPECT_FALSE(hasWildcards(std::u16string_view(u"C:\\Program Files (x86)\\A~1\\b.jar")));
  EXPECT_TRUE(isPathSeparator(u'/'));
  EXPECT_TRUE(isPathSeparator('\\'));
  EXPECT_FALSE(isPathSeparator(':'));
}

TEST(PathText, DriveRootIsRecognisedFromTheTextAlone) {
  const struct {
    const char* path;
    bool root;
  } cases[] = {
      {"C:\\", true},         {"z:\\.", true},  {"C:\\.\\.", true}, {"?:\\", true},
      {"C:", false},          {"C:\\a", false}, {"C:\\..", false},  {"C:\\.\\", false},
      {"C:\\.\\.\\.", false}, {"C:/", false},   {"\\\\s\\", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsDriveRootA(c.path), c.root);
    EXPECT_EQ(IsDriveRoot(widenBytes(c.path)), c.root);
  }
}

TEST(PathText, ShortPathOutputTakesTheFirstCompleteLineOfASuccessfulRun) {
  const struct {
    uint32_t exitCode;
    std::string output;
    std::optional<std::string> want;
  } cases[] = {
      {0, "C:\\PROGRA~1\\APP\\A.EXE\r\n", "C:\\PROGRA~1\\APP\\A.EXE"},
      {0, "C:\\A.EXE\nsecond line\r\n", "C:\\A.EXE"},
      {0, "\r\nC:\\A.EXE", ""},
      {0, "C:\\A.EXE", std::nullopt},  // cut off before its line end
      {0, "a.b\r\n", std::nullopt},    // too short to be a path
      {0, "", std::nullopt},
      {1, "C:\\A.EXE\r\n", std::nullopt},
      {kStillActiveExitCode, "C:\\A.EXE\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // Only exit code 0 counts. The text before the first \n or \r\n is returned, an empty first
    // line gives an empty string, and output with no line end gives no value.
    EXPECT_EQ(parseShortPathOutput(c.exitCode, c.output), c.want);
  }
}

TEST(PathText, ACommandProcessorThatEchoesThePathIsNotTakenForAShortPath) {
  // What a command processor without %~s support prints: the quoted long path.
  const auto line = parseShortPathOutput(0, "\"C:\\Program Files\\App\\app.exe\"\r\n");
  ASSERT_TRUE(line);
  // The echoed line ends in a quote, so the exe-suffix test rejects it even though the parse
  // succeeded.
  EXPECT_FALSE(HasExeSuffix(*line));
}

}  // namespace
}  // namespace zarvo
