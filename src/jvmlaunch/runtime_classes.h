// The launcher's runtime classes from memory. At start-up the runtime jar zpack packed is read
// from the executable instead of being extracted (ReadRuntimeClasses), when the application runs
// from the class path and the jar is one whose classes can be read in place. The JVM gets them
// through DefineClass right after it is created: no file is written, so there is none to plant,
// to protect or to clean up.
//
// The feature in its files: this one decides whether the classes may stay in memory, reads the
// jar from the executable and keeps its classes; runtime_classes_jar.h reads the class files out
// of the jar in place; runtime_classes_define.h defines them in the JVM (jvm_run.cpp calls it).
// The extraction of the included files (launcher/extraction_win.cpp) asks for this first and
// extracts the jar only when the classes cannot stay in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/byte_source.h"
#include "jvmlaunch/runtime_classes_jar.h"

namespace zarvo {

// Whether the runtime may come from memory: not when the application runs from the module
// path, where the runtime must be a module of its own (a named jar on the module path).
bool RuntimeClassesMayStayInMemory(bool moduleMode, bool modulePathConfigured);

// The runtime jar is read into memory up to this size; a larger one is extracted as it comes.
inline constexpr int64_t kLargestRuntimeInMemory = 16 * 1024 * 1024;

// What reading the runtime jar from the executable came to.
enum class RuntimeJarRead {
  Kept,        // its classes stay in memory (RuntimeClasses)
  TooLarge,    // nothing was read: the jar is to be extracted as it comes
  NotInPlace,  // read, but its classes cannot be read in place: the jar is to be written out
  ReadFailed,  // the executable could not be read to the jar's end
};

struct RuntimeJarFromExecutable {
  RuntimeJarRead outcome = RuntimeJarRead::ReadFailed;
  std::string bytes;  // NotInPlace: the jar's bytes, unscrambled, to be written out
};

// Reads the runtime jar of `length` bytes (greater than 0) at the executable's current position,
// unscrambles it and keeps its classes when they can be read in place. TooLarge reads nothing.
RuntimeJarFromExecutable ReadRuntimeClasses(ByteSource& executable, int64_t length);

// Keeps `archive` (the runtime jar's bytes, moved from) when its classes can be read in place;
// false, with `archive` left as it was, when the jar must be extracted instead.
bool KeepRuntimeClasses(std::string& archive);

// The kept classes; empty when none were kept.
const std::vector<StoredClass>& RuntimeClasses();

}  // namespace zarvo
