/*
 * Reads and writes the settings of a service entry that ChangeServiceConfig2 holds.
 * QueryServiceConfig2W and ChangeServiceConfig2W are both looked up at run time in the loaded
 * advapi32.dll. When a function is missing, a read falls back on Windows' defaults and a write
 * becomes a refusal with ERROR_PROC_NOT_FOUND. ReadExtras fills a ServiceExtras from four queries,
 * each falling back on its field's default. ApplyExtra writes one ExtraSetting from a given
 * ServiceExtras, so the install command uses it both to apply the wanted values and to set back
 * the old ones.
 */
#include "servicecommands/install_options_win.h"

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "diag/log.h"

namespace zarvo {
namespace {

decltype(&::QueryServiceConfig2W) queryConfig2Function() {
  return moduleFunction<decltype(&::QueryServiceConfig2W)>(::GetModuleHandleA("advapi32.dll"),
                                                           "QueryServiceConfig2W");
}

// The record of `level` in a buffer of 8-byte elements (records hold pointers into it); nothing
// when the system cannot give it.
std::optional<std::vector<uint64_t>> queryConfig2(SC_HANDLE service, DWORD level) {
  const auto query = queryConfig2Function();
  if (query == nullptr) return std::nullopt;
  // 8 KiB to start with; 8-byte elements keep the record and the pointers inside it aligned.
  std::vector<uint64_t> buffer(1024);
  DWORD neededBytes = 0;
  // At most two tries. On ERROR_INSUFFICIENT_BUFFER the buffer grows to the reported size plus one
  // element (9000 bytes needed gives 1126 elements, 9008 bytes). Any other error, or a second
  // failure, gives nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto sizeBytes = static_cast<DWORD>(buffer.size() * sizeof(uint64_t));
    if (query(service, level, reinterpret_cast<BYTE*>(buffer.data()), sizeBytes, &neededBytes)) {
      return buffer;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    buffer.resize(neededBytes / sizeof(uint64_t) + 1);
  }
  DebugLog("QueryServiceConfig2 level %d failed (%d)", level, ::GetLastError());
  return std::nullopt;
}

template <class Record>
const Record* recordIn(const std::optional<std::vector<uint64_t>>& buffer) {
  // The record sits at the buffer's start and its pointers point further into the same buffer, so
  // it is valid only while that buffer lives; ReadExtras copies out each value before its buffer
  // goes.
  return buffer ? reinterpret_cast<const Record*>(buffer->data()) : nullptr;
}

std::optional<ConfigRefusal> change(SC_HANDLE service, DWORD level, void* record,
                                    std::u16string_view setting) {
  const auto changeConfig2 = ChangeConfig2Function();
  if (changeConfig2 != nullptr && changeConfig2(service, level, record)) return std::nullopt;
  // A missing function is reported like a refusal, so callers handle both alike.
  const DWORD error = changeConfig2 != nullptr ? ::GetLastError() : ERROR_PROC_NOT_FOUND;
  DebugLog("ChangeServiceConfig2 level %d failed (%d)", level, error);
  return ConfigRefusal{std::u16string(setting), error};
}

std::optional<ConfigRefusal> applyFailureActions(SC_HANDLE service, const FailurePolicy& policy) {
  std::vector<SC_ACTION> actions;
  for (const FailureAction& a : policy.actions) {
    actions.push_back({static_cast<SC_ACTION_TYPE>(a.type), a.delayMillis});
  }
  // No actions with an array that is not null removes the actions and their reset period; a
  // null array would leave them as they are.
  SC_ACTION none{};
  SERVICE_FAILURE_ACTIONSW record{};
  record.dwResetPeriod = policy.resetPeriodSeconds;
  record.cActions = static_cast<DWORD>(actions.size());
  record.lpsaActions = actions.empty() ? &none : actions.data();
  return change(service, SERVICE_CONFIG_FAILURE_ACTIONS, &record, u"failure actions");
}

}  // namespace

decltype(&::ChangeServiceConfig2W) ChangeConfig2Function() {
  return moduleFunction<decltype(&::ChangeServiceConfig2W)>(::GetModuleHandleA("advapi32.dll"),
                                                            "ChangeServiceConfig2W");
}

ServiceExtras ReadExtras(SC_HANDLE service) {
  ServiceExtras extras;
  const auto delayed = queryConfig2(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO);
  if (const auto* r = recordIn<SERVICE_DELAYED_AUTO_START_INFO>(delayed)) {
    extras.delayedAutoStart = r->fDelayedAutostart != FALSE;
  }
  const auto failure = queryConfig2(service, SERVICE_CONFIG_FAILURE_ACTIONS);
  if (const auto* r = recordIn<SERVICE_FAILURE_ACTIONSW>(failure)) {
    extras.failure.resetPeriodSeconds = r->dwResetPeriod;
    // A null action array is read as no actions, whatever the count says.
    for (DWORD i = 0; r->lpsaActions != nullptr && i < r->cActions; ++i) {
      extras.failure.actions.push_back(
          {static_cast<uint32_t>(r->lpsaActions[i].Type), r->lpsaActions[i].Delay});
    }
  }
  const auto flag = queryConfig2(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG);
  if (const auto* r = recordIn<SERVICE_FAILURE_ACTIONS_FLAG>(flag)) {
    extras.failure.onErrorStop = r->fFailureActionsOnNonCrashFailures != FALSE;
  }
  const auto preshutdown = queryConfig2(service, SERVICE_CONFIG_PRESHUTDOWN_INFO);
  if (const auto* r = recordIn<SERVICE_PRESHUTDOWN_INFO>(preshutdown)) {
    // An unreadable timeout stays empty here, so any wanted timeout counts as a change.
    extras.preshutdownMillis = r->dwPreshutdownTimeout;
  }
  return extras;
}

std::optional<ConfigRefusal> ApplyExtra(SC_HANDLE service, ExtraSetting setting,
                                        const ServiceExtras& extras) {
  switch (setting) {
    case ExtraSetting::DelayedAutoStart: {
      SERVICE_DELAYED_AUTO_START_INFO delayed{extras.delayedAutoStart ? TRUE : FALSE};
      return change(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed,
                    u"delayed automatic start");
    }
    case ExtraSetting::FailureActions:
      return applyFailureActions(service, extras.failure);
    case ExtraSetting::FailureActionsFlag: {
      SERVICE_FAILURE_ACTIONS_FLAG flag{extras.failure.onErrorStop ? TRUE : FALSE};
      return change(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag,
                    u"failure actions on an error stop");
    }
    case ExtraSetting::Preshutdown: {
      // An empty timeout writes 0; ChangedExtras lists this setting only when a timeout is wanted,
      // and the install command does not set it back when the entry had none.
      SERVICE_PRESHUTDOWN_INFO preshutdown{extras.preshutdownMillis.value_or(0)};
      return change(service, SERVICE_CONFIG_PRESHUTDOWN_INFO, &preshutdown,
                    u"pre-shutdown timeout");
    }
  }
  // Reached only by a value outside the four enumerators; nothing is changed.
  return std::nullopt;
}

bool SetDescription(SC_HANDLE service, const std::u16string& text) {
  // The copy gives the non-const buffer that SERVICE_DESCRIPTIONW takes.
  std::u16string copy = text;
  SERVICE_DESCRIPTIONW description{wbuf(copy)};
  // True exactly when change reports no refusal.
  return !change(service, SERVICE_CONFIG_DESCRIPTION, &description, u"description");
}

}  // namespace zarvo
