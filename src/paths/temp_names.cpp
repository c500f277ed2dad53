/*
 * Builds the names of the launcher's temporary files and directories and holds the process-wide
 * temporary directory path. tempFileName and nameBits make a marker file's name,
 * launcherTempDirName adds "_dir" and the seconds to it, and ownerMarkerName reverses that to find
 * the marker from a listed directory's name.
 */
#include "paths/temp_names.h"

namespace zarvo {
namespace {
std::string g_launcherTempDir;
}

std::string tempFileName(std::string_view base, uint32_t bits) {
  std::string directory(base);
  if (directory.empty() || (directory.back() != '\\' && directory.back() != '/')) directory += '\\';
  return FormatA("%szvo%08X.tmp", directory, bits);
}

uint32_t nameBits(uint64_t counter, uint64_t processAndThread, uint64_t moment) {
  uint64_t z = counter * 0x9E3779B97F4A7C15ULL ^ processAndThread * 0xBF58476D1CE4E5B9ULL ^ moment;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

std::string launcherTempDirName(std::string_view tempFile, int64_t secondsSince1970) {
  // Only the low 32 bits are kept, so 2^32 + 5 seconds prints "_dir5", and a low word of 2^31 or
  // more prints as a negative number.
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(secondsSince1970));
  return FormatA("%s_dir%d", tempFile, static_cast<int32_t>(low));
}

std::optional<std::string> ownerMarkerName(std::string_view directoryName) {
  const size_t suffix = directoryName.rfind("_dir");
  // The last "_dir" is the split point, and an empty marker name is refused.
  if (suffix == std::string_view::npos || suffix == 0) return std::nullopt;
  const std::string_view seconds = directoryName.substr(suffix + 4);
  // The seconds as launcherTempDirName prints them: a 32-bit number, perhaps negative.
  const std::string_view digits = seconds.starts_with('-') ? seconds.substr(1) : seconds;
  // Ten digits fit any 32-bit value, so "x.tmp_dir-2147483648" gives "x.tmp", while "x.tmp_dir" or
  // "x.tmp_dir12a" give nothing.
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(directoryName.substr(0, suffix));
}

const std::string& LauncherTempDir() {
  return g_launcherTempDir;
}
void SetLauncherTempDir(std::string directory) {
  g_launcherTempDir = std::move(directory);
}

}  // namespace zarvo
