/*
 * Runs WaitUntilStopped against a real service, with a query that wraps QueryServiceStatus and
 * keeps its error, and a clock built on GetTickCount and Sleep.
 */
#include "service/stop_wait_win.h"

#include <optional>

namespace zarvo {

StopWaitResult WaitForServiceStop(SC_HANDLE service) {
  DWORD queryError = ERROR_SUCCESS;
  auto query = [service, &queryError]() -> std::optional<PolledStatus> {
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service, &status)) {
      // Captured here, because later calls can overwrite the last error before WaitUntilStopped
      // returns.
      queryError = ::GetLastError();
      return std::nullopt;
    }
    return PolledStatus{status.dwCurrentState, status.dwCheckPoint, status.dwWaitHint};
  };
  const StopWaitClock clock{[] { return static_cast<uint32_t>(::GetTickCount()); },
                            [](uint32_t millis) { ::Sleep(millis); }};
  const StopWaitResult result = WaitUntilStopped(query, clock);
  // The caller names the query's error, whatever ran after the failed query.
  if (result.end == StopWaitEnd::QueryFailed) ::SetLastError(queryError);
  return result;
}

}  // namespace zarvo
