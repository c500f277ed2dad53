/*
 * Checks MatchVersionPattern against a table of pattern and text pairs: the '*' and '?' wildcards,
 * matching of the whole text, case sensitivity, empty inputs, and a pattern with many stars
 * against 200 'a's that must finish quickly.
 */
#include "jvmlaunch/version_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo {
namespace {

TEST(VersionPattern, Matches) {
  const struct {
    std::string_view pattern;
    std::string text;
    bool want;
  } cases[] = {
      {"11.*", "11.0.2", true},
      {"11", "11.0.2", false},  // the whole text must match
      {"1.8.0_?0?", "1.8.0_202", true},
      {"1.8.0_?0?", "1.8.0_22", false},
      {"*", "", true},
      {"", "", true},
      {"", "x", false},
      {"?", "", false},
      {"**a**", "bab", true},
      {"*-ea", "17-ea", true},
      {"*-EA", "17-ea", false},  // case-sensitive
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},  // no exponential backtracking
  };
  for (const auto& c : cases) {
    // All cases share one EXPECT, so the trace names the pattern and text of the case that failed.
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(MatchVersionPattern(c.pattern, c.text), c.want);
  }
}

}  // namespace
}  // namespace zarvo
