/*
 * Looks up a message by id through GetMessageOrConfig, composes it with its argument and shows it
 * through ShowErrorText; the fatal variants show it and then call TerminateLauncher(1).
 */
#include "config/error_messages.h"

#include "base/text.h"
#include "config/config_store.h"
#include "diag/fatal.h"
#include "diag/message_compose.h"

namespace zarvo {

void ShowErrorMessage(int32_t id, std::optional<std::u16string_view> arg) {
  ShowErrorText(composeMessage(GetMessageOrConfig(id), arg));
}

void ShowErrorMessageA(int32_t id, std::string_view arg) {
  // The narrow argument is clipped to kValueCapacity bytes before widening.
  const std::u16string wide = widenBytes(arg.substr(0, kValueCapacity));
  ShowErrorMessage(id, std::u16string_view(wide));
}

void ReportFatalError(int32_t id, std::optional<std::u16string_view> arg) {
  ShowErrorMessage(id, arg);
  TerminateLauncher(1);
}

void ReportFatalErrorA(int32_t id, std::string_view arg) {
  ShowErrorMessageA(id, arg);
  TerminateLauncher(1);
}

}  // namespace zarvo
