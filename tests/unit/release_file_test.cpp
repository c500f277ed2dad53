/*
 * Checks that releaseFileVersion reads the JAVA_VERSION value from a release file's key=value
 * lines.
 */
#include "jvmsearch/release_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarvo {
namespace {

TEST(ReleaseFile, StatesTheVersion) {
  const struct {
    std::string text;
    std::optional<std::string> want;
  } cases[] = {
      {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_RUNTIME_VERSION=\"17.0.9+9\"\n"
       "JAVA_VERSION=\"17.0.9\"\nJAVA_VERSION_DATE=\"2023-10-17\"\n",
       "17.0.9"},
      {"JAVA_VERSION=\"1.8.0_392\"\r\nOS_NAME=\"Windows\"\r\n", "1.8.0_392"},
      // An early-access build says so in its runtime version only.
      {"JAVA_VERSION=\"21\"\nJAVA_RUNTIME_VERSION=\"21-ea+35-2513\"\n", "21-ea"},
      {"JAVA_RUNTIME_VERSION=\"21+35-2513\"\nJAVA_VERSION=\"21\"\n", "21"},
      {"JAVA_VERSION=11.0.2\n", "11.0.2"},
      {"MY_JAVA_VERSION=\"9\"\nJAVA_VERSION_DATE=\"2023\"\n", std::nullopt},
      {"JAVA_VERSION=\"\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The key must match whole, so MY_JAVA_VERSION and JAVA_VERSION_DATE are ignored. Quotes are
    // optional, and an empty value gives no version. "-ea" is appended only when
    // JAVA_RUNTIME_VERSION carries it, wherever that line sits.
    EXPECT_EQ(releaseFileVersion(c.text), c.want);
  }
}

}  // namespace
}  // namespace zarvo
