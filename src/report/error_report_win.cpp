#include "report/error_report_win.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "diag/message_compose.h"
#include "paths/temp_dir_win.h"
#include "win/console_win.h"
#include "win/user32_win.h"
#include "win/windows.h"

namespace zarvo {
namespace {

bool g_guiErrorMode = true;

std::u16string longPathOf(const std::u16string& path) {
  std::u16string buffer(kValueCapacity, u'\0');
  const DWORD n = ::GetLongPathNameW(wstr(path), wbuf(buffer), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return path;
  buffer.resize(n);
  return buffer;
}

void writeToConsoleOrStderr(const std::u16string& text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (writeToConsole(out, text)) {
    ::FlushFileBuffers(out);
    return;
  }
  // fputs, not fprintf: the text needs no formatting, and the C library's printf family is
  // large.
  std::fputs(toAnsi(text).c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

bool GuiErrorMode() {
  return g_guiErrorMode;
}
void SetGuiErrorMode(bool on) {
  g_guiErrorMode = on;
}

void ShowErrorText(std::u16string_view text) {
  // The message names the log: the log holds the message, a log line for each of its lines.
  for (std::u16string_view rest = text; !rest.empty();) {
    const size_t end = std::min(rest.find(u'\n'), rest.size());
    if (end > 0) DebugLogError("%s", rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const std::optional<std::u16string> logPath = GetLogFilePath();
  std::optional<std::u16string> longLogPath;
  if (logPath) longLogPath = longPathOf(*logPath);
  const std::u16string display = composeDisplayText(
      text, longLogPath ? std::optional<std::u16string_view>(*longLogPath) : std::nullopt);
  if (g_guiErrorMode) {
    const std::u16string title = GetMessageOrConfig(msg::kErrorTitle);
    const auto messageBox = user32Function<decltype(&::MessageBoxW)>("MessageBoxW");
    // A box that cannot be shown (no desktop, no user32) must not swallow the error: it goes
    // where a console program's errors go.
    if (messageBox && messageBox(nullptr, wstr(display), wstr(title), MB_ICONERROR | MB_OK) != 0) {
      return;
    }
  }
  writeToConsoleOrStderr(display);
}

void TerminateLauncher(int exitCode) {
  RemoveLauncherTempDir();
  ::ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace zarvo
