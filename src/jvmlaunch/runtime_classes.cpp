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

bool KeepRuntimeClasses(std::string archive) {
  Kept& k = kept();
  k.archive = std::move(archive);
  std::optional<std::vector<StoredClass>> classes = storedClasses(k.archive);
  if (!classes || classes->empty()) {
    k = Kept{};
    return false;
  }
  k.classes = std::move(*classes);
  return true;
}

const std::vector<StoredClass>& RuntimeClasses() {
  return kept().classes;
}

}  // namespace zarvo
