#include "jvmlaunch/runtime_classes.h"

#include <utility>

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

}  // namespace

bool RuntimeClassesMayStayInMemory(bool moduleMode, bool modulePathConfigured) {
  return !moduleMode && !modulePathConfigured;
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
