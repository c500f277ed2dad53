/*
 * Turns a Windows service state into a one-line text and the status command's exit code, and a
 * service's recorded exit codes into an optional line saying how it last ended. DescribeState maps
 * each known state to fixed wording. LastExitLine chooses between two reports. One is
 * service-specific, using ownExitMeaning to explain the host's own codes in words. The other is
 * generic and carries Windows' message for the error.
 */
#include "servicecommands/status_text.h"

#include <algorithm>

#include "base/format.h"
#include "service/status_values.h"

namespace zarvo {
namespace {

constexpr uint32_t kNeverStarted = 1077;  // ERROR_SERVICE_NEVER_STARTED

// What the host's own service-specific exit codes mean.
std::u16string_view ownExitMeaning(uint32_t serviceSpecificExitCode) {
  switch (serviceSpecificExitCode) {
    case svc::kChildNotStarted:
      return u"the service could not start the application's process";
    case svc::kStopTimedOut:
      return u"the application did not stop within its stop timeout and was ended, with every "
             u"process it started";
    default:
      return {};
  }
}

}  // namespace

StateReport DescribeState(uint32_t state) {
  // The clamp keeps every code at or below 99. Paused (7) gives 10 + 7 = 17, while an undefined
  // state such as 200 gives 10 + 89 = 99.
  const int other = kStatusOtherStateBase + static_cast<int>(std::min<uint32_t>(state, 89));
  switch (state) {
    case svc::kRunning:
      return {u"Running.\n", kStatusRunning};
    case svc::kStopped:
      return {u"Not running.\n", kStatusNotRunning};
    case svc::kStartPending:
      return {u"Start pending.\n", other};
    case svc::kStopPending:
      return {u"Stop pending.\n", other};
    case svc::kContinuePending:
      return {u"Continue pending.\n", other};
    case svc::kPausePending:
      return {u"Pause pending.\n", other};
    case svc::kPaused:
      return {u"Paused.\n", other};
    default:
      return {u"Unknown state.\n", other};
  }
}

std::optional<std::u16string> LastExitLine(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode,
                                           std::u16string_view systemMessage) {
  // A service never started since the system booted carries ERROR_SERVICE_NEVER_STARTED: no
  // failure to tell of.
  if (win32ExitCode == 0 || win32ExitCode == kNeverStarted) return std::nullopt;
  // A service-specific failure reports both numbers and ignores systemMessage. Only the host's own
  // codes get a meaning; any other code shows bare, with just the period.
  if (win32ExitCode == svc::kServiceSpecificError) {
    std::u16string line = FormatW("Last exit: error %d, service-specific code %d", win32ExitCode,
                                  serviceSpecificExitCode);
    const std::u16string_view meaning = ownExitMeaning(serviceSpecificExitCode);
    return line + (meaning.empty() ? u"" : u": " + std::u16string(meaning)) + u".\n";
  }
  std::u16string line = FormatW("Last exit: error %d", win32ExitCode);
  // Without a system message the line gets its own period. With one, the message is appended as
  // given, with no period added.
  if (systemMessage.empty()) return line + u".\n";
  return line + u": " + std::u16string(systemMessage) + u"\n";
}

}  // namespace zarvo
