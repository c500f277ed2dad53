/*
 * Applies ReducedPath to this process's PATH when the configured key is nonzero, logging the text
 * before and after, and leaves PATH untouched whenever a step yields nothing.
 */
#include "paths/path_reduction_win.h"

#include <optional>
#include <string>

#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "paths/file_api_win.h"
#include "paths/path_reduction.h"

namespace zarvo {

void ReducePath() {
  // Zero turns the reduction off; any other value turns it on.
  if (GetConfigInt(key::kReducePath) == 0) return;
  using Api = paths_win::FileApi<char16_t>;
  const std::u16string path = Api::environment("PATH").value_or(std::u16string());
  if (path.empty()) return;
  const std::optional<std::u16string> windows = Api::windowsDirectory();
  if (!windows) return;
  DebugLog("reducing PATH %d %d %s", static_cast<int32_t>(windows->size()),
           static_cast<int32_t>(path.size() + 1), path);
  const std::optional<std::u16string> reduced = ReducedPath(path, *windows);
  DebugLog("reduced PATH %d to %s", static_cast<int32_t>(reduced ? reduced->size() : 0),
           reduced ? *reduced : std::u16string());
  // With no qualifying entry nothing is written, so PATH never becomes empty.
  if (reduced && !::SetEnvironmentVariableW(L"PATH", wstr(*reduced))) {
    DebugLog("ERROR setting path");
  }
}

}  // namespace zarvo
