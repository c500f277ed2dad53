// How long a process ended with TerminateProcess (or with its job) is waited for. Until it is
// gone it still holds its files open (a captured output, a jar being unpacked) and they cannot
// be deleted; ending is prompt on every system, and the bound is for one that never confirms it.
#pragma once

#include "win/windows.h"

namespace zarvo {

inline constexpr DWORD kTerminatedProcessWaitMillis = 5000;

}  // namespace zarvo
