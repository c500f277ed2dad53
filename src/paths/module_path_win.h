// The executable's own path, wide and narrow, and its directory (Windows shell). Each is found
// once and kept; every constructed path is bounded by kValueCapacity.
#pragma once

#include <string>

namespace zarvo {

// The executable's path in long form (cached).
const std::u16string& GetModulePath();
// A narrow form of the executable's path that the narrow file functions can open (cached):
// the long form when it converts without loss, else its short form, else what the command
// processor reports as short form, else the narrow module name's short form. Empty when
// nothing worked.
const std::string& GetModulePathA();

// The executable's directory, each form ending in a backslash (cached).
struct ExeDirectory {
  std::string narrow;            // full form of GetModulePathA's directory
  std::u16string narrowWidened;  // `narrow` widened byte by byte
  std::u16string wide;           // GetModulePath's directory
};
const ExeDirectory& GetExeDirectory();

// Forgets the cached module paths and executable directory (tests).
void ResetPathCaches();

}  // namespace zarvo
