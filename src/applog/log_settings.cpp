/*
 * Reads five configuration integers through GetConfigInt and builds a RollPolicy from them; any
 * setting left at zero keeps the struct's default: truncate at start, no size limit, no kept
 * files, no daily roll.
 */
#include "applog/log_settings.h"

#include <algorithm>

#include "config/config_store.h"
#include "config/keys.h"

namespace zarvo {

RollPolicy ConfiguredRollPolicy() {
  RollPolicy policy;
  if (GetConfigInt(key::kLauncherArg5) != 0) {
    policy.atStart = StartMode::Append;
  } else if (GetConfigInt(key::kLogRollAtStart) != 0) {
    policy.atStart = StartMode::Roll;
  }
  const int32_t maxKiB = GetConfigInt(key::kLogMaxKiB);
  // Widening before multiplying keeps the largest int32 KiB value from overflowing.
  policy.maxBytes = maxKiB > 0 ? static_cast<uint64_t>(maxKiB) * 1024 : 0;
  const int32_t keep = GetConfigInt(key::kLogKeep);
  policy.keep = keep > 0 ? std::min(static_cast<uint32_t>(keep), kMaxKeptLogs) : 0;
  policy.daily = GetConfigInt(key::kLogRollDaily) != 0;
  return policy;
}

}  // namespace zarvo
