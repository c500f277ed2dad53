#include "paths/temp_dir_win.h"

#include <ctime>

#include "config/error_messages.h"
#include "config/keys.h"
#include "diag/failed_call_log_win.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "paths/module_path_win.h"
#include "paths/temp_base_win.h"
#include "paths/temp_names.h"
#include "win/private_security_win.h"

namespace zarvo {

namespace {

std::string joinPath(const std::string& directory, const char* name) {
  const bool hasSeparator = !directory.empty() && directory.back() == '\\';
  return directory + (hasSeparator ? "" : "\\") + name;
}

// The owner marker of this process's temporary directory, held open for the life of the
// process: see CreateLauncherTempDir.
UniqueFile& ownerMarker() {
  static UniqueFile marker;
  return marker;
}

// Names taken by others, or planted, only cost another try; a directory where this many fail
// is full or hostile, and the launcher says so rather than search on.
constexpr int kTempFileAttempts = 100;

uint32_t freshNameBits() {
  static uint64_t counter = 0;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  const uint64_t processAndThread =
      (uint64_t{::GetCurrentProcessId()} << 32) | ::GetCurrentThreadId();
  return nameBits(++counter, processAndThread,
                  static_cast<uint64_t>(now.QuadPart) ^ ::GetTickCount64());
}

// Creates a new file under a name of our choosing that did not exist: the file is never one of
// somebody else's, opened or deleted by name. The last error says why when all tries failed.
UniqueFile createPrivateTempFile(PrivateSecurity& security, std::string& name, DWORD share) {
  const std::string& base = GetTempBase<char>();
  for (int attempt = 0; attempt < kTempFileAttempts; ++attempt) {
    const std::string candidate = tempFileName(base, freshNameBits());
    UniqueFile file(::CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, share,
                                  security.attributes(), CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const CallResult created =
        LogIfFailed(file.valid(), "could not create %S (error %d)", candidate);
    if (created) {
      DebugLog("tempFile is %S", candidate);
      name = candidate;
      return file;
    }
    // A name in use (a file, a directory, a file being deleted) is worth another try; a refusal
    // of the directory itself is not.
    const DWORD error = created.error();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      break;
    }
  }
  return UniqueFile();
}

[[noreturn]] void reportNoTempFile(DWORD error) {
  ReportFatalErrorText(FormatW(
      "Could not create a private file in the temporary directory %s (error %d): its names are "
      "taken or it refuses new files. Remove old zvo*.tmp files from it, or point TMP to "
      "another directory.",
      GetTempBase<char>(), static_cast<int32_t>(error)));
}

}  // namespace

UniqueFile CreatePrivateTempFile(std::string& name, bool inheritHandle) {
  PrivateSecurity security(inheritHandle);
  if (security.attributes() == nullptr) {
    DebugLogError("cannot describe a temporary file's permissions (error %d)", security.error());
    return UniqueFile();
  }
  return createPrivateTempFile(security, name, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

void CreateLauncherTempDir() {
  // The directory is made new, never taken over, and only this account, SYSTEM and the
  // Administrators may enter it: a service's temporary base is the machine's shared one, and
  // an archive another user could add here would run first on the class path.
  PrivateSecurity security;
  if (security.attributes() == nullptr) {
    DebugLogError("cannot describe the temporary directory's permissions (error %d)",
                  security.error());
  } else {
    for (int attempt = 0; attempt < 10; ++attempt) {
      // The temporary file the directory is named after is its owner marker: this process
      // holds it open, without letting anyone delete it, until it ends, and it names this
      // executable. A later start of the executable removes the directories whose marker it can
      // take (RemoveStaleExtractionDirectories): their launcher has ended.
      std::string tempFile;
      UniqueFile marker = createPrivateTempFile(security, tempFile, FILE_SHARE_READ);
      if (!marker) reportNoTempFile(::GetLastError());
      const std::u16string& owner = GetModulePath();
      DWORD written = 0;
      ::WriteFile(marker.get(), owner.data(), static_cast<DWORD>(owner.size() * sizeof(char16_t)),
                  &written, nullptr);
      SetLauncherTempDir(launcherTempDirName(tempFile, static_cast<int64_t>(std::time(nullptr))));
      DebugLog("Temp dir3: %S", LauncherTempDir());
      if (LogIfFailed(::CreateDirectoryA(LauncherTempDir().c_str(), security.attributes()),
                      "Could not create dir (%d)")) {
        ownerMarker() = std::move(marker);
        return;
      }
      DeleteOpenFile(marker.get());
    }
  }
  SetLauncherTempDir(std::string());
  ReportFatalErrorA(msg::kInternalError, "7");
}

void DeleteLauncherTempDirMarker() {
  UniqueFile& marker = ownerMarker();
  if (!marker) return;
  DeleteOpenFile(marker.get());
  marker.reset();
}

bool DeleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

void RemoveLauncherTempDir() {
  const std::string tempDir = LauncherTempDir();
  if (tempDir.empty()) return;
  EmptyDirectory(tempDir, true);
  ::RemoveDirectoryA(tempDir.c_str());
  DeleteLauncherTempDirMarker();
  SetLauncherTempDir(std::string());
}

void EmptyDirectory(const std::string& directory, bool recurse) {
  if (directory.empty() || directory.front() == '.') return;
  DebugLog("emptying %S", directory);
  WIN32_FIND_DATAA entry;
  UniqueFind find(::FindFirstFileA(joinPath(directory, "*.*").c_str(), &entry));
  if (!find) return;
  do {
    const std::string_view name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string full = joinPath(directory, entry.cFileName);
    // A link (a junction, a symbolic link) is removed as a link and never entered: whoever
    // planted it would have the service delete the files of the place it points to.
    const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DebugLog("attempting to remove %S (%d)", full, recurse && !link ? 1 : 0);
      if (recurse && !link) EmptyDirectory(full, false);
      ::RemoveDirectoryA(full.c_str());
    } else {
      DebugLog("attempting to delete %S", full);
      ::DeleteFileA(full.c_str());
    }
  } while (::FindNextFileA(find.get(), &entry));
}

}  // namespace zarvo
