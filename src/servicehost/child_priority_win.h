// The priority class the service host gives its child: an administrator's registry value, read
// once before the child starts. Which values count is decided in child_command_line
// (IsPriorityClass).
#pragma once

#include <string>

#include "win/windows.h"

namespace zarvo {

// The child's priority class from the registry value named after the service, or normal. The
// value counts when it is 4 bytes long, whatever its type, and names a priority class.
DWORD ChildPriorityClass(const std::u16string& serviceName);

}  // namespace zarvo
