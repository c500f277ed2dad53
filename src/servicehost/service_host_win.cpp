#include "servicehost/service_host_win.h"

#include <atomic>
#include <optional>
#include <string>

#include "base/command_line.h"
#include "base/format.h"
#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "jvmsearch/registry_read_win.h"
#include "paths/stale_temp_dirs_win.h"
#include "service/service_settings.h"
#include "servicehost/child_command_line.h"
#include "servicehost/child_output_win.h"
#include "servicehost/child_priority_win.h"
#include "servicehost/child_process_win.h"
#include "servicehost/event_texts.h"
#include "servicehost/failure_events_win.h"
#include "servicehost/host_status_win.h"
#include "servicehost/process_handles_win.h"
#include "servicehost/service_output_log_win.h"
#include "servicehost/stop_sequence_win.h"
#include "state/launcher_state.h"
#include "win/system_error_win.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

// How long the host lets the output consumer finish after the child has ended. It ends at once
// unless a process the application started still holds the output pipe.
constexpr DWORD kConsumerGraceMillis = 1000;

// Set when ServiceMain returns; see WaitForServiceMain. The event exists once the flag is set.
std::atomic<bool> g_serviceMainBegun{false};
UniqueHandle g_serviceMainDone;
struct SignalOnReturn {
  ~SignalOnReturn() { ::SetEvent(g_serviceMainDone.get()); }
};
void (*g_beforeChildStart)() = nullptr;

// Logs this process's handle count; counting can mean walking the system's handle list, so
// only when the log is on.
void logHandleCount(std::u16string_view when) {
  if (!GetLogFilePath()) return;
  const std::optional<uint32_t> count = ProcessHandleCount();
  DebugLog("handle count at %s %d", when, count ? static_cast<int32_t>(*count) : -1);
}

// What Windows gives a service at system shutdown: WaitToKillServiceTimeout, milliseconds as
// text. The default when it is missing or not a positive number.
uint32_t shutdownAllowanceMillis() {
  const std::optional<std::string> text = readRegistryString(
      HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout", 64);
  const int32_t millis = text ? parseConfigInt(*text) : 0;
  return millis > 0 ? static_cast<uint32_t>(millis) : kDefaultShutdownAllowanceMillis;
}

StopAllowance configuredStopAllowance() {
  StopAllowance allowance;
  allowance.stopMillis = StopTimeoutMillis(GetConfigInt(key::kServiceStopTimeout));
  allowance.shutdownMillis = shutdownAllowanceMillis();
  allowance.preshutdownMillis = PreshutdownTimeoutMillis().value_or(0);
  DebugLog("stop timeout %d ms, at shutdown %d ms", allowance.stopMillis,
           allowance.timeoutFor(svc::kControlShutdown));
  return allowance;
}

// The child could not be started: the service stops with a service-specific error, and
// ServiceMain returns to the dispatcher, which then lets the process end. The configuration may
// ask for an event log entry that says why.
void reportChildNotStarted(const std::u16string& serviceName, std::u16string_view reason) {
  ReportChildNotStarted(serviceName, reason);
  CloseInput();
  UpdateStatus([](HostState& state) {
    state.childNotStarted();
    return true;
  });
}

// The child line; nothing after the child has been reported as not started.
std::optional<std::u16string> childCommandLine(DWORD argc, LPWSTR* argv,
                                               const std::u16string& name) {
  ArgumentList ownCommandLine;
  SplitCommandLine(u16(::GetCommandLineW()), ownCommandLine);
  ArgumentList startArguments;
  for (DWORD i = 1; i < argc; ++i) startArguments.emplace_back(u16(argv[i]));
  const ChildLine childLine = BuildChildCommandLine(ownCommandLine, name, startArguments);
  if (childLine.status == ChildLineStatus::Ok) return childLine.text;
  const std::u16string problem = ChildLineProblem(childLine);
  DebugLog("cannot build the child's command line: %s", problem);
  reportChildNotStarted(name, problem);
  return std::nullopt;
}

// The child started with its pipes, its priority and the consumer of its output; false after
// it has been reported as not started.
bool startChild(const std::u16string& name, const std::u16string& commandLine, Child& child,
                UniqueHandle& consumer) {
  KeepOutput(ReportsFailures(), OpenServiceOutputLog(name));
  ChildPipes pipes;
  if (const DWORD pipeError = CreateChildPipes(pipes); pipeError != ERROR_SUCCESS) {
    reportChildNotStarted(name, PipesNotMadeReason(pipeError));
    return false;
  }
  const DWORD priority = ChildPriorityClass(name);
  if (g_beforeChildStart != nullptr) g_beforeChildStart();
  if (!HandOverInput(std::move(pipes.input.write))) return false;

  if (const DWORD createError = StartChild(commandLine, priority, pipes, child);
      createError != ERROR_SUCCESS) {
    DebugLog("could not start process %s (%d)", commandLine, createError);
    reportChildNotStarted(name,
                          ProcessNotCreatedReason(createError, SystemErrorMessage(createError)));
    return false;
  }
  consumer = StartOutputConsumer(std::move(pipes.output.read));
  UpdateStatus([](HostState& state) { return state.childStarted(); });
  DebugLog("registering ConsoleCtrlHandler");
  ::SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
  return true;
}

// Waits for the child's end, then closes everything of it. Everything is closed before the
// stopped report: once the manager has it, a new start of the service may follow at once, and
// this process should be gone by then.
ChildEnd waitAndCloseChild(Child& child, UniqueHandle& consumer) {
  const ChildEnd end = WaitForChildEnd(child);
  DebugLog("process terminated with exit code %d", end.exitCode);
  // Closing the job ends whatever the application started and left running.
  child = Child{};
  if (consumer) ::WaitForSingleObject(consumer.get(), kConsumerGraceMillis);
  consumer.reset();
  CloseInput();
  // The child's extraction directory: it ended without removing it (the JVM ends the process).
  // Removed here, before the stopped report, so that an uninstall leaves none behind.
  RemoveStaleExtractionDirectories();
  return end;
}

// The child has ended (by itself, after a stop request, or ended by the host at the deadline):
// the last report, and an event log entry where the configuration asks for one.
void reportChildEnd(const std::u16string& name, const ChildEnd& end) {
  if (end.endedAtDeadline) {
    // The entry first: once the manager has the stopped report, it may end this process.
    uint32_t grantedMillis = 0;
    UpdateStatus([&](HostState& state) {
      grantedMillis = state.grantedMillis();
      return false;
    });
    ReportStopTimeout(name, grantedMillis);
    UpdateStatus([](HostState& state) {
      state.childEndedAtDeadline();
      return true;
    });
    DebugLog("service stopped set");
    return;
  }
  bool reported = false;
  if (!UpdateStatus([&](HostState& state) { return reported = state.childEnded(end.exitCode); })) {
    DebugLog("SetServiceStatus 10 failed %d", ::GetLastError());
  }
  if (reported) {
    DebugLog("service stopped set");
  } else {
    // Ended by itself with an error: the manager learns of it from the process's end, the
    // administrator from the event log.
    ReportChildFailure(name, end.exitCode);
  }
}

}  // namespace

void SetBeforeChildStartHook(void (*hook)()) {
  g_beforeChildStart = hook;
}

BOOL WINAPI ConsoleCtrlHandler(DWORD /*event*/) {
  DebugLog("ConsoleCtrlHandler event");
  return TRUE;
}

void WaitForServiceMain(DWORD timeoutMillis) {
  if (g_serviceMainBegun) ::WaitForSingleObject(g_serviceMainDone.get(), timeoutMillis);
}

void WINAPI ServiceMain(DWORD argc, LPWSTR* argv) {
  g_serviceMainDone.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  g_serviceMainBegun = true;
  const SignalOnReturn signalOnReturn;
  DebugLog("service main");
  const std::u16string_view passedName = argc >= 1 ? u16(argv[0]) : std::u16string_view();
  SetServiceName(!passedName.empty() && passedName.size() < kValueCapacity ? passedName
                                                                           : u"unknown");
  const std::u16string& name = ServiceName();
  DebugLog("service name is '%s'", name);
  if (!StartReporting(name, configuredStopAllowance())) return;
  // Counted once the dispatcher has set the service up (it opens handles of its own for that),
  // and again before the end, when everything of the child's is closed: the two agree.
  logHandleCount(u"service start");

  const std::optional<std::u16string> commandLine = childCommandLine(argc, argv, name);
  if (!commandLine) return;
  Child child;
  UniqueHandle consumer;
  if (!startChild(name, *commandLine, child, consumer)) return;
  const ChildEnd end = waitAndCloseChild(child, consumer);
  logHandleCount(u"exit");
  reportChildEnd(name, end);
  DebugLog("exiting");
  // The process ends here rather than in the dispatcher: a child that ended by itself with an
  // error leaves the service reported running, and only the end of the process tells the
  // manager that the service terminated.
  TerminateLauncher(0);
}

}  // namespace zarvo
