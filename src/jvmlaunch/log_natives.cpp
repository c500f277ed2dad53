/*
 * Binds the two natives of the runtime's NativeLog class to a LogSink the launcher supplies.
 * RegisterLogNatives stores the sink in a file-wide pointer, then registers one native that asks
 * which file a stream goes to and one that hands over a slice of a Java byte array. Both natives
 * read that pointer on each call.
 */
#include "jvmlaunch/log_natives.h"

#include <string>

#include "diag/log.h"
#include "jvmlaunch/jni_lookup.h"

namespace zarvo {
namespace {

constexpr char kNativeLogClass[] = "com/zarvo/runtime/NativeLog";

LogSink* g_sink = nullptr;

jint JNICALL target(JNIEnv*, jclass, jint stream) {
  return g_sink != nullptr ? g_sink->target(stream) : -1;
}

// The bytes are copied out of the array: no pointer into the Java heap outlives the call.
jboolean JNICALL write(JNIEnv* env, jclass, jint stream, jbyteArray bytes, jint offset,
                       jint length) {
  // The bounds check subtracts instead of adding, so offset plus length cannot overflow: for an
  // array of 10, offset 4 with length 6 passes and length 7 fails.
  if (g_sink == nullptr || bytes == nullptr || offset < 0 || length < 0 ||
      offset > env->GetArrayLength(bytes) - length) {
    return JNI_FALSE;
  }
  std::string copy(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(bytes, offset, length, reinterpret_cast<jbyte*>(copy.data()));
  if (env->ExceptionCheck()) return JNI_FALSE;
  return g_sink->write(stream, copy) ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

bool RegisterLogNatives(JNIEnv* env, LogSink* sink) {
  jclass type = findClass(env, kNativeLogClass);
  if (type == nullptr) {
    DebugLog("no %S in the runtime: it opens the log files itself",
             std::string_view(kNativeLogClass));
    return false;
  }
  // Stored before registration, so a native called as soon as it is bound already finds the sink.
  g_sink = sink;
  char targetName[] = "target0";
  char targetSignature[] = "(I)I";
  char writeName[] = "write0";
  char writeSignature[] = "(I[BII)Z";
  const JNINativeMethod methods[] = {
      {targetName, targetSignature, reinterpret_cast<void*>(target)},
      {writeName, writeSignature, reinterpret_cast<void*>(write)},
  };
  const bool registered = env->RegisterNatives(type, methods, 2) == JNI_OK;
  if (!registered) {
    env->ExceptionClear();
    DebugLogError("could not register the natives of %S", std::string_view(kNativeLogClass));
  }
  env->DeleteLocalRef(type);
  return registered;
}

}  // namespace zarvo
