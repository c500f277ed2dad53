// The log line of a Win32 call that failed, written only on failure: the caller's format with
// the call's last error as its last argument ("CreatePipe error (%d)"). What WIL's
// RETURN_IF_WIN32_BOOL_FALSE family does, without macros: the call stays in the caller's code,
// its last error is captured at once (win/call_result.h), and the outcome goes back to the
// caller, who decides what follows.
//
//   if (!LogIfFailed(::CreatePipe(&read, &write, &inheritable, 0), "CreatePipe error (%d)")) {
//     return std::nullopt;
//   }
#pragma once

#include <string_view>

#include "diag/log.h"
#include "win/call_result.h"

namespace zarvo {

template <class... A>
CallResult LogIfFailed(CallResult call, std::string_view asciiFormat, const A&... args) {
  if (!call) DebugLog(asciiFormat, args..., call.error());
  return call;
}

// The same as an error entry of the log.
template <class... A>
CallResult LogErrorIfFailed(CallResult call, std::string_view asciiFormat, const A&... args) {
  if (!call) DebugLogError(asciiFormat, args..., call.error());
  return call;
}

}  // namespace zarvo
