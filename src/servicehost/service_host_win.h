// The service host: what runs in the process the Service Control Manager starts. It starts a
// second copy of the executable as its child (which runs the Java application) in a job that
// ends every process of the application with the host, reports the service status, forwards
// stop and shutdown requests to the child as one line on the child's standard input, ends the
// application when it has not stopped by the request's deadline, and reports the service
// stopped when the child has ended. Its parts: host_status_win (the status and the requests),
// child_process_win (the child and its job), child_priority_win (its priority class),
// child_output_win (the drain of its output), service_output_log_win (the service's own output
// log), failure_events_win (the event log entries, whose texts event_texts composes),
// stop_sequence_win (the wait with its deadline).
#pragma once

#include "servicehost/host_status_win.h"
#include "win/windows.h"

namespace zarvo {

// The service entry that the dispatcher runs on a thread of its own; argv[0] is the service
// name, the rest are the start arguments.
void WINAPI ServiceMain(DWORD argc, LPWSTR* argv);

// Waits, at most `timeoutMillis`, for a ServiceMain that has begun to finish. The dispatcher
// returns on the main thread as soon as the service reports stopped, while ServiceMain still
// closes its handles, logs and ends the process itself; without the wait the main thread's exit
// would cut that short.
void WaitForServiceMain(DWORD timeoutMillis);

// For tests: a function that ServiceMain calls after its first status report, right before it
// hands the child's input pipe over and starts the child, so that a test can hold the service
// in the moment before the child exists. None by default.
void SetBeforeChildStartHook(void (*hook)());

// Swallows every console event, so that the default handling never ends the process; the
// service host decides how the application stops. The child registers it too.
BOOL WINAPI ConsoleCtrlHandler(DWORD event);

}  // namespace zarvo
