// What the service commands share: the manager and the service named by ServiceName(), their
// output, and the stop with its wait.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The service's status; nothing when it cannot be read.
std::optional<SERVICE_STATUS> QueryStatus(SC_HANDLE service);

// "Last exit: ..." when the status carries an error, else nothing.
std::u16string LastExitText(const SERVICE_STATUS& status);

// Waits while the service is stop pending, as long as its wait hint and check point allow.
bool WaitForStop(SC_HANDLE service);

}  // namespace zarvo
