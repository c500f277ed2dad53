#include "servicehost/host_status_win.h"

#include <string>

#include "base/format.h"
#include "base/text.h"
#include "diag/log.h"
#include "win/exclusive_lock.h"

namespace zarvo {
namespace {

// What the dispatcher thread (control handler) and the ServiceMain thread share.
struct Host {
  SRWLOCK lock = SRWLOCK_INIT;
  HostState state;
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  enum class Input { NotYet, Open, Closed } input = Input::NotYet;
  UniqueHandle inputWrite;  // the write end of the child's standard input
  UniqueHandle requestEvent;
};
Host g_host;

// Reports the current record; the caller holds the lock.
bool reportLocked() {
  const StatusRecord& r = g_host.state.record();
  SERVICE_STATUS status{};
  status.dwServiceType = r.serviceType;
  status.dwCurrentState = r.currentState;
  status.dwControlsAccepted = r.controlsAccepted;
  status.dwWin32ExitCode = r.win32ExitCode;
  status.dwServiceSpecificExitCode = r.serviceSpecificExitCode;
  status.dwCheckPoint = r.checkPoint;
  status.dwWaitHint = r.waitHint;
  return ::SetServiceStatus(g_host.statusHandle, &status) != 0;
}

}  // namespace

bool StartReporting(const std::u16string& name, StopAllowance allowance) {
  // Under the lock: a control that arrives right after the registration waits until the status
  // handle is stored.
  ExclusiveLock guard(g_host.lock);
  g_host.state = HostState(allowance);
  g_host.requestEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  g_host.statusHandle =
      ::RegisterServiceCtrlHandlerExW(wstr(name), ServiceControlHandlerEx, nullptr);
  if (g_host.statusHandle == nullptr) return false;
  reportLocked();
  return true;
}

bool UpdateStatus(const std::function<bool(HostState&)>& change) {
  ExclusiveLock guard(g_host.lock);
  return !change(g_host.state) || reportLocked();
}

uint64_t HostClockMillis() {
  return ::GetTickCount64();
}

bool HandOverInput(UniqueHandle inputWrite) {
  ExclusiveLock guard(g_host.lock);
  if (g_host.state.stopRequested()) {
    DebugLog("stop requested before the child was started: not starting it");
    g_host.state.stoppedBeforeChild();
    g_host.input = Host::Input::Closed;
    reportLocked();
    return false;
  }
  g_host.inputWrite = std::move(inputWrite);
  g_host.input = Host::Input::Open;
  return true;
}

void CloseInput() {
  ExclusiveLock guard(g_host.lock);
  g_host.inputWrite.reset();
  g_host.input = Host::Input::Closed;
}

HANDLE StopRequestEvent() {
  return g_host.requestEvent.get();
}

void SendShutdown(int code, uint32_t stopTimeoutMillis) {
  DebugLog("sending shutdown1 %d", code);
  ExclusiveLock guard(g_host.lock);
  switch (g_host.input) {
    case Host::Input::NotYet:
      // ServiceMain sees the request when it would hand the pipe over, and stops instead.
      DebugLog("stop request held: the child does not exist yet");
      return;
    case Host::Input::Closed:
      DebugLog("sending shutdown failed");
      return;
    case Host::Input::Open:
      break;
  }
  // One write: both lines are in the pipe before it closes.
  const std::string lines = FormatA("%d\nstop-timeout %d\n", code, stopTimeoutMillis);
  DWORD writtenBytes = 0;
  if (!::WriteFile(g_host.inputWrite.get(), lines.data(), static_cast<DWORD>(lines.size()),
                   &writtenBytes, nullptr)) {
    const DWORD error = ::GetLastError();
    DebugLog("sending shutdown failed");
    DebugLog("error code %d", error);
  }
  // Closing is what lets the child read end-of-file after the lines.
  g_host.inputWrite.reset();
  g_host.input = Host::Input::Closed;
  DebugLog("shutdown sent");
}

void WINAPI ServiceControlHandler(DWORD control) {
  DebugLog("control handler request %d", control);
  HostState::ControlStep step;
  {
    ExclusiveLock guard(g_host.lock);
    step = g_host.state.onControl(control, HostClockMillis());
    // Stop pending is reported before the stop line goes out: the child may end at once, and
    // its end must find the record in stop pending.
    if (!reportLocked()) {
      DebugLog("SetServiceStatus %d failed %d", step.reportNumber, ::GetLastError());
    }
  }
  if (!step.sendStopLine) return;
  DebugLog("the application has %d ms to stop", step.stopTimeoutMillis);
  if (g_host.requestEvent) ::SetEvent(g_host.requestEvent.get());
  SendShutdown(0, step.stopTimeoutMillis);
}

DWORD WINAPI ServiceControlHandlerEx(DWORD control, DWORD /*eventType*/, LPVOID /*eventData*/,
                                     LPVOID /*context*/) {
  ServiceControlHandler(control);
  return HostState::handlerResult(control);
}

}  // namespace zarvo
