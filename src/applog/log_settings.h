// The application's log settings as the configuration holds them.
#pragma once

#include "applog/roll_policy.h"

namespace zarvo {

// Key 106 (append) before key 5020 (roll at start); neither: truncate at start. A size or a
// count out of range counts as none.
RollPolicy ConfiguredRollPolicy();

}  // namespace zarvo
