#include "variables/configured_environment_win.h"

#include <string>
#include <vector>

#include "config/config_store.h"
#include "config/keys.h"
#include "diag/failed_call_log_win.h"
#include "diag/log.h"
#include "variables/configured_environment.h"
#include "variables/variables_win.h"
#include "win/windows.h"

namespace zarvo {
namespace {

// %NAME% references as Windows expands them; the text unchanged when the expansion fails.
std::u16string expandWindowsReferences(const std::u16string& text) {
  const DWORD needed = ::ExpandEnvironmentStringsW(wstr(text), nullptr, 0);
  if (needed == 0) return text;
  std::u16string expanded(needed, u'\0');
  const DWORD written = ::ExpandEnvironmentStringsW(wstr(text), wbuf(expanded), needed);
  if (written == 0 || written > needed) return text;
  expanded.resize(written - 1);  // the count includes the terminator
  return expanded;
}

}  // namespace

void ApplyConfiguredEnvironment() {
  const std::vector<EnvironmentSetting> settings =
      ParseEnvironmentRecord(DupConfigString(key::kEnvironment));
  if (settings.empty()) return;
  // Every value first, against the inherited environment; then every variable.
  std::vector<EnvironmentSetting> expanded = settings;
  for (EnvironmentSetting& setting : expanded) {
    ExpandVariables(setting.value, false, kEnvironmentValueCapacity);
    setting.value = expandWindowsReferences(setting.value);
  }
  for (const EnvironmentSetting& setting : expanded) {
    // The name only: a value may be a secret, and the log is read by more eyes than the service.
    DebugLog("setting the environment variable %s", setting.name);
    const wchar_t* value = setting.value.empty() ? nullptr : wstr(setting.value);
    // Removing a variable that is not set fails, and is what was asked for.
    LogErrorIfFailed(::SetEnvironmentVariableW(wstr(setting.name), value) || value == nullptr,
                     "could not set the environment variable %s (%d)", setting.name);
  }
}

}  // namespace zarvo
