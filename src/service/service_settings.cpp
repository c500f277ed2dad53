/*
 * Converts configured seconds to milliseconds, with zero or negative values meaning no timeout.
 */
#include "service/service_settings.h"

#include <algorithm>

#include "config/config_store.h"
#include "config/keys.h"

namespace zarvo {

std::optional<uint32_t> SecondsToMillis(int32_t seconds) {
  if (seconds <= 0) return std::nullopt;
  // Multiplied in 64 bits, so 5,000,000 seconds clamps to UINT32_MAX instead of wrapping.
  return static_cast<uint32_t>(std::min<int64_t>(int64_t{seconds} * 1000, UINT32_MAX));
}

std::optional<uint32_t> PreshutdownTimeoutMillis() {
  return SecondsToMillis(GetConfigInt(key::kServicePreshutdownTimeout));
}

}  // namespace zarvo
