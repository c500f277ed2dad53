// The native methods of the runtime's NativeLog class, through which the Java side writes the
// application's System.err and System.out into the log files the launcher opened: the launcher
// creates, rolls and guards the files, the runtime only hands it the bytes.
#pragma once

#include <jni.h>

#include <string_view>

namespace zarvo {

// The streams as the runtime numbers them.
inline constexpr int kLogStreamErr = 0;
inline constexpr int kLogStreamOut = 1;

// The launcher's side of the natives: which file a stream goes to, and its bytes.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // The number of the file the stream goes to (the same for both streams when they share one
  // file), or -1 when the launcher leaves the stream where it is.
  virtual int target(int stream) = 0;
  // False when the file did not take the bytes.
  virtual bool write(int stream, std::string_view bytes) = 0;
};

// Registers the natives of com/zarvo/runtime/NativeLog, which hand their calls to `sink` (it must
// live as long as the process). False, with nothing pending, when the runtime has no such class
// (an older runtime, which then opens the files by their paths itself).
bool RegisterLogNatives(JNIEnv* env, LogSink* sink);

}  // namespace zarvo
