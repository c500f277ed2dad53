/*
 * Applies the stop-wait rules: WaitUntilStopped polls the given query and tracks the check point
 * to restart the step allowance. It returns which bound ended the wait, together with the last
 * status read.
 */
#include "service/stop_wait.h"

#include <algorithm>

#include "service/status_values.h"

namespace zarvo {

uint32_t StopStepAllowanceMillis(uint32_t waitHintMillis) {
  return std::max(waitHintMillis, kMinStopStepMillis);
}

uint32_t StopPollMillis(uint32_t waitHintMillis) {
  // A wait hint of 3000 polls every 300 ms; 500 gives 100 ms, and 20000 gives 500 ms.
  return std::clamp(waitHintMillis / 10, kMinStopPollMillis, kMaxStopPollMillis);
}

StopWaitResult WaitUntilStopped(const std::function<std::optional<PolledStatus>()>& query,
                                const StopWaitClock& clock) {
  StopWaitResult result;
  std::optional<PolledStatus> status = query();
  // If the first query fails, the default result is returned: QueryFailed with an all-zero last
  // status.
  if (!status) return result;
  const uint32_t start = clock.tickCount();
  uint32_t stepStart = start;
  uint32_t stepCheckPoint = status->checkPoint;
  for (;;) {
    result.last = *status;
    if (status->currentState != svc::kStopPending) {
      result.end =
          status->currentState == svc::kStopped ? StopWaitEnd::Stopped : StopWaitEnd::NotStopping;
      return result;
    }
    const uint32_t now = clock.tickCount();
    // Only an increase counts; a check point that stays the same or falls keeps the old step
    // start.
    if (status->checkPoint > stepCheckPoint) {  // progress: the allowance starts again
      stepCheckPoint = status->checkPoint;
      stepStart = now;
    }
    // Unsigned differences: right across the tick count's wrap after 49.7 days.
    const uint32_t allowance = StopStepAllowanceMillis(status->waitHint);
    // With a wait hint of 2000 the allowance is 10000, so 10001 ms without an advance ends with
    // NoProgress.
    if (now - stepStart > allowance) {
      result.end = StopWaitEnd::NoProgress;
      result.allowanceMillis = allowance;
      return result;
    }
    if (now - start > kLongestStopMillis) {
      result.end = StopWaitEnd::TooLong;
      return result;
    }
    clock.sleep(StopPollMillis(status->waitHint));
    status = query();
    if (!status) {
      result.end = StopWaitEnd::QueryFailed;
      return result;
    }
  }
}

}  // namespace zarvo
