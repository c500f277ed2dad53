// The service host's status and the requests that change it, shared by the dispatcher's thread
// (which runs the control handler) and the service main's thread.
//
// A stop or shutdown request can arrive before the child exists. Such a request is held, not
// lost: the handler records it and reports stop pending; the child's input pipe does not exist
// yet, so there is nothing to write to. The service main looks at the record under the same lock
// in the moment it hands the input pipe over, and when a request is there it does not start the
// child at all and reports stopped. Once the pipe is handed over, a request writes the stop line
// into it even before the child runs: the line waits in the pipe and is the first thing the child
// reads. The running report after the child's creation never overwrites stop pending. Every
// change and its report are made under the lock, so the manager sees the reports in the order of
// the changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "servicehost/host_state.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

// Registers the control handler under `name` with the stop timeouts of `allowance` and reports
// running. False when the registration failed: nothing can be reported then.
bool StartReporting(const std::u16string& name, StopAllowance allowance);

// Applies `change` to the state under the lock, and reports the record when it returns true.
// False only when a report was due and failed.
bool UpdateStatus(const std::function<bool(HostState&)>& change);

// The milliseconds of a monotonic clock, the time base of the state's deadline.
uint64_t HostClockMillis();

// Hands the write end of the child's input pipe to the stop protocol, unless a stop request came
// first: the service is then reported stopped at once, and false says not to start the child.
bool HandOverInput(UniqueHandle inputWrite);

// The child is gone: a stop line has nobody to read it any more.
void CloseInput();

// Signalled on every stop or shutdown request, so that the service main's wait for the child
// starts counting down at once.
HANDLE StopRequestEvent();

// Runs on the dispatcher thread: reports stop pending first, then sends the stop line.
void WINAPI ServiceControlHandler(DWORD control);

// The form the dispatcher calls (registered with RegisterServiceCtrlHandlerExW, which the
// pre-shutdown control needs): passes the control on to ServiceControlHandler.
DWORD WINAPI ServiceControlHandlerEx(DWORD control, DWORD eventType, LPVOID eventData,
                                     LPVOID context);

// Writes the stop request to the child's standard input and closes it, so that the child reads
// end-of-file after it: the stop line ("0" and a line feed for code 0), then a line
// "stop-timeout N" with the milliseconds the application has before the host ends it. A Java side
// that knows only the stop line stops at it and never reads the second.
void SendShutdown(int code, uint32_t stopTimeoutMillis);

}  // namespace zarvo
