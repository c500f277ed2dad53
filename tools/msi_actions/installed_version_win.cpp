/*
 * Carries out the upgrade steps and the end of a removal for the installed version.
 * SetInstalledVersionAside stops the service, notes whether it ran and copies each existing file
 * the new version will install into installDir's rollback-copy.tmp\files\;
 * BringInstalledVersionBack copies them back, reruns the executable's /install and restarts the
 * service if it ran. EndUpgrade registers and starts the service again as needed and drops the
 * copy; EndRemoval drops it and the installation directory. The aside directory and its marker
 * file are the only state carried from step to step.
 */
#include "installed_version_win.h"

#include "service/stop_wait_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo::msi {

namespace {

// An executable's "/install" changes one service entry.
constexpr DWORD kRegistrationWaitMs = 5 * 60 * 1000;

std::wstring asideDir(const InstalledVersion& installed) {
  // installDir ends in a backslash, so "C:\App\" gives "C:\App\rollback-copy.tmp\".
  return installed.installDir + L"rollback-copy.tmp\\";
}
std::wstring asideFiles(const InstalledVersion& installed) {
  return asideDir(installed) + L"files\\";
}
std::wstring runningMarker(const InstalledVersion& installed) {
  return asideDir(installed) + L"service-was-running";
}

std::wstring errorText(const std::wstring& what, DWORD error) {
  return what + L" (error " + std::to_wstring(error) + L")";
}

bool isPlainFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing path, a directory or a reparse point all count as not a plain file.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Creates the directories of `path` below `root` (which exists); `path` starts with `root`.
bool createParents(const std::wstring& root, const std::wstring& path) {
  // The search starts after root, so only directories below it are made; the last component has no
  // trailing backslash and is left for the copy. Root "X\files\" and path "X\files\lib\a.dll"
  // create "X\files\lib".
  for (size_t slash = path.find(L'\\', root.size()); slash != std::wstring::npos;
       slash = path.find(L'\\', slash + 1)) {
    const std::wstring directory = path.substr(0, slash);
    // A directory that is already there is not a failure.
    if (!::CreateDirectoryW(directory.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return true;
}

// Copies one file over whatever is at `to`, read-only or not.
bool copyOver(const std::wstring& from, const std::wstring& root, const std::wstring& to,
              const Log& log) {
  ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The read-only attribute is cleared first so CopyFileW, told to overwrite, can replace the
  // file.
  if (createParents(root, to) && ::CopyFileW(from.c_str(), to.c_str(), FALSE)) return true;
  log(errorText(L"Could not copy " + from + L" to " + to, ::GetLastError()));
  return false;
}

// Deletes a directory and what it holds. A link inside is removed, never followed.
void removeTree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry{};
  // directory must end in a backslash for the "*" pattern to list its contents.
  UniqueFind find(::FindFirstFileW((directory + L"*").c_str(), &entry));
  while (find) {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") {
      const std::wstring path = directory + name;
      const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      // A linked directory is removed as an entry without descending, so what it points to is left
      // alone.
      if (isDirectory && !isLink) {
        removeTree(path + L"\\");
      } else if (isDirectory) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    }
    if (!::FindNextFileW(find.get(), &entry)) break;
  }
  // The search handle is closed before the directory itself is removed.
  find.reset();
  ::RemoveDirectoryW(directory.c_str());
}

// Every file below `directory`, relative to `base`.
void listFiles(const std::wstring& directory, const std::wstring& base,
               std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW entry{};
  UniqueFind find(::FindFirstFileW((directory + L"*").c_str(), &entry));
  while (find) {
    const std::wstring name = entry.cFileName;
    const std::wstring path = directory + name;
    // Reparse points are skipped, so a link is neither listed nor copied back.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Not ours: the copy holds plain files and directories only.
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != L"." && name != L"..") listFiles(path + L"\\", base, out);
    } else {
      // Drops the base prefix: base "...files\" and path "...files\lib\a.dll" give "lib\a.dll".
      out.push_back(path.substr(base.size()));
    }
    if (!::FindNextFileW(find.get(), &entry)) break;
  }
}

// Waits for the stop by the rules every caller follows (service/stop_wait.h), and says why it
// gave up.
bool waitUntilStopped(SC_HANDLE service, const Log& log) {
  const StopWaitResult wait = WaitForServiceStop(service);
  switch (wait.end) {
    case StopWaitEnd::Stopped:
      return true;
    case StopWaitEnd::NotStopping:
      log(L"The service did not stop: it is in state " + std::to_wstring(wait.last.currentState) +
          L", not stopping.");
      return false;
    case StopWaitEnd::NoProgress:
      log(L"The service did not stop: it reported no progress for " +
          std::to_wstring(wait.allowanceMillis / 1000) + L" s.");
      return false;
    case StopWaitEnd::TooLong:
      // kLongestStopMillis is shown in whole hours; the integer division drops any remainder.
      log(L"The service did not stop: it was still stopping after " +
          std::to_wstring(kLongestStopMillis / (60 * 60 * 1000)) + L" hours.");
      return false;
    case StopWaitEnd::QueryFailed:
      // A failed query falls through to the logging below, which reports the last error.
      break;
  }
  log(errorText(L"Could not query the service", ::GetLastError()));
  return false;
}

// Stops the installed version's service; `wasRunning` says whether there was one to stop.
bool stopService(const std::wstring& name, bool& wasRunning, const Log& log) {
  // Cleared first, so every early return leaves it false unless a running service was found.
  wasRunning = false;
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    log(errorText(L"Could not open the service manager", ::GetLastError()));
    return false;
  }
  UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) {
    // A service that is not registered has nothing to stop and counts as success.
    if (::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return true;
    log(errorText(L"Could not open service '" + name + L"'", ::GetLastError()));
    return false;
  }
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(service.get(), &status)) {
    log(errorText(L"Could not query service '" + name + L"'", ::GetLastError()));
    return false;
  }
  if (status.dwCurrentState == SERVICE_STOPPED) return true;
  wasRunning = true;
  log(L"Stopping service '" + name + L"' of the installed version.");
  // A service that cannot take the stop control now, or is no longer active, is not an error here;
  // the wait below decides the outcome.
  if (!::ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
      ::GetLastError() != ERROR_SERVICE_CANNOT_ACCEPT_CTRL &&
      ::GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
    log(errorText(L"Could not stop service '" + name + L"'", ::GetLastError()));
    return false;
  }
  return waitUntilStopped(service.get(), log);
}

bool serviceExists(const std::wstring& name) {
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service(
      manager ? ::OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS) : nullptr);
  // Only a definite ERROR_SERVICE_DOES_NOT_EXIST reports absence; failing to open the manager or
  // the service for any other reason counts as present, so EndUpgrade runs no /install on an
  // unclear answer.
  return service || ::GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST;
}

bool serviceRuns(const std::wstring& name) {
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service(
      manager ? ::OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS) : nullptr);
  SERVICE_STATUS status{};
  // Any state but stopped, pending ones included, counts as running; any failure counts as not
  // running.
  return service && ::QueryServiceStatus(service.get(), &status) &&
         status.dwCurrentState != SERVICE_STOPPED;
}

bool startService(const std::wstring& name, const Log& log) {
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service(manager ? ::OpenServiceW(manager.get(), name.c_str(), SERVICE_START)
                                      : nullptr);
  if (service && ::StartServiceW(service.get(), 0, nullptr)) {
    log(L"Started service '" + name + L"'.");
    return true;
  }
  log(errorText(L"Could not start service '" + name + L"'", ::GetLastError()));
  return false;
}

// Runs `executable /install`, which registers the service as that version makes it.
bool runInstall(const std::wstring& executable, const Log& log) {
  if (!isPlainFile(executable)) {
    log(L"Cannot register the service: " + executable + L" is missing.");
    return false;
  }
  // The executable is quoted because installDir may hold blanks; CreateProcessW needs the writable
  // buffer data() gives.
  std::wstring commandLine = L"\"" + executable + L"\" /install";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    log(errorText(L"Could not run " + executable, ::GetLastError()));
    return false;
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  DWORD code = 0;
  // After the wait runs out the process is ended, so the installer does not wait on it any longer.
  if (::WaitForSingleObject(process.get(), kRegistrationWaitMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 1);
    log(L"\"" + executable + L" /install\" did not end within 5 minutes and was ended.");
    return false;
  }
  // Only an exit code of 0 counts as a registration.
  if (::GetExitCodeProcess(process.get(), &code) && code == 0) {
    log(L"\"" + executable + L" /install\" registered the service.");
    return true;
  }
  log(L"\"" + executable + L" /install\" ended with exit code " + std::to_wstring(code) + L".");
  return false;
}

void dropCopy(const InstalledVersion& installed, const Log& log) {
  removeTree(asideDir(installed));
  // Whatever removeTree could not delete is reported, not treated as a failure.
  if (::GetFileAttributesW(asideDir(installed).c_str()) != INVALID_FILE_ATTRIBUTES) {
    log(L"Could not remove " + asideDir(installed) + L" entirely.");
  }
}

}  // namespace

bool SetInstalledVersionAside(const InstalledVersion& installed, const Log& log) {
  // A copy left by an upgrade that was cut short belongs to a version no longer asked for.
  removeTree(asideDir(installed));
  if (!::CreateDirectoryW(asideDir(installed).c_str(), nullptr) ||
      !::CreateDirectoryW(asideFiles(installed).c_str(), nullptr)) {
    log(errorText(L"Could not create " + asideDir(installed), ::GetLastError()));
    return false;
  }
  bool wasRunning = false;
  // The service is stopped before any copy because its running executable cannot be replaced.
  if (!stopService(installed.serviceName, wasRunning, log)) return false;
  if (wasRunning) {
    // CREATE_NEW on the fresh directory; the empty file's existence alone records that the service
    // ran.
    UniqueFile marker(::CreateFileW(runningMarker(installed).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!marker) {
      log(errorText(L"Could not note that the service ran", ::GetLastError()));
      return false;
    }
  }
  int copied = 0;
  for (const std::wstring& file : installed.files) {
    const std::wstring from = installed.installDir + file;
    // A file not present yet arrives with the new version and has nothing to keep.
    if (!isPlainFile(from)) continue;  // new in this version
    // The first failed copy ends the step with false, so the upgrade does not go on with a partial
    // copy.
    if (!copyOver(from, asideFiles(installed), asideFiles(installed) + file, log)) return false;
    ++copied;
  }
  log(L"Set aside " + std::to_wstring(copied) + L" files of the installed version in " +
      asideDir(installed) + L".");
  return true;
}

bool BringInstalledVersionBack(const InstalledVersion& installed, const Log& log) {
  // Without the aside directory there is nothing to restore, which counts as success.
  if (::GetFileAttributesW(asideDir(installed).c_str()) == INVALID_FILE_ATTRIBUTES) {
    log(L"Nothing was set aside.");
    return true;
  }
  std::vector<std::wstring> files;
  listFiles(asideFiles(installed), asideFiles(installed), files);
  bool whole = true;
  for (const std::wstring& file : files) {
    // Every file is tried even after a failure; whole records whether all of them came back.
    whole &= copyOver(asideFiles(installed) + file, installed.installDir,
                      installed.installDir + file, log);
  }
  log(L"Brought back " + std::to_wstring(files.size()) + L" files of the installed version.");
  // Registration is attempted whatever came back, and its result does not change the return value.
  runInstall(installed.installDir + installed.executable, log);
  if (isPlainFile(runningMarker(installed))) startService(installed.serviceName, log);
  // A copy that could not be put back in full stays, for an administrator to finish the work.
  if (whole) removeTree(asideDir(installed));
  return whole;
}

bool EndUpgrade(const InstalledVersion& installed, const Log& log) {
  bool done = true;
  // Re-registers only when the service is known to be gone after the earlier version's removal.
  if (!serviceExists(installed.serviceName)) {
    log(L"The removal of the earlier version took service '" + installed.serviceName +
        L"' with it: registering it again.");
    done = runInstall(installed.installDir + installed.executable, log);
  }
  // Starts the service only when the package asks for it and it is not already running.
  if (done && installed.startService && !serviceRuns(installed.serviceName)) {
    done = startService(installed.serviceName, log);
  }
  // The copy goes whether or not registration and start succeeded.
  dropCopy(installed, log);
  return done;
}

bool EndRemoval(const InstalledVersion& installed, const Log& log) {
  dropCopy(installed, log);
  // Windows Installer removed the directory's other contents, and left it for the copy.
  ::RemoveDirectoryW(installed.installDir.c_str());
  return true;
}

}  // namespace zarvo::msi
