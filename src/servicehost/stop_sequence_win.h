// How the service host waits for its child: without a limit while the service runs, and after a
// stop or shutdown request at most until the request's deadline, reporting the stop's progress
// meanwhile. At the deadline it ends the application's processes.
#pragma once

#include <cstdint>

#include "servicehost/child_process_win.h"

namespace zarvo {

// The exit code the host gives the application's processes when it ends them.
inline constexpr uint32_t kEndedByHostExitCode = 1;

struct ChildEnd {
  uint32_t exitCode = 0;
  bool endedAtDeadline = false;
};

// Waits until the child has ended, or ends it at the deadline of a stop request.
ChildEnd WaitForChildEnd(const Child& child);

}  // namespace zarvo
