#include "jvmsearch/release_file.h"

#include <algorithm>

#include "jvmsearch/java_exe_check.h"

namespace zarvo {
namespace {

// The value of `name` in a release file's lines of the form NAME="value" (quotes optional).
std::optional<std::string_view> releaseValue(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != '=') {
      continue;
    }
    std::string_view value = line.substr(name.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> releaseFileVersion(std::string_view text) {
  const std::optional<std::string_view> version = releaseValue(text, "JAVA_VERSION");
  if (!version || version->empty()) return std::nullopt;
  // "21-ea+35-2513" for JAVA_VERSION="21": the part up to the build number is the banner's.
  if (const std::optional<std::string_view> runtime = releaseValue(text, "JAVA_RUNTIME_VERSION")) {
    if (runtime->size() > version->size() && runtime->starts_with(*version) &&
        (*runtime)[version->size()] == '-') {
      return std::string(runtime->substr(0, runtime->find('+')));
    }
  }
  return std::string(*version);
}

std::string imageReleasePathOf(std::string_view javaExe) {
  return runtimeHomeOf(javaExe) + "\\release";
}

}  // namespace zarvo
