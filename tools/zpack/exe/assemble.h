// The output executable: the stub trimmed to the end of its last section, then the configuration
// block with the included files and the trailer, with the image checksum over the whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "block/block_codec.h"

namespace zpack {

// The launcher keeps file offsets in signed 32-bit variables (the end of its block, the
// position after the last extracted file), so a packed executable must stay below 2 GiB.
inline constexpr size_t kMaxExecutableBytes = std::numeric_limits<int32_t>::max();

// `sectionNamesLost` reports what trimStub found.
std::optional<std::string> assembleExecutable(std::string_view stubImage,
                                              const BlockContent& content,
                                              std::span<const std::string> fileData,
                                              std::string& error, bool* sectionNamesLost = nullptr);

}  // namespace zpack
