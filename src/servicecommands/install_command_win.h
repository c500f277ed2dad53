// "/install": all or nothing. Every check that can be made before a change is made first; an
// existing entry of this product is stopped and changed in place rather than deleted and created
// anew, so that a setting the system refuses is undone setting by setting and the entry is left
// as it was (with what an administrator added to it: its Environment value, its access rights);
// a new entry that cannot be configured is deleted again. What it sets beyond the name and start
// type comes from install_options, the changes to an entry's extras from install_options_win.
#pragma once

#include <cstdint>

namespace zarvo {

// Registers the executable (its quoted path, nothing after it) as an own-process service; an
// existing entry of this product is stopped and changed in place. All or nothing: a failure
// leaves the machine as it was. 0 or 1.
int CmdInstall(uint32_t startType);

}  // namespace zarvo
