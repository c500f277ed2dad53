/*
 * Opens home\release, reads at most kReleaseFileLimit bytes in one call and lets
 * releaseFileVersion parse them; a file that cannot be opened or read gives nothing.
 */
#include "jvmsearch/release_file_win.h"

#include "jvmsearch/release_file.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

std::optional<std::string> readReleaseVersion(const std::string& home) {
  const std::string path = home + "\\release";
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string text(kReleaseFileLimit, '\0');
  DWORD readBytes = 0;
  if (!::ReadFile(file.get(), text.data(), kReleaseFileLimit, &readBytes, nullptr)) {
    return std::nullopt;
  }
  // Drops the unread NUL padding; a longer file is cut at the limit.
  text.resize(readBytes);
  return releaseFileVersion(text);
}

}  // namespace zarvo
