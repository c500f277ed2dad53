// What the status and stop commands say about a service's state and its last exit, and the exit
// code of the status command: one place for the texts and codes that docs/service.md tabulates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The status command's exit codes: 0 running, 3 not running (stopped), and for each other state
// 10 plus Windows' number for it, so that a script can tell a stop in progress from a stop done.
inline constexpr int kStatusRunning = 0;
inline constexpr int kStatusNotRunning = 3;
inline constexpr int kStatusOtherStateBase = 10;

struct StateReport {
  std::u16string_view text;  // one line with its line feed
  int exitCode;
};

// "Running." (0), "Not running." (3), "Start pending." (12), "Stop pending." (13),
// "Continue pending." (15), "Pause pending." (16), "Paused." (17); a state Windows does not
// define is "Unknown state." (10 plus its number, at most 99).
StateReport DescribeState(uint32_t state);

// The line that says how the service last ended, when its record carries an error; nothing when
// it carries none (0, or 1077 for a service not started since the system booted). `systemMessage`
// is Windows' text for `win32ExitCode` (empty when it has none). The host's own service-specific
// codes are explained in words.
std::optional<std::u16string> LastExitLine(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode,
                                           std::u16string_view systemMessage);

}  // namespace zarvo
