// Reducing PATH in the process environment when the project asks for it (key 10010), with the
// decision of paths/path_reduction.h (Windows shell).
#pragma once

namespace zarvo {

// Keeps only the PATH entries under the Windows directory when key 10010 is set. PATH stays as
// it is when it is empty, when the Windows directory is unknown or when no entry qualifies.
void ReducePath();

}  // namespace zarvo
