// Waiting for a service to stop by the rules of stop_wait.h, with the Service Control Manager's
// status query and the system's clock: the stop command and the installer package's custom
// actions both wait through here.
#pragma once

#include "service/stop_wait.h"
#include "win/windows.h"

namespace zarvo {

// Waits for `service` (opened with SERVICE_QUERY_STATUS) to stop. When the wait ends because a
// query failed, the last error is that query's.
StopWaitResult WaitForServiceStop(SC_HANDLE service);

}  // namespace zarvo
