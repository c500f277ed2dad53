#include "servicecommands/service_commands_win.h"

#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "diag/log.h"
#include "service/status_values.h"
#include "service/stop_wait_win.h"
#include "servicecommands/command_support_win.h"
#include "servicecommands/entry_owner_win.h"
#include "servicecommands/status_text.h"
#include "state/launcher_state.h"
#include "win/system_error_win.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

// QueryServiceConfigA fills this many bytes at most.
constexpr DWORD kConfigBufferBytes = 6000;

// After the stop was sent (or found under way): waits and says how it ended. 0 only when the
// service reached stopped.
int waitForStopAndSay(SC_HANDLE service) {
  if (WaitForServiceStop(service).end == StopWaitEnd::Stopped) {
    Say(u"Service stopped\n");
    if (const std::optional<SERVICE_STATUS> status = QueryStatus(service)) {
      Say(LastExitText(*status));
    }
    return 0;
  }
  Say(u"Error while stopping service\n");
  if (const std::optional<SERVICE_STATUS> status = QueryStatus(service)) {
    Say(u"State now: " + std::u16string(DescribeState(status->dwCurrentState).text));
  }
  return 1;
}

// The second line of a start that failed: the service it tried and the system's words, with a
// hint when that name looks like an option meant for the application.
std::u16string startFailureDetails(DWORD error) {
  const std::u16string& name = ServiceName();
  std::u16string text = FormatW("Service '%s': %s", name, SystemErrorLine(error));
  if (name.starts_with(u"-") || name.starts_with(u"/")) {
    text +=
        u"The first argument after /start names the service; the application's arguments "
        u"follow the name (/start NAME ARG...).\n";
  }
  return text;
}

}  // namespace

int CmdUninstall(bool verbose) {
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) {
    if (verbose) Say("Could not open SCManager.\n");
    return 1;
  }
  UniqueServiceHandle service =
      OpenNamedService(manager, DELETE | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
  if (!service) {
    const DWORD error = ::GetLastError();
    DebugLog("could not open the service for deletion (%d)", error);
    if (verbose) Say(FormatW("Could not delete service.\n%s", SystemErrorLine(error)));
    return 1;
  }
  // Before anything is stopped: another program's service is not ours to remove.
  const std::u16string advice =
      FormatW("Remove it with that program's /uninstall, or with: sc delete \"%s\"", ServiceName());
  if (const std::optional<std::u16string> foreign =
          ForeignEntryText(CheckEntryOwner(service.get()), ServiceName(), u"runs", advice)) {
    Say(*foreign);
    return 1;
  }
  CmdStop(false);
  if (!::DeleteService(service.get())) {
    const DWORD error = ::GetLastError();
    DebugLog("could not delete service (%d)", error);
    if (verbose) Say(FormatW("Could not delete service.\n%s", SystemErrorLine(error)));
    return 1;
  }
  // Windows removes a deleted service once it has stopped and every handle to it is closed: one
  // that did not stop stays, and runs on, until then.
  const std::optional<SERVICE_STATUS> status = QueryStatus(service.get());
  if (status && status->dwCurrentState != SERVICE_STOPPED) {
    Say(
        FormatW("Service '%s' is marked for deletion and still running; Windows removes it once "
                "it has stopped.\n",
                ServiceName()));
    return 1;
  }
  service.reset();
  manager.reset();
  if (verbose) Say(FormatW("Uninstalled service '%s'.\n", ServiceName()));
  return 0;
}

int CmdStop(bool verbose) {
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) {
    if (verbose) Say("Could not open SCManager.\n");
    return 1;
  }
  UniqueServiceHandle service = OpenNamedService(manager, SERVICE_STOP | SERVICE_QUERY_STATUS);
  if (!service) {
    if (verbose) Say(FormatW("Could not stop service.\n%s", SystemErrorLine(::GetLastError())));
    return 1;
  }
  SERVICE_STATUS status{};
  if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    Say(FormatW("Stopping service '%s'.\n", ServiceName()));
    return waitForStopAndSay(service.get());
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_SERVICE_NOT_ACTIVE) {
    Say("Service is already stopped.\n");
    return 0;
  }
  // A stop under way refuses a second one: wait for it like the first.
  const std::optional<SERVICE_STATUS> now = QueryStatus(service.get());
  if (error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL && now &&
      now->dwCurrentState == svc::kStopPending) {
    Say(FormatW("Service '%s' is stopping already.\n", ServiceName()));
    return waitForStopAndSay(service.get());
  }
  DebugLog("ControlService failed (%d)", error);
  if (verbose) Say(FormatW("Could not stop service.\n%s", SystemErrorLine(error)));
  return 1;
}

int CmdStart(const ArgumentList& arguments) {
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) {
    Say("Could not open SCManager.\n");
    return 1;
  }
  UniqueServiceHandle service = OpenNamedService(manager, SERVICE_START | SERVICE_QUERY_STATUS);
  if (!service) {
    const DWORD error = ::GetLastError();
    Say(FormatW("Could not start service. Error code: %d\n", error) + startFailureDetails(error));
    return 1;
  }
  // The first element is the service-name argument; the ones after it go to the service.
  std::vector<const wchar_t*> startArguments;
  for (size_t i = 1; i < arguments.size(); ++i) startArguments.push_back(wstr(arguments[i]));
  if (::StartServiceW(service.get(), static_cast<DWORD>(startArguments.size()),
                      startArguments.empty() ? nullptr : startArguments.data())) {
    service.reset();
    manager.reset();
    Say(FormatW("Starting service '%s'.\n", ServiceName()));
    return 0;
  }
  const DWORD error = ::GetLastError();
  if (error != ERROR_SERVICE_ALREADY_RUNNING) {
    Say(FormatW("Could not start service. Error code: %d\n", error) + startFailureDetails(error));
    return 1;
  }
  const std::optional<SERVICE_STATUS> status = QueryStatus(service.get());
  if (status && status->dwCurrentState == svc::kStopPending) {
    Say(FormatW("Service '%s' is stopping; start it once it has stopped (/status shows when).\n",
                ServiceName()));
    return 1;
  }
  Say("Service is already running.\n");
  if (startArguments.empty()) return 0;
  // The arguments reach a service only at its start: a script that passed them must not take
  // the running service for one that has them.
  Say(u"The arguments were not passed on: the service keeps those it was started with. /restart "
      u"with the arguments starts it anew with them.\n");
  return 1;
}

int CmdStatus() {
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) {
    Say("Could not open SCManager.\n");
    return 1;
  }
  UniqueServiceHandle service =
      OpenNamedService(manager, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
  const std::optional<SERVICE_STATUS> status =
      service ? QueryStatus(service.get()) : std::optional<SERVICE_STATUS>();
  if (!status) {
    Say(FormatW("Could not get status.\n%s", SystemErrorLine(::GetLastError())));
    return 1;
  }
  const StateReport report = DescribeState(status->dwCurrentState);
  Say(report.text);
  Say(LastExitText(*status));

  // 8-byte elements: the record at the buffer's start holds pointers.
  std::vector<uint64_t> buffer(kConfigBufferBytes / sizeof(uint64_t));
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
  DWORD neededBytes = 0;
  if (!::QueryServiceConfigA(service.get(), config, kConfigBufferBytes, &neededBytes)) {
    const DWORD error = ::GetLastError();
    Say(FormatW("Could not get config (%d, %d).\n", error, neededBytes));
    return 1;
  }
  if (config->dwStartType == SERVICE_AUTO_START) Say(FormatW("%s.\n", u"Auto-start"));
  return report.exitCode;
}

}  // namespace zarvo
