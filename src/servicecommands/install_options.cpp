/*
 * Turns the configuration into the options /install registers, and compares them with what an
 * entry holds. ReadInstallOptions builds the display name and refuses names Windows would reject
 * before reading anything else. It then reads delayed start, the failure policy and the
 * pre-shutdown timeout, and reads the account last, so an unknown account yields only an error
 * text. WantedExtras and ChangedExtras map options onto the ChangeServiceConfig2 settings and list
 * only those that differ, in ExtraSetting order. ProgramsOfCommandLine splits a registered command
 * line into the programs Windows may try.
 */
#include "servicecommands/install_options.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "paths/path_text.h"
#include "service/service_settings.h"

namespace zarvo {
namespace {

// The account's name as CreateService takes it; nothing for LocalSystem (the default), and an
// error for a name the launcher does not know.
InstallOptionsResult readAccount(const std::u16string& serviceName, InstallOptions options) {
  // The raw value is kept for the error text, so it shows the name as configured; only ASCII
  // letters are lowered, so "LOCALSERVICE" and "LocalService" match alike.
  const std::u16string value = GetConfigStringW(key::kServiceAccount);
  std::u16string lower = value;
  lowerAsciiLetters(lower);
  // An empty key and LocalSystem both leave the account unset, and CreateService takes a null
  // account as LocalSystem.
  if (lower.empty() || lower == u"localsystem") return {std::move(options), {}};
  if (lower == u"localservice") {
    options.account = u"NT AUTHORITY\\LocalService";
  } else if (lower == u"networkservice") {
    options.account = u"NT AUTHORITY\\NetworkService";
  } else if (lower == u"virtual") {
    // The service's own virtual account, named after the service.
    options.account = u"NT SERVICE\\" + serviceName;
  } else {
    return {std::nullopt, u"Unknown service account '" + value +
                              u"' (expected LocalSystem, LocalService, NetworkService or "
                              u"virtual).\n"};
  }
  return {std::move(options), {}};
}

std::optional<FailurePolicy> readFailurePolicy() {
  const std::optional<uint32_t> delay = SecondsToMillis(GetConfigInt(key::kServiceRestartDelay));
  // Without a delay there is no policy at all: options.failure stays empty, and WantedExtras then
  // asks for no actions.
  if (!delay) return std::nullopt;
  FailurePolicy policy;
  const int32_t reset = GetConfigInt(key::kServiceFailureResetPeriod);
  // A reset period of zero or less falls back to a day.
  policy.resetPeriodSeconds = reset > 0 ? static_cast<uint32_t>(reset) : kDefaultResetPeriodSeconds;
  // With limit 3 and a 5-second delay the actions are restart, restart, restart, none, so a fourth
  // and every later failure restarts nothing. With a limit of zero or less there is a single
  // restart, which Windows repeats for every failure.
  const int32_t limit = std::min(GetConfigInt(key::kServiceRestartLimit), key::kMaxServiceRestarts);
  const FailureAction restart{kFailureActionRestart, *delay};
  if (limit <= 0) {
    policy.actions = {restart};  // the last entry stands for every later failure
  } else {
    policy.actions.assign(static_cast<size_t>(limit), restart);
    policy.actions.push_back({kFailureActionNone, 0});
  }
  policy.onErrorStop = GetConfigInt(key::kServiceRestartOnErrorStop) != 0;
  return policy;
}

// The display name under which `serviceName` is registered.
std::u16string displayNameFor(const std::u16string& serviceName) {
  const std::u16string configured = GetConfigStringW(key::kServiceDisplayName);
  if (configured.empty()) return serviceName;
  // Configured "My Launcher" under service name "Second" gives "My Launcher (Second)".
  if (equalIgnoringAsciiCase(serviceName, GetConfigStringW(key::kServiceName))) return configured;
  return configured + u" (" + serviceName + u")";
}

// The text to print for names that Windows would refuse; nothing when it takes them.
std::optional<std::u16string> refusedNames(const std::u16string& name,
                                           const std::u16string& displayName) {
  // Lengths are counted in UTF-16 units.
  if (name.empty() || name.size() > kMaxServiceNameChars) {
    return u"The service name must have 1 to 256 characters; '" + name + u"' has " +
           FormatW("%d", static_cast<int32_t>(name.size())) + u".\n";
  }
  if (name.find_first_of(u"/\\") != std::u16string::npos) {
    return u"The service name '" + name + u"' holds a '/' or '\\', which Windows does not allow.\n";
  }
  // Checked after the name in parentheses is added, so that suffix alone can push a display name
  // over the limit.
  if (displayName.size() > kMaxServiceNameChars) {
    return FormatW("The display name '%s' is longer than 256 characters.\n", displayName);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::u16string> ProgramsOfCommandLine(std::u16string_view commandLine) {
  // "\"C:\a b\x.exe\" -k" gives "C:\a b\x.exe"; a quote that is never closed gives the rest of the
  // line.
  if (commandLine.starts_with(u'"')) {
    const size_t close = commandLine.find(u'"', 1);
    return {std::u16string(commandLine.substr(
        1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1))};
  }
  std::vector<std::u16string> programs;
  // "C:\Program Files\x.exe -k" gives "C:\Program", then "C:\Program Files\x.exe", then the whole
  // line. A blank at position 0 adds no empty program.
  for (size_t blank = commandLine.find(u' '); blank != std::u16string_view::npos;
       blank = commandLine.find(u' ', blank + 1)) {
    if (blank > 0) programs.emplace_back(commandLine.substr(0, blank));
  }
  if (!commandLine.empty()) programs.emplace_back(commandLine);
  return programs;
}

ServiceExtras WantedExtras(const InstallOptions& options) {
  ServiceExtras extras;
  extras.delayedAutoStart = options.delayedAutoStart;
  // Without a policy the wanted value is an empty one, so an existing entry's actions are removed
  // and its flag is cleared.
  extras.failure = options.failure.value_or(FailurePolicy{});
  extras.preshutdownMillis = options.preshutdownMillis;
  return extras;
}

std::vector<ExtraSetting> ChangedExtras(const ServiceExtras& current, const ServiceExtras& wanted) {
  std::vector<ExtraSetting> changed;
  if (current.delayedAutoStart != wanted.delayedAutoStart) {
    changed.push_back(ExtraSetting::DelayedAutoStart);
  }
  // Without actions the reset period means nothing.
  const bool sameActions =
      current.failure.actions == wanted.failure.actions &&
      (wanted.failure.actions.empty() ||
       current.failure.resetPeriodSeconds == wanted.failure.resetPeriodSeconds);
  if (!sameActions) changed.push_back(ExtraSetting::FailureActions);
  if (current.failure.onErrorStop != wanted.failure.onErrorStop) {
    changed.push_back(ExtraSetting::FailureActionsFlag);
  }
  // A timeout nobody asks for is never listed, so the entry keeps its own.
  if (wanted.preshutdownMillis && current.preshutdownMillis != wanted.preshutdownMillis) {
    changed.push_back(ExtraSetting::Preshutdown);
  }
  return changed;
}

InstallOptionsResult ReadInstallOptions(const std::u16string& serviceName, bool autoStart) {
  InstallOptions options;
  options.displayName = displayNameFor(serviceName);
  if (std::optional<std::u16string> refused = refusedNames(serviceName, options.displayName)) {
    return {std::nullopt, std::move(*refused)};
  }
  // Delayed start applies only to a service that starts automatically.
  options.delayedAutoStart = autoStart && GetConfigInt(key::kServiceDelayedAutoStart) != 0;
  options.failure = readFailurePolicy();
  options.preshutdownMillis = PreshutdownTimeoutMillis();
  return readAccount(serviceName, std::move(options));
}

}  // namespace zarvo
