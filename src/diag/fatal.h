// Error reporting and termination, declared here so that every layer can end the launch with a
// message, and defined by the platform above: report/error_report_win.cpp shows a message box or
// writes to the console and ends the process; core tests link a stand-in that records the text
// and throws, so core code that reports a fatal error stays testable. A configured message (a
// msg:: id) is composed and reported through these by config/error_messages.h.
#pragma once

#include <string_view>

namespace zarvo {

// Shows the text (with the log path added when logging is on) and returns.
void ShowErrorText(std::u16string_view text);

// Removes the launcher's temporary directory (when one was created) and ends the process.
[[noreturn]] void TerminateLauncher(int exitCode);

// Shows the text and ends the process with exit code 1.
[[noreturn]] inline void ReportFatalErrorText(std::u16string_view text) {
  ShowErrorText(text);
  TerminateLauncher(1);
}

}  // namespace zarvo
