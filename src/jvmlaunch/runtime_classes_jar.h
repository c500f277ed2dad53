// The runtime classes from memory (runtime_classes.h): the classes of a jar whose entries are
// stored, not compressed, read in place, for defining them in the JVM from memory
// (runtime_classes_define.h) instead of writing the jar to a file first. zarvo-runtime.jar is
// built that way. Anything else the jar holds (a resource other than the manifest, a
// compressed entry, a damaged directory) makes the reader decline, and the jar is extracted as
// before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

struct StoredClass {
  std::string name;          // "com/zarvo/runtime/WinLauncher", as JNI's DefineClass takes it
  std::string_view content;  // the class file, in the archive's bytes
};

// The classes of `archive` (a ZIP file's bytes, which must outlive the result), or nothing when
// the archive is not one that can be read so: the reasons above, or bytes that are not a ZIP.
std::optional<std::vector<StoredClass>> storedClasses(std::string_view archive);

}  // namespace zarvo
