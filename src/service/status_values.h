// The values of the Windows service status record that the service commands and the service host
// both name: the states, the controls, the errors, and the host's own service-specific exit codes
// (which the status command explains in words).
#pragma once

#include <cstdint>

namespace zarvo {

namespace svc {
inline constexpr uint32_t kStopped = 1;
inline constexpr uint32_t kStartPending = 2;
inline constexpr uint32_t kStopPending = 3;
inline constexpr uint32_t kRunning = 4;
inline constexpr uint32_t kContinuePending = 5;
inline constexpr uint32_t kPausePending = 6;
inline constexpr uint32_t kPaused = 7;
inline constexpr uint32_t kControlStop = 1;
inline constexpr uint32_t kControlShutdown = 5;
inline constexpr uint32_t kControlPreshutdown = 15;
inline constexpr uint32_t kControlInterrogate = 4;
inline constexpr uint32_t kCallNotImplemented = 120;  // ERROR_CALL_NOT_IMPLEMENTED
inline constexpr uint32_t kAcceptPreshutdown = 0x100;
inline constexpr uint32_t kServiceSpecificError = 1066;  // ERROR_SERVICE_SPECIFIC_ERROR
// The host's service-specific exit codes, reported with kServiceSpecificError.
inline constexpr uint32_t kChildNotStarted = 5000;  // the child could not be started
inline constexpr uint32_t kStopTimedOut = 5001;     // the application was ended at the deadline
}  // namespace svc

}  // namespace zarvo
