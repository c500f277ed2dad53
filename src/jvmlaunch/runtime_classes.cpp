#include "jvmlaunch/runtime_classes.h"

#include <optional>
#include <utility>

#include "config/included_files.h"
#include "diag/log.h"

namespace zarvo {
namespace {

struct Kept {
  std::string archive;
  std::vector<StoredClass> classes;  // views into `archive`
};

Kept& kept() {
  static Kept value;
  return value;
}

// The bytes of the included file of `length` at the source's position, unscrambled; nothing
// when they cannot be read to the end.
std::optional<std::string> readIncluded(ByteSource& executable, int64_t length) {
  std::string bytes(static_cast<size_t>(length), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = executable.read(bytes.data() + got, bytes.size() - got);
    if (n == 0) {
      DebugLogError("ReadFile failed %d", executable.lastError());
      return std::nullopt;
    }
    got += n;
  }
  unscramble(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  return bytes;
}

}  // namespace

bool RuntimeClassesMayStayInMemory(bool moduleMode, bool modulePathConfigured) {
  return !moduleMode && !modulePathConfigured;
}

RuntimeJarFromExecutable ReadRuntimeClasses(ByteSource& executable, int64_t length) {
  if (length > kLargestRuntimeInMemory) return {RuntimeJarRead::TooLarge, {}};
  std::optional<std::string> bytes = readIncluded(executable, length);
  if (!bytes) return {RuntimeJarRead::ReadFailed, {}};
  if (!KeepRuntimeClasses(*bytes)) return {RuntimeJarRead::NotInPlace, std::move(*bytes)};
  DebugLog("the runtime's %d classes stay in memory",
           static_cast<int32_t>(RuntimeClasses().size()));
  return {RuntimeJarRead::Kept, {}};
}

bool KeepRuntimeClasses(std::string& archive) {
  const std::optional<std::vector<StoredClass>> readable = storedClasses(archive);
  if (!readable || readable->empty()) return false;
  // Read again once moved: the views must point into the kept bytes.
  Kept& k = kept();
  k.archive = std::move(archive);
  k.classes = *storedClasses(k.archive);
  return true;
}

const std::vector<StoredClass>& RuntimeClasses() {
  return kept().classes;
}

}  // namespace zarvo
