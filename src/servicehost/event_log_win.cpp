#include "servicehost/event_log_win.h"

#include "base/text.h"
#include "diag/failed_call_log_win.h"
#include "diag/log.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {
namespace {

// The event id of the entry. No message file is registered for the source, so Windows shows
// the text as the entry's only insertion string.
constexpr DWORD kChildFailureEvent = 1;

}  // namespace

void ReportErrorEvent(const std::u16string& source, const std::u16string& text) {
  const UniqueEventSource eventSource(::RegisterEventSourceW(nullptr, wstr(source)));
  if (!LogIfFailed(eventSource.valid(), "RegisterEventSource failed (%d)")) return;
  const wchar_t* strings[] = {wstr(text)};
  LogIfFailed(::ReportEventW(eventSource.get(), EVENTLOG_ERROR_TYPE, 0, kChildFailureEvent, nullptr,
                             1, 0, strings, nullptr),
              "ReportEvent failed (%d)");
}

}  // namespace zarvo
