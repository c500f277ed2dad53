// The command that explains the Java search: it runs the search a start runs (with the version
// cache and the library probing), prints what it considered and why, and starts nothing.
#pragma once

namespace zarvo {

// `prepareForTheSearch` is what a start does before its search (the included files extracted,
// the native library directories in place: launcher/start_up_win.h), passed in by the command
// dispatch above, so that the search sees what a start sees. 0 when a runtime would be loaded,
// 1 when none would.
int CmdFindJava(void (*prepareForTheSearch)());

}  // namespace zarvo
