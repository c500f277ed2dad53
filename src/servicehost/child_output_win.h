// The child's output in the service host: the thread that drains it, the last bytes kept when the
// configuration asks for an event log entry on a failure, and the entries written from them.
#pragma once

#include <cstdint>
#include <string>

#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

// Whether the configuration asks for event log entries on failures (service.event_log_on_failure).
bool ReportsFailures();

// Starts keeping the last bytes of the child's output, when the configuration asks for entries,
// and, when the configuration sends the application's output to log files, opens the service's
// own output log beside them: "<service name>-service.log" gets what the child writes on its
// standard streams outside the redirected ones (the JVM's own messages, such as that it could not
// reserve its heap; the launcher's errors), rolled like the application's logs.
void KeepOutput(const std::u16string& serviceName);

// Drains the child's output until the pipe breaks, keeping its last bytes and writing the service
// output log when asked to; owns (and closes) `readEnd`.
DWORD WINAPI OutputConsumer(LPVOID readEnd);

// Starts OutputConsumer on `readEnd`, which it then owns. Without a thread nobody would drain the
// pipe and the child would block once it is full: the read end is closed instead, so that the
// child's writes fail rather than hang. The thread's handle, or null.
UniqueHandle StartOutputConsumer(UniqueHandle readEnd);

// The entries, each only when the configuration asks for them: the child ended by itself with
// `exitCode`; the child could not be started, and why; the application did not stop within
// `timeoutMillis` and was ended. Each carries the application's last output, or names the files
// it was redirected to.
void ReportChildFailure(const std::u16string& serviceName, uint32_t exitCode);
void ReportChildNotStarted(const std::u16string& serviceName, std::u16string_view reason);
void ReportStopTimeout(const std::u16string& serviceName, uint32_t timeoutMillis);

}  // namespace zarvo
