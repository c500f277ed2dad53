// Where errors are shown: message boxes until the configuration says otherwise.
#pragma once

namespace zarvo {

// True from process start; LoadConfiguration clears it unless the executable kind (key 107) is
// 1 or 5, and errors then go to the console or the standard error stream.
bool GuiErrorMode();
void SetGuiErrorMode(bool on);

}  // namespace zarvo
