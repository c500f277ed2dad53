// A Win32 call's outcome as it is the moment the call returns: whether it succeeded and, when it
// failed, the thread's last error. Made from the call's result where that is the argument of a
// function (LogIfFailed, diag/failed_call_log_win.h), the last error is read as the very next
// step after the call: a parameter's initialisation is never interleaved with another's, so no
// other argument, and no clean-up, can reset it first.
#pragma once

#include "win/windows.h"

namespace zarvo {

class CallResult {
 public:
  // From a BOOL, or from a test of a returned handle ("thread != nullptr"). Implicit, so that
  // the call itself can be the argument.
  CallResult(bool succeeded)  // NOLINT(google-explicit-constructor)
      : error_(succeeded ? ERROR_SUCCESS : ::GetLastError()), succeeded_(succeeded) {}

  explicit operator bool() const { return succeeded_; }
  // The last error of a failed call; ERROR_SUCCESS after a success.
  DWORD error() const { return error_; }

 private:
  DWORD error_;
  bool succeeded_;
};

}  // namespace zarvo
