// The configured error messages reported: a message id (msg:: in config/keys.h) and its argument
// composed from the message table and shown through the platform's ShowErrorText, or reported as
// fatal through TerminateLauncher (both declared in diag/fatal.h, defined in report/ on Windows
// and by a recording stand-in in the core tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvo {

// Composes message `id` with `arg` in place of its first "{0}" and shows it.
void ShowErrorMessage(int32_t id, std::optional<std::u16string_view> arg);
// As ShowErrorMessage; the narrow argument is widened byte by byte.
void ShowErrorMessageA(int32_t id, std::string_view arg);

[[noreturn]] void ReportFatalError(int32_t id, std::optional<std::u16string_view> arg);
[[noreturn]] void ReportFatalErrorA(int32_t id, std::string_view arg);

}  // namespace zarvo
