// The command processor as a last resort for a short path (Windows shell).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zarvo {

// Asks cmd.exe for the short form of `path` ("for %I in (...) do @echo %~sI"): the last resort
// on systems where GetShortPathName gives nothing convertible. Nothing when cmd.exe fails,
// answers nonsense or does not finish within kCmdTimeoutMs (it is then terminated).
std::optional<std::string> ShortPathViaCmd(const std::u16string& path);
inline constexpr uint32_t kCmdTimeoutMs = 10000;

}  // namespace zarvo
