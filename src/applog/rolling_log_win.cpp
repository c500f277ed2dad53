#include "applog/rolling_log_win.h"

#include <algorithm>

#include "base/text.h"
#include "diag/log.h"
#include "win/call_result.h"
#include "win/exclusive_lock.h"
#include "win/private_security_win.h"
#include "win/system_error_win.h"

namespace zarvo {
namespace {

// Read for the last byte of a file written on after; no other process may write, rename or
// delete the file while this one holds it (readers may read).
constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | READ_CONTROL;
constexpr DWORD kShare = FILE_SHARE_READ;
// A link at the name is opened as the link, so that it can be told apart and refused.
constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
// After a roll that failed, the next try waits for at least this much more output.
constexpr uint64_t kMinRollRetryBytes = 64 * 1024;

uint32_t dateOf(const SYSTEMTIME& t) {
  return static_cast<uint32_t>(t.wYear) * 10000 + t.wMonth * 100u + t.wDay;
}

uint32_t today() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return dateOf(t);
}

// The local date a file was last written; today when it cannot be read.
uint32_t lastWriteDate(HANDLE file) {
  FILETIME written{};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!::GetFileTime(file, nullptr, nullptr, &written) ||
      !::FileTimeToLocalFileTime(&written, &local) || !::FileTimeToSystemTime(&local, &t)) {
    return today();
  }
  return dateOf(t);
}

std::u16string directoryOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool isDriveRoot(const std::u16string& directory) {
  return directory.size() <= 2 || (directory.size() == 3 && directory[1] == u':');
}

// The directory exists and is no link; missing levels are created with the private descriptor.
bool ensureDirectory(const std::u16string& directory, std::u16string& why) {
  if (directory.empty() || isDriveRoot(directory)) return true;
  DWORD attributes = ::GetFileAttributesW(wstr(directory));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!ensureDirectory(directoryOf(directory), why)) return false;
    PrivateSecurity security;
    if (!::CreateDirectoryW(wstr(directory), security.attributes()) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      why = u"its directory " + directory + u" could not be made: " +
            SystemErrorMessage(::GetLastError());
      return false;
    }
    attributes = ::GetFileAttributesW(wstr(directory));
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = u"its directory " + directory + u" is not a directory";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = u"its directory " + directory + u" is a link, which the log is never written through";
    return false;
  }
  return true;
}

// The file at `path` when one exists and may be used; `exists` tells a missing file from one
// that was refused (`why` says why).
UniqueFile openExisting(const std::u16string& path, bool& exists, std::u16string& why) {
  UniqueFile file(
      ::CreateFileW(wstr(path), kAccess, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr));
  exists = true;
  if (!file) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      exists = false;
    } else if (error == ERROR_SHARING_VIOLATION) {
      why = u"it is in use by another process (a copy of the application that runs already)";
    } else {
      why = u"it cannot be opened: " + SystemErrorMessage(error);
    }
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    why = u"it cannot be read: " + SystemErrorMessage(::GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = u"it is a link, which the log is never written through";
  } else if (info.nNumberOfLinks != 1) {
    why = u"it is a hard link to another file, which the log is never written through";
  } else if (!OwnedByTrustedAccount(file.get(), SE_FILE_OBJECT)) {
    why = u"it belongs to another account";
  } else {
    return file;
  }
  return UniqueFile();
}

bool endsWithLineEnd(HANDLE file, uint64_t size) {
  if (size == 0) return true;
  LARGE_INTEGER last{};
  last.QuadPart = -1;
  char c = 0;
  DWORD read = 0;
  return ::SetFilePointerEx(file, last, nullptr, FILE_END) &&
         ::ReadFile(file, &c, 1, &read, nullptr) && read == 1 && c == '\n';
}

}  // namespace

RollingLog::RollingLog(std::u16string path, const RollPolicy& policy)
    : path_(std::move(path)), policy_(policy) {}

std::unique_ptr<RollingLog> RollingLog::Open(const std::u16string& path, const RollPolicy& policy,
                                             std::u16string& why) {
  std::unique_ptr<RollingLog> log(new RollingLog(path, policy));
  if (!log->start(why)) return nullptr;
  return log;
}

bool RollingLog::start(std::u16string& why) {
  if (!ensureDirectory(directoryOf(path_), why)) return false;
  bool exists = false;
  UniqueFile existing = openExisting(path_, exists, why);
  if (!exists) return createNew(why);
  if (!existing) return false;
  switch (policy_.atStart) {
    case StartMode::Roll:
      existing.reset();
      if (roll()) return true;
      // The previous run's file cannot be rolled (a reader holds it): nothing of it is lost when
      // this run writes on after it.
      DebugLog("could not roll %s at the start: writing on after it", path_);
      return reopen(why);
    case StartMode::Append:
      appendTo(std::move(existing));
      return true;
    case StartMode::Truncate:
      break;
  }
  if (!::SetEndOfFile(existing.get())) {
    why = u"it cannot be emptied: " + SystemErrorMessage(::GetLastError());
    return false;
  }
  file_ = std::move(existing);
  size_ = 0;
  atLineStart_ = true;
  day_ = today();
  return true;
}

void RollingLog::appendTo(UniqueFile file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) size.QuadPart = 0;
  size_ = static_cast<uint64_t>(size.QuadPart);
  atLineStart_ = endsWithLineEnd(file.get(), size_);
  day_ = lastWriteDate(file.get());
  const LARGE_INTEGER zero{};
  ::SetFilePointerEx(file.get(), zero, nullptr, FILE_END);
  file_ = std::move(file);
}

bool RollingLog::reopen(std::u16string& why) {
  bool exists = false;
  UniqueFile file = openExisting(path_, exists, why);
  if (!file) {
    if (!exists) why = u"it is gone";
    return false;
  }
  appendTo(std::move(file));
  return true;
}

bool RollingLog::createNew(std::u16string& why) {
  PrivateSecurity security;
  if (security.attributes() == nullptr) {
    why = u"no private descriptor could be made for it: " + SystemErrorMessage(security.error());
    return false;
  }
  file_.reset(::CreateFileW(wstr(path_), kAccess, kShare, security.attributes(), CREATE_NEW, kFlags,
                            nullptr));
  if (!file_) {
    why = u"it cannot be created: " + SystemErrorMessage(::GetLastError());
    return false;
  }
  size_ = 0;
  atLineStart_ = true;
  day_ = today();
  return true;
}

// Closes the current file, renames the rolled ones up a number and begins a new one. False, with
// no file open, when a step failed: the caller opens the current file again.
bool RollingLog::roll() {
  file_.reset();
  for (const RollStep& step : RollSteps(path_, policy_.keep)) {
    const CallResult done =
        step.to.empty() ? ::DeleteFileW(wstr(step.from))
                        : ::MoveFileExW(wstr(step.from), wstr(step.to), MOVEFILE_REPLACE_EXISTING);
    if (done || done.error() == ERROR_FILE_NOT_FOUND) continue;
    DebugLog("could not roll %s to %s (%d)", step.from, step.to, done.error());
    return false;
  }
  std::u16string why;
  if (createNew(why)) return true;
  DebugLogError("the log %s could not be begun anew: %s", path_, why);
  return false;
}

bool RollingLog::writeNow(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 0x10000000));
    if (!::WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
      return false;
    }
    size_ += written;
    atLineStart_ = bytes[written - 1] == '\n';
    bytes.remove_prefix(written);
  }
  return true;
}

bool RollingLog::write(std::string_view bytes) {
  ExclusiveLock guard(lock_);
  while (!bytes.empty()) {
    if (!file_) return false;
    RollPolicy now = policy_;
    if (size_ < nextRollSize_) now.maxBytes = 0;
    const uint32_t date = today();
    const WritePlan plan = PlanWrite(bytes, size_, atLineStart_, date != day_, now);
    if (plan.rollFirst) {
      if (!roll()) {
        // The roll waits; what is written meanwhile goes on after the current file's end.
        std::u16string why;
        if (!reopen(why)) {
          DebugLogError("the log %s cannot be written on: %s", path_, why);
          return false;
        }
        nextRollSize_ = size_ + std::max(policy_.maxBytes / 8, kMinRollRetryBytes);
        day_ = date;
      }
      continue;
    }
    if (!writeNow(bytes.substr(0, plan.bytesNow))) return false;
    bytes.remove_prefix(plan.bytesNow);
  }
  return true;
}

}  // namespace zarvo
