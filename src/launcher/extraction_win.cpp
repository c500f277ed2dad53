#include "launcher/extraction_win.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/text.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "config/error_messages.h"
#include "config/field_reader.h"
#include "config/included_files.h"
#include "config/keys.h"
#include "diag/failed_call_log_win.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "jvmlaunch/runtime_classes.h"
#include "launcher/load_configuration_win.h"
#include "paths/stale_temp_dirs_win.h"
#include "paths/temp_dir_win.h"
#include "paths/temp_names.h"
#include "win/private_security_win.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

// Large enough that a big archive is copied in few system calls; the copy is bounded by the
// disk, not by the loop.
constexpr size_t kCopyBufferBytes = 1024 * 1024;

// The sub-directories this extraction created. A directory of an included name that was there
// before (planted by someone else, or a link to another place) is never written into.
class OwnDirectories {
 public:
  // Creates the one directory level of `name` ("lib" of "lib\a.jar") when it has one. A failure
  // is logged; the file's own creation then decides.
  void createFor(const std::string& tempDir, const std::string& name,
                 SECURITY_ATTRIBUTES* security) {
    const std::optional<std::string> directory = firstDirectoryOf(name);
    if (!directory || contains(*directory)) return;
    const std::string path = tempDir + "\\" + *directory;
    DebugLog("creating directory %S", path);
    if (::CreateDirectoryA(path.c_str(), security)) {
      created_.push_back(*directory);
    } else {
      DebugLogError("failed to create directory %S", path);
    }
  }

  // Whether the file of `name` would be written into a directory this extraction made itself
  // (or straight into the temporary directory).
  bool holds(const std::string& name) const {
    const std::optional<std::string> directory = enclosingDirectoryOf(name);
    return !directory || contains(*directory);
  }

 private:
  bool contains(const std::string& directory) const {
    return std::any_of(created_.begin(), created_.end(), [&](const std::string& own) {
      return equalIgnoringAsciiCase(own, directory);
    });
  }

  std::vector<std::string> created_;
};

// Writes all of `bytes`, in as many calls as the system needs.
int writeBytes(HANDLE target, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 30));
    // A write that takes nothing would loop for ever: it counts as failed.
    if (!LogErrorIfFailed(::WriteFile(target, bytes.data() + written, chunk, &n, nullptr) && n > 0,
                          "WriteFile failed %d")) {
      return kCopyWriteFailed;
    }
    written += n;
  }
  return kCopyOk;
}

}  // namespace

int CopyFileData(FileSource& source, HANDLE target, int64_t count, bool unscrambleBytes) {
  std::vector<unsigned char> buffer(
      static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(kCopyBufferBytes))));
  int64_t copied = 0;
  while (copied < count) {
    const auto wanted =
        static_cast<size_t>(std::min<int64_t>(count - copied, static_cast<int64_t>(buffer.size())));
    const size_t got = source.read(buffer.data(), wanted);
    if (got == 0) {
      DebugLogError("ReadFile failed %d %d %I64d", static_cast<int32_t>(wanted), source.lastError(),
                    copied);
      return kCopyReadFailed;
    }
    if (unscrambleBytes) unscramble(buffer.data(), got);
    const int written =
        writeBytes(target, std::string_view(reinterpret_cast<const char*>(buffer.data()), got));
    if (written != kCopyOk) return written;
    copied += static_cast<int64_t>(got);
  }
  return kCopyOk;
}

namespace {

int64_t readLength(FileSource& executable) {
  FieldReader reader(executable);
  const std::optional<int64_t> length = reader.readLong();
  if (!length) ReportFatalErrorText(configErrorText(reader.error()));
  return *length;
}

// A new file only: a file or link of that name was put there by someone else, and writing
// through it would put our bytes wherever it points.
UniqueFile createNewFile(const std::string& target, SECURITY_ATTRIBUTES* security) {
  UniqueFile file(::CreateFileA(target.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!LogErrorIfFailed(file.valid(), "cannot create %S (error %d)", target)) {
    ReportFatalErrorA(msg::kInternalError, "11");
  }
  return file;
}

}  // namespace

int ExtractFile(FileSource& executable, const std::string& target, SECURITY_ATTRIBUTES* security) {
  const int64_t length = readLength(executable);
  DebugLog("extracting %S (size: %I64d)", target, length);
  if (length <= 0) return kCopyOk;
  UniqueFile file = createNewFile(target, security);
  return CopyFileData(executable, file.get(), length, true);
}

namespace {

// Where the included files go, made only when one is written: a run whose only included file is
// the runtime jar kept in memory makes no directory, needs no scan for stale ones, and builds no
// security descriptor either (that loads advapi32.dll, milliseconds at every start).
class ExtractionDirectory {
 public:
  explicit ExtractionDirectory(bool create) : made_(!create) {}

  const std::string& path() {
    if (!made_) {
      RemoveStaleExtractionDirectories();
      CreateLauncherTempDir();
      made_ = true;
    }
    return LauncherTempDir();
  }

  // What is made inside the temporary directory gets its permissions too, explicitly: a system
  // that does not pass them on (Wine) keeps them all the same. Without a descriptor, the
  // directory's own inherited ones apply.
  SECURITY_ATTRIBUTES* security() {
    if (!security_) security_.emplace();
    return security_->attributes();
  }

 private:
  bool made_;
  std::optional<PrivateSecurity> security_;
};

// Keeps the runtime's classes in memory when they can stay there (jvmlaunch/runtime_classes.h);
// otherwise writes the jar to the extraction directory. A copy result.
int keepOrExtractRuntime(FileSource& source, ExtractionDirectory& directory,
                         const std::string& name, bool& kept) {
  const int64_t length = readLength(source);
  kept = false;
  if (length <= 0) return kCopyOk;
  const RuntimeJarFromExecutable jar = ReadRuntimeClasses(source, length);
  switch (jar.outcome) {
    case RuntimeJarRead::Kept:
      kept = true;
      return kCopyOk;
    case RuntimeJarRead::ReadFailed:
      return kCopyReadFailed;
    case RuntimeJarRead::TooLarge: {
      UniqueFile file = createNewFile(directory.path() + "\\" + name, directory.security());
      return CopyFileData(source, file.get(), length, true);
    }
    case RuntimeJarRead::NotInPlace:
      break;
  }
  DebugLog("%S is not a jar of stored classes: extracting it", name);
  UniqueFile file = createNewFile(directory.path() + "\\" + name, directory.security());
  return writeBytes(file.get(), jar.bytes);
}

}  // namespace

int ExtractIncludedFiles(bool createDirectory) {
  std::unique_ptr<OwnExecutable> executable = TakeOwnExecutable();
  DebugLog("extracting files");
  const int32_t count = GetConfigInt(key::kIncludedFileCount);
  DebugLog("Included files: %d", count);
  if (createDirectory) SetLauncherTempDir("");
  if (count <= 0) return kCopyOk;
  const bool runtimeInMemory = RuntimeClassesMayStayInMemory(
      GetConfigInt(key::kModuleMode) != 0, !GetConfigString(key::kModulePath).empty());

  if (!executable) executable = std::make_unique<OwnExecutable>(OpenOwnExecutable());
  FileSource& source = executable->source;
  source.seek(ConfigEndOffset());
  ExtractionDirectory directory(createDirectory);
  int32_t processed = 0;
  OwnDirectories directories;
  for (const std::string& name : splitIncludedNames(DupConfigString(key::kIncludedFileNames))) {
    if (processed >= count) break;
    ++processed;
    // A name that would land outside the temporary directory is treated like a file that
    // cannot be created: nothing is written anywhere.
    if (!isSafeIncludedName(name)) {
      DebugLogError("refusing to extract %S outside the temporary directory", name);
      ReportFatalErrorA(msg::kInternalError, "11");
    }
    if (runtimeInMemory && name == kRuntimeJarName) {
      bool kept = false;
      const int result = keepOrExtractRuntime(source, directory, name, kept);
      if (result != kCopyOk) return result;
      if (!kept) AddExtractedFile(name);
      continue;
    }
    const std::string& tempDir = directory.path();
    const std::string path = tempDir + "\\" + name;
    directories.createFor(tempDir, name, directory.security());
    if (!directories.holds(name)) {
      DebugLogError("refusing to extract %S into a directory the launcher did not create", path);
      ReportFatalErrorA(msg::kInternalError, "11");
    }
    const int result = ExtractFile(source, path, directory.security());
    if (result != kCopyOk) {
      DebugLogError("Failed to extract %S", path);
      return result;
    }
    AddExtractedFile(name);
  }
  SetUnextractedPosition(static_cast<int32_t>(source.position()));
  DebugLog("extracting files done");
  return kCopyOk;
}

}  // namespace zarvo
