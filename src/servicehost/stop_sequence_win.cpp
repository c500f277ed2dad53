#include "servicehost/stop_sequence_win.h"

#include "diag/log.h"
#include "servicehost/host_status_win.h"
#include "win/terminated_process_win.h"

namespace zarvo {
namespace {

// While the service runs the host looks at its child this often; a stop request wakes it at once.
constexpr DWORD kIdleWaitMillis = 60000;

enum class Woken { ChildEnded, Request, Timeout, Failed };

Woken waitForChildOrRequest(HANDLE child, DWORD millis) {
  const HANDLE request = StopRequestEvent();
  const HANDLE handles[] = {child, request};
  const DWORD count = request != nullptr ? 2 : 1;
  switch (::WaitForMultipleObjects(count, handles, FALSE, millis)) {
    case WAIT_OBJECT_0:
      return Woken::ChildEnded;
    case WAIT_OBJECT_0 + 1:
      return Woken::Request;
    case WAIT_TIMEOUT:
      return Woken::Timeout;
    default:
      DebugLog("WaitForMultipleObjects error (%d)", ::GetLastError());
      return Woken::Failed;
  }
}

uint32_t exitCodeOf(HANDLE process) {
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(process, &exitCode)) exitCode = 0;
  return exitCode;
}

}  // namespace

ChildEnd WaitForChildEnd(const Child& child) {
  for (;;) {
    bool deadlinePassed = false;
    DWORD waitMillis = 0;
    UpdateStatus([&](HostState& state) {
      const uint64_t now = HostClockMillis();
      deadlinePassed = state.deadlinePassed(now);
      waitMillis = state.millisUntilNextStep(now, kIdleWaitMillis);
      return false;
    });
    if (deadlinePassed) break;
    const Woken woken = waitForChildOrRequest(child.process.get(), waitMillis);
    if (woken == Woken::ChildEnded) return {exitCodeOf(child.process.get()), false};
    if (woken == Woken::Failed) {
      // Nothing to wait with: look again after a while rather than spin.
      ::Sleep(kStopProgressMillis);
    } else if (woken == Woken::Timeout && !UpdateStatus([](HostState& state) {
                 return state.stopProgress(HostClockMillis());
               })) {
      DebugLog("SetServiceStatus 4 failed %d", ::GetLastError());
    }
  }
  // It may have ended in the last moment: that is a stop like any other.
  if (::WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0) {
    return {exitCodeOf(child.process.get()), false};
  }
  DebugLog("the application did not stop in time: ending its processes");
  EndChildProcesses(child, kEndedByHostExitCode);
  if (::WaitForSingleObject(child.process.get(), kTerminatedProcessWaitMillis) != WAIT_OBJECT_0) {
    DebugLog("the child has not ended %d ms after it was ended", kTerminatedProcessWaitMillis);
  }
  return {exitCodeOf(child.process.get()), true};
}

}  // namespace zarvo
