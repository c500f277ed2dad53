// The launcher's runtime classes kept in memory for the launch: at start-up the runtime jar zpack
// packed is read from the executable instead of being extracted, when the application runs from
// the class path and the jar is one whose classes can be read in place (runtime_classes_jar.h).
// The JVM then gets them through DefineClass (jvm_run.h): no file is written, so there is none to
// plant, to protect or to clean up.
#pragma once

#include <string>
#include <vector>

#include "jvmlaunch/runtime_classes_jar.h"

namespace zarvo {

// Whether the runtime may come from memory: not when the application runs from the module
// path, where the runtime must be a module of its own (a named jar on the module path).
bool RuntimeClassesMayStayInMemory(bool moduleMode, bool modulePathConfigured);

// Keeps `archive` (the runtime jar's bytes, moved from) when its classes can be read in place;
// false, with `archive` left as it was, when the jar must be extracted instead.
bool KeepRuntimeClasses(std::string& archive);

// The kept classes; empty when none were kept.
const std::vector<StoredClass>& RuntimeClasses();

}  // namespace zarvo
