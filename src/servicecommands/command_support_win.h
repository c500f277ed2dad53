// What the service commands share: the manager and the service named by ServiceName(), their
// output, and the service's status and configuration as they read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

// Fixed texts on standard output.
void Say(std::u16string_view text);
void Say(std::string_view ascii);

// The local machine's manager with its active database.
UniqueServiceHandle OpenManager(DWORD access);
// The service named by ServiceName().
UniqueServiceHandle OpenNamedService(const UniqueServiceHandle& manager, DWORD access);

// QueryServiceConfigW's record, in a buffer of 8-byte elements (it holds pointers into it);
// nothing when it cannot be read, with the last error set.
struct ServiceConfig {
  std::vector<uint64_t> buffer;
  const QUERY_SERVICE_CONFIGW& record() const {
    return *reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data());
  }
};
std::optional<ServiceConfig> QueryConfig(SC_HANDLE service);

// The service's status; nothing when it cannot be read.
std::optional<SERVICE_STATUS> QueryStatus(SC_HANDLE service);

// "Last exit: ..." when the status carries an error, else nothing.
std::u16string LastExitText(const SERVICE_STATUS& status);

}  // namespace zarvo
