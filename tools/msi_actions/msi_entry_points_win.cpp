// The functions the package's custom actions call. Each is deferred: it reads what it works on
// from CustomActionData (set by the package from its own properties) and writes what it does to
// the installation log.
#include "win/windows.h"

#include <msi.h>
#include <msiquery.h>

#include <string>

#include "installed_version_win.h"

namespace {

using zarvo::msi::InstalledVersion;

std::wstring actionData(MSIHANDLE install) {
  std::wstring value(1, L'\0');
  DWORD size = 0;
  if (::MsiGetPropertyW(install, L"CustomActionData", value.data(), &size) != ERROR_MORE_DATA) {
    return {};
  }
  value.resize(++size);
  if (::MsiGetPropertyW(install, L"CustomActionData", value.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  value.resize(size);
  return value;
}

void logLine(MSIHANDLE install, const std::wstring& text) {
  const MSIHANDLE record = ::MsiCreateRecord(1);
  ::MsiRecordSetStringW(record, 0, (L"zarvo: " + text).c_str());
  ::MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  ::MsiCloseHandle(record);
}

template <class Step>
UINT run(MSIHANDLE install, Step step) {
  InstalledVersion installed;
  if (!zarvo::msi::ParseInstalledVersion(actionData(install), installed)) {
    logLine(install, L"The action's data is incomplete: the package is damaged.");
    return ERROR_INSTALL_FAILURE;
  }
  const bool done =
      step(installed, [install](const std::wstring& line) { logLine(install, line); });
  return done ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

}  // namespace

extern "C" {

__declspec(dllexport) UINT __stdcall SetInstalledVersionAside(MSIHANDLE install) {
  return run(install, zarvo::msi::SetInstalledVersionAside);
}

// A rollback action: its failures are logged, and the rollback goes on.
__declspec(dllexport) UINT __stdcall BringInstalledVersionBack(MSIHANDLE install) {
  run(install, zarvo::msi::BringInstalledVersionBack);
  return ERROR_SUCCESS;
}

__declspec(dllexport) UINT __stdcall EndUpgrade(MSIHANDLE install) {
  return run(install, zarvo::msi::EndUpgrade);
}

__declspec(dllexport) UINT __stdcall EndRemoval(MSIHANDLE install) {
  return run(install, zarvo::msi::EndRemoval);
}

}  // extern "C"
