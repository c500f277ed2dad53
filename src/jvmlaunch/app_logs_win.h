// The application's log files of this run ([log] stderr and stdout), which the launcher opens
// for the runtime's NativeLog and writes as the runtime hands it the bytes: created private,
// never through a link, one writer, rolled by start, size and day (applog/rolling_log_win.h).
#pragma once

#include <jni.h>

namespace zarvo {

// Registers the runtime's log natives and, when the runtime has them, opens the files the
// configuration redirects to (none for "/run"). A stream whose file cannot be used safely stays
// where it is, with a note on standard error that says why. Called with the JVM's environment
// before main.
void SetUpApplicationLogs(JNIEnv* env);

}  // namespace zarvo
