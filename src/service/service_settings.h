// The service's settings from the configuration that the service commands and the service host
// both read. "/install" registers the pre-shutdown timeout with Windows and the host accepts the
// pre-shutdown control only with it: one reading, so that the two always agree.
#pragma once

#include <cstdint>
#include <optional>

namespace zarvo {

// Seconds as milliseconds, clamped to what a 32-bit field holds; nothing for 0 or less.
std::optional<uint32_t> SecondsToMillis(int32_t seconds);

// service.preshutdown_timeout_seconds in milliseconds; nothing when it is not set.
std::optional<uint32_t> PreshutdownTimeoutMillis();

}  // namespace zarvo
