#include "servicecommands/install_command_win.h"

#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "paths/module_path_win.h"
#include "servicecommands/command_support_win.h"
#include "servicecommands/dependencies.h"
#include "servicecommands/entry_owner_win.h"
#include "servicecommands/install_options.h"
#include "servicecommands/install_options_win.h"
#include "servicecommands/service_commands_win.h"
#include "state/launcher_state.h"
#include "win/system_error_win.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

// The service that holds `displayName` as its name or display name, when that is another
// service than `name`: Windows wants both unique.
std::optional<std::u16string> displayNameHolder(SC_HANDLE manager, const std::u16string& name,
                                                const std::u16string& displayName) {
  std::u16string holder(kMaxServiceNameChars + 1, u'\0');
  DWORD chars = static_cast<DWORD>(holder.size());
  if (::GetServiceKeyNameW(manager, wstr(displayName), wbuf(holder), &chars)) {
    holder.resize(chars);
  } else if (UniqueServiceHandle(
                 ::OpenServiceW(manager, wstr(displayName), SERVICE_QUERY_STATUS))) {
    holder = displayName;
  } else {
    return std::nullopt;
  }
  if (equalIgnoringAsciiCase(holder, name)) return std::nullopt;
  return holder;
}

// What must hold before anything is stopped or changed: an existing entry of this name is one of
// this product's, and the display name is free. The text to print when not.
std::optional<std::u16string> installBlocker(SC_HANDLE manager, SC_HANDLE existing,
                                             const std::u16string& name,
                                             const std::u16string& displayName) {
  if (existing != nullptr) {
    if (std::optional<std::u16string> foreign = ForeignEntryText(
            CheckEntryOwner(existing), name, u"exists already and runs",
            u"Install under another name (/install NAME), or remove that service first.")) {
      return foreign;
    }
  }
  if (const std::optional<std::u16string> holder = displayNameHolder(manager, name, displayName)) {
    return FormatW(
        "The display name '%s' is taken by service '%s'.\n"
        "Nothing was changed. Configure another display name, or install under "
        "another name.\n",
        displayName, *holder);
  }
  return std::nullopt;
}

// What CreateService and ChangeServiceConfig take from the configuration.
struct Registration {
  std::u16string path;  // quoted, nothing after it
  std::optional<std::u16string> dependencies;
  InstallOptions options;
  ServiceExtras extras;
};

Registration registrationOf(InstallOptions options) {
  Registration r;
  // Quoted, with nothing after it: the service process starts without arguments, which the entry
  // takes as the service role, and a path with blanks stays one token.
  r.path = FormatW("\"%s\"", GetModulePath());
  r.dependencies = ReadDependencies(GetConfigStringW(key::kServiceDependencies));
  r.extras = WantedExtras(options);
  r.options = std::move(options);
  return r;
}

// The description is best effort, as it always was: a system that refuses it still has a
// working service. An entry changed in place loses a description the configuration no longer has.
void describe(SC_HANDLE service, bool existed) {
  const std::u16string text = GetMessageText(msg::kServiceDescription).value_or(u"");
  if ((!text.empty() || existed) && !SetDescription(service, text)) {
    DebugLog("the description was not set");
  }
}

// Applies the settings that differ; on a refusal sets back those already changed, in reverse,
// and returns it.
std::optional<ConfigRefusal> applyExtras(SC_HANDLE service, const ServiceExtras& current,
                                         const ServiceExtras& wanted) {
  const std::vector<ExtraSetting> changed = ChangedExtras(current, wanted);
  for (size_t i = 0; i < changed.size(); ++i) {
    std::optional<ConfigRefusal> refused = ApplyExtra(service, changed[i], wanted);
    if (!refused) continue;
    while (i-- > 0) {
      if (changed[i] == ExtraSetting::Preshutdown && !current.preshutdownMillis) continue;
      if (const std::optional<ConfigRefusal> undo = ApplyExtra(service, changed[i], current)) {
        Say(FormatW("Could not set back %s (error %d).\n", undo->setting, undo->error));
      }
    }
    return refused;
  }
  return std::nullopt;
}

std::u16string refusalText(const ConfigRefusal& refused) {
  return FormatW("Could not configure service: %s (error %d).\n", refused.setting, refused.error);
}

int installNew(SC_HANDLE manager, const std::u16string& name, const Registration& r,
               uint32_t startType) {
  const InstallOptions& options = r.options;
  UniqueServiceHandle service(
      ::CreateServiceW(manager, wstr(name), wstr(options.displayName), SERVICE_ALL_ACCESS,
                       SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_NORMAL, wstr(r.path),
                       nullptr, nullptr, r.dependencies ? wstr(*r.dependencies) : nullptr,
                       options.account ? wstr(*options.account) : nullptr, nullptr));
  if (!service) {
    const DWORD error = ::GetLastError();
    DebugLog("CreateService failed (%d)", error);
    Say(FormatW("Could not create service.\n%s", SystemErrorLine(error)));
    return 1;
  }
  if (const std::optional<ConfigRefusal> refused =
          applyExtras(service.get(), ServiceExtras{}, r.extras)) {
    Say(refusalText(*refused));
    if (!::DeleteService(service.get())) {
      const DWORD error = ::GetLastError();
      Say(
          FormatW("The new service '%s' could not be removed again.\n%sRemove it with: sc delete "
                  "\"%s\"\n",
                  name, SystemErrorLine(error), name));
      return 1;
    }
    Say(FormatW("Nothing was changed: the new service '%s' was removed again.\n", name));
    return 1;
  }
  describe(service.get(), false);
  Say(FormatW("Installed service '%s'.\n", name));
  return 0;
}

// The account as ChangeServiceConfig takes it when it differs from the entry's; null to leave
// the entry's (and its password) alone.
const wchar_t* changedAccount(const std::optional<std::u16string>& wanted,
                              const std::u16string& current, const std::u16string& localSystem) {
  const std::u16string& account = wanted ? *wanted : localSystem;
  return equalIgnoringAsciiCase(account, current) ? nullptr : wstr(account);
}

// The entry's account, as QueryServiceConfig reports it; empty when it cannot be read.
std::u16string currentAccount(SC_HANDLE service) {
  const std::optional<ServiceConfig> config = QueryConfig(service);
  if (!config || config->record().lpServiceStartName == nullptr) return {};
  return std::u16string(u16(config->record().lpServiceStartName));
}

// A service that was running before a failed install runs again: the machine is as it was.
void startAgain(SC_HANDLE service, const std::u16string& name) {
  if (::StartServiceW(service, 0, nullptr)) {
    Say(FormatW("Service '%s' was running before and is started again.\n", name));
  } else {
    Say(FormatW("Service '%s' was running before and could not be started again.\n%s", name,
                SystemErrorLine(::GetLastError())));
  }
}

int changeInPlace(SC_HANDLE service, const std::u16string& name, const Registration& r,
                  uint32_t startType) {
  const std::optional<SERVICE_STATUS> before = QueryStatus(service);
  const bool wasRunning = before && before->dwCurrentState != SERVICE_STOPPED;
  // Its messages are those of a quiet stop ("Service is already stopped." and the like).
  if (CmdStop(false) != 0) {
    Say(FormatW("Service '%s' did not stop, so its registration was not changed.\n", name));
    return 1;
  }
  const ServiceExtras current = ReadExtras(service);
  if (const std::optional<ConfigRefusal> refused = applyExtras(service, current, r.extras)) {
    Say(refusalText(*refused));
    Say(FormatW("Nothing was changed: service '%s' is registered as it was.\n", name));
    if (wasRunning) startAgain(service, name);
    return 1;
  }
  // The last step, and one call: it changes all of this or nothing.
  std::u16string localSystem = u"LocalSystem";
  std::u16string noDependencies(1, u'\0');  // an empty multi-string removes them
  std::u16string noGroup;
  std::u16string noPassword;
  const wchar_t* account = changedAccount(r.options.account, currentAccount(service), localSystem);
  if (!::ChangeServiceConfigW(service, SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_NORMAL,
                              wstr(r.path), wstr(noGroup), nullptr,
                              wstr(r.dependencies ? *r.dependencies : noDependencies), account,
                              account ? wstr(noPassword) : nullptr, wstr(r.options.displayName))) {
    const DWORD error = ::GetLastError();
    DebugLog("ChangeServiceConfig failed (%d)", error);
    applyExtras(service, r.extras, current);
    Say(
        FormatW("Could not change service.\n%sNothing was changed: service '%s' is registered as "
                "it was.\n",
                SystemErrorLine(error), name));
    if (wasRunning) startAgain(service, name);
    return 1;
  }
  describe(service, true);
  Say(FormatW("Installed service '%s'.\n", name));
  return 0;
}

}  // namespace

int CmdInstall(uint32_t startType) {
  // Names Windows would refuse and an unknown account are refused before anything changes.
  InstallOptionsResult read = ReadInstallOptions(ServiceName(), startType == SERVICE_AUTO_START);
  if (!read.options) {
    Say(read.error);
    return 1;
  }
  const std::u16string& name = ServiceName();
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) {
    Say("Could not open SCManager.\n");
    return 1;
  }
  const Registration registration = registrationOf(std::move(*read.options));
  UniqueServiceHandle existing(::OpenServiceW(manager.get(), wstr(name), SERVICE_ALL_ACCESS));
  if (!existing && ::GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) {
    const DWORD error = ::GetLastError();
    Say(FormatW("Could not read the existing service '%s'.\n%sNothing was changed.\n", name,
                SystemErrorLine(error)));
    return 1;
  }
  if (const std::optional<std::u16string> blocker =
          installBlocker(manager.get(), existing.get(), name, registration.options.displayName)) {
    Say(*blocker);
    return 1;
  }
  return existing ? changeInPlace(existing.get(), name, registration, startType)
                  : installNew(manager.get(), name, registration, startType);
}

}  // namespace zarvo
