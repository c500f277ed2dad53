#include "exe/assemble.h"

#include "exe/pe_stub.h"

namespace zpack {
namespace {

bool withinLauncherOffsets(size_t bytes, std::string& error) {
  if (bytes <= kMaxExecutableBytes) return true;
  error =
      "the executable would exceed 2 GiB; the launcher reads its own file with 32-bit "
      "offsets";
  return false;
}

}  // namespace

std::optional<std::string> assembleExecutable(std::string_view stubImage,
                                              const BlockContent& content,
                                              std::span<const std::string> fileData,
                                              std::string& error, bool* sectionNamesLost) {
  auto stub = trimStub(stubImage, error);
  if (!stub) return std::nullopt;
  if (sectionNamesLost) *sectionNamesLost = stub->sectionNamesLost;
  size_t total = stub->image.size();
  for (const std::string& data : fileData) total += data.size();
  if (!withinLauncherOffsets(total, error)) return std::nullopt;
  std::string image = std::move(stub->image);
  image += encodeBlock(content, fileData);
  if (!withinLauncherOffsets(image.size(), error)) return std::nullopt;
  writeImageChecksum(image);
  return image;
}

}  // namespace zpack
