// The rules of waiting for a service to stop, for whoever asked for the stop: the stop command
// and the installer package's custom actions. A service that is stop pending promises progress
// (its check point advances) within its wait hint, and the caller waits as long as it keeps that
// promise, with a bound for each step and one for the whole:
//  - every advance of the check point starts the step's allowance again: the larger of the wait
//    hint and kMinStopStepMillis, since a hint of a few milliseconds (or none) says nothing about
//    a hang;
//  - without an advance within the allowance the service has hung, and the wait ends;
//  - however the service reports, the wait ends after kLongestStopMillis, so that a service that
//    advances for ever cannot hold its caller for ever;
//  - the status is read every tenth of the wait hint, from kMinStopPollMillis to
//    kMaxStopPollMillis.
// Portable: the status query and the clock are passed in, so the rules' table tests do not sleep;
// stop_wait_win gives them the Service Control Manager's query and the system's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zarvo {

struct PolledStatus {
  uint32_t currentState = 0;
  uint32_t checkPoint = 0;
  uint32_t waitHint = 0;  // milliseconds
};

struct StopWaitClock {
  std::function<uint32_t()> tickCount;  // milliseconds, wrapping like GetTickCount
  std::function<void(uint32_t millis)> sleep;
};

// A service that reports no progress for this long, whatever its wait hint, has hung.
inline constexpr uint32_t kMinStopStepMillis = 10'000;
// The longest stop a caller waits for: the longest stop timeout a project can set (a day), and an
// hour for the host to end the application and report.
inline constexpr uint32_t kLongestStopMillis = 25u * 60 * 60 * 1000;
// How often the status is read: a stop that is done shows within half a second, and a short
// wait hint does not make the caller spin.
inline constexpr uint32_t kMinStopPollMillis = 100;
inline constexpr uint32_t kMaxStopPollMillis = 500;

// How long a step of the stop may go without progress.
uint32_t StopStepAllowanceMillis(uint32_t waitHintMillis);
// How long the caller sleeps before it reads the status again.
uint32_t StopPollMillis(uint32_t waitHintMillis);

// How a wait ended.
enum class StopWaitEnd {
  Stopped,      // the service reached stopped
  NotStopping,  // it was in another state than stop pending or stopped
  NoProgress,   // its check point did not advance within the step's allowance
  TooLong,      // it was still stop pending after kLongestStopMillis
  QueryFailed,  // its status could not be read
};

struct StopWaitResult {
  StopWaitEnd end = StopWaitEnd::QueryFailed;
  PolledStatus last;             // the last status read
  uint32_t allowanceMillis = 0;  // with NoProgress: the allowance that ran out
};

// Reads the status with `query` until the wait ends by the rules above.
StopWaitResult WaitUntilStopped(const std::function<std::optional<PolledStatus>()>& query,
                                const StopWaitClock& clock);

}  // namespace zarvo
