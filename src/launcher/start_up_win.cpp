#include "launcher/start_up_win.h"

#include <cstdlib>

#include "config/config_store.h"
#include "config/error_messages.h"
#include "config/keys.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "instance/single_instance_win.h"
#include "jvmlaunch/launch_win.h"
#include "jvmlaunch/native_library_path_win.h"
#include "jvmsearch/java_exe_check.h"
#include "jvmsearch/runtime_selection_win.h"
#include "launcher/extraction_win.h"
#include "launcher/load_configuration_win.h"
#include "paths/path_reduction_win.h"
#include "paths/path_resolve_win.h"
#include "paths/temp_names.h"
#include "servicehost/service_host_win.h"
#include "state/launcher_state.h"
#include "variables/configured_environment_win.h"
#include "variables/variables_win.h"
#include "win/windows.h"

namespace zarvo {
namespace {

// Exactly the same text only: any other spelling of the same directory is set as before.
bool isCurrentDirectory(const std::u16string& directory) {
  std::u16string current(MAX_PATH + 1, u'\0');
  const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), wbuf(current));
  if (length == 0 || length >= current.size()) return false;
  current.resize(length);
  return current == directory;
}

void ChangeWorkingDirectory() {
  std::u16string directory = GetConfigStringW(key::kWorkingDirectory);
  if (directory.empty()) {
    DebugLog("working directory unchanged");
    return;
  }
  ExpandVariables(directory, true);
  directory = GetFullPath(directory, true, true);
  // A start from that directory is common (a console in the application's folder), and setting
  // it once more would open it once more.
  if (isCurrentDirectory(directory)) {
    DebugLog("working directory is already %s", directory);
    return;
  }
  ::SetCurrentDirectoryW(wstr(directory));
  DebugLog("change working directory to %s", directory);
}

}  // namespace

// The variables must leave the process environment (child processes, the JVM's own lookup
// through the system) and the C runtime's copies: the launcher's own and, when the process
// already has it, the one of the universal C runtime that the JVM library uses. A universal C
// runtime loaded later copies the process environment, which no longer has them.
void RemoveJavaOptionVariables() {
  if (GetConfigInt(key::kIgnoreJavaOptionVariables) == 0) return;
  DebugLog("ignoring java options environment variables");
  using PutEnv = errno_t(__cdecl*)(const char*, const char*);
  const PutEnv universal = moduleFunction<PutEnv>(::GetModuleHandleA("ucrtbase.dll"), "_putenv_s");
  if (universal != nullptr) {
    DebugLog("using _putenv_s in ucrtbase.dll %p %p", reinterpret_cast<const void*>(universal),
             reinterpret_cast<const void*>(&_putenv_s));
  }
  for (const char* name : kJavaOptionVariables) {
    ::SetEnvironmentVariableA(name, nullptr);
    _putenv_s(name, "");
    if (universal != nullptr) universal(name, "");
  }
}

void InitProcess() {
  SetLauncherTempDir("");
  LoadConfiguration();
  const std::string flavour = GetConfigString(key::kFlavour, 2);
  SetLauncherFlavour(flavour.empty() ? '\0' : flavour[0]);
  ReducePath();
  RemoveJavaOptionVariables();
  ChangeWorkingDirectory();
}

void ExtractIncludedFilesOrFail() {
  if (ExtractIncludedFiles(true) != kCopyOk) ReportFatalErrorA(msg::kInternalError, "16");
}

void RegisterChildConsoleHandler() {
  DebugLog("registering ConsoleCtrlHandler");
  // The child shares its parent's console events; the service host decides how the
  // application stops (the stop line), so the child swallows them all.
  ::SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
}

void PrepareForTheSearch() {
  ExtractIncludedFilesOrFail();
  // After the extraction, so that ${ZARVO_TEMPDIR} has its value; before the native library path,
  // which goes in front of a PATH the project sets, and before the search, whose "env" entries
  // may name the project's variables.
  ApplyConfiguredEnvironment();
  SetNativeLibraryPath();
}

void RunApplication(const ArgumentList& arguments, bool childMode) {
  PrepareForTheSearch();
  if (childMode) RegisterChildConsoleHandler();
  CheckSingleInstance();
  // Every failure on the way has been reported where it happened.
  if (!SelectJavaRuntime() || !LaunchJava(arguments)) TerminateLauncher(1);
}

}  // namespace zarvo
