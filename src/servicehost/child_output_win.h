// The child's output in the service host: the thread that drains it, the last bytes it keeps for
// the event log entries on a failure (failure_events_win), and the service's own output log that
// it writes (service_output_log_win).
#pragma once

#include <memory>
#include <string>

#include "applog/rolling_log_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

// What the drain does with the next child's output besides reading it: keeps its last bytes when
// `keepTail`, and writes it to `serviceLog` when there is one.
void KeepOutput(bool keepTail, std::unique_ptr<RollingLog> serviceLog);

// Drains the child's output until the pipe breaks, keeping its last bytes and writing the service
// output log when asked to; owns (and closes) `readEnd`.
DWORD WINAPI OutputConsumer(LPVOID readEnd);

// Starts OutputConsumer on `readEnd`, which it then owns. Without a thread nobody would drain the
// pipe and the child would block once it is full: the read end is closed instead, so that the
// child's writes fail rather than hang. The thread's handle, or null.
UniqueHandle StartOutputConsumer(UniqueHandle readEnd);

// The last bytes kept of the child's output, as text; empty when none are kept.
std::u16string LastOutput();

// The bytes of a child's output as text: UTF-8 when they are UTF-8 throughout (what Java 18 and
// later write), else the ANSI code page.
std::u16string DecodeChildOutput(const std::string& bytes);

}  // namespace zarvo
