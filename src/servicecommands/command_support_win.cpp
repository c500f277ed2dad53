/*
 * Gives the service commands standard output, Service Control Manager handles for the configured
 * service, and readers for its status and configuration. QueryConfig sizes its buffer from the
 * manager's reply. LastExitText builds its line through LastExitLine.
 */
#include "servicecommands/command_support_win.h"

#include "base/text.h"
#include "servicecommands/status_text.h"
#include "state/launcher_state.h"
#include "win/console_win.h"
#include "win/system_error_win.h"

namespace zarvo {
namespace {

// What QueryServiceConfigW gets at first; a record with a long dependency list asks for more.
constexpr size_t kConfigStartBytes = 8192;

}  // namespace

void Say(std::u16string_view text) {
  writeStdout(text);
}

void Say(std::string_view ascii) {
  // Widens each byte to one UTF-16 unit, which keeps only ASCII text intact.
  Say(std::u16string(ascii.begin(), ascii.end()));
}

UniqueServiceHandle OpenManager(DWORD access) {
  return UniqueServiceHandle(::OpenSCManagerA(nullptr, nullptr, access));
}

UniqueServiceHandle OpenNamedService(const UniqueServiceHandle& manager, DWORD access) {
  return UniqueServiceHandle(::OpenServiceW(manager.get(), wstr(ServiceName()), access));
}

std::optional<ServiceConfig> QueryConfig(SC_HANDLE service) {
  // The 8-byte elements keep the record aligned for the pointers it holds; 8192 bytes make 1024
  // elements.
  ServiceConfig config{std::vector<uint64_t>(kConfigStartBytes / sizeof(uint64_t))};
  DWORD neededBytes = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto* record = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config.buffer.data());
    const auto sizeBytes = static_cast<DWORD>(config.buffer.size() * sizeof(uint64_t));
    // On ERROR_INSUFFICIENT_BUFFER the buffer grows to neededBytes plus one element and the call
    // runs once more. A second failure returns nothing, with that call's last error.
    if (::QueryServiceConfigW(service, record, sizeBytes, &neededBytes)) return config;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    config.buffer.resize(neededBytes / sizeof(uint64_t) + 1);
  }
  return std::nullopt;
}

std::optional<SERVICE_STATUS> QueryStatus(SC_HANDLE service) {
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(service, &status)) return std::nullopt;
  return status;
}

std::u16string LastExitText(const SERVICE_STATUS& status) {
  // An empty text when LastExitLine gives nothing.
  return LastExitLine(status.dwWin32ExitCode, status.dwServiceSpecificExitCode,
                      SystemErrorMessage(status.dwWin32ExitCode))
      .value_or(u"");
}

}  // namespace zarvo
