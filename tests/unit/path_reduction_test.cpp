/*
 * Checks that ReducedPath keeps only the entries of a semicolon-separated list that start with the
 * given directory, ignoring case, and drops empty entries and unexpanded variables. When nothing
 * is left, it yields no value.
 */
#include <gtest/gtest.h>

#include "paths/path_reduction.h"

namespace zarvo {
namespace {

TEST(ReducedPath, KeepsOnlyEntriesUnderTheWindowsDirectory) {
  const struct {
    std::u16string path;
    // C:\WindowsApps survives, so a plain prefix is enough to match and the prefix need not end at
    // a backslash.
    std::optional<std::u16string> expected;
  } cases[] = {
      {u"C:\\Java\\bin;C:\\Windows\\system32;C:\\Windows", u"C:\\Windows\\system32;C:\\Windows"},
      {u"c:\\windows;;C:\\WindowsApps;%SystemRoot%\\system32;D:\\x",
       u"c:\\windows;C:\\WindowsApps"},
      {u"C:\\Java\\bin;D:\\tools", std::nullopt},
      {u";;", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReducedPath(c.path, u"C:\\Windows"), c.expected);
  }
  // Reducing again changes nothing.
  EXPECT_EQ(ReducedPath(u"C:\\Windows\\system32;C:\\Windows", u"C:\\Windows"),
            u"C:\\Windows\\system32;C:\\Windows");
}

}  // namespace
}  // namespace zarvo
