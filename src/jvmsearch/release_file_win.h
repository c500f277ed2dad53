// Reading a runtime home's `release` file from disk; what it says is decided in release_file.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zarvo {

// The version that home\release states (releaseFileVersion); nothing when the file is missing,
// unreadable or names no version. Only its first kReleaseFileLimit bytes are read.
inline constexpr uint32_t kReleaseFileLimit = 16384;
std::optional<std::string> readReleaseVersion(const std::string& home);

}  // namespace zarvo
