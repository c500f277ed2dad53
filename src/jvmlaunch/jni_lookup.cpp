/*
 * Each lookup calls the matching JNI function and, when it yields null, calls ExceptionClear
 * before returning null, so callers only test the result.
 */
#include "jvmlaunch/jni_lookup.h"

namespace zarvo {

jclass findClass(JNIEnv* env, const char* name) {
  jclass found = env->FindClass(name);
  if (found == nullptr) env->ExceptionClear();
  return found;
}

jmethodID findStaticMethod(JNIEnv* env, jclass type, const char* name, const char* signature) {
  jmethodID found = env->GetStaticMethodID(type, name, signature);
  if (found == nullptr) env->ExceptionClear();
  return found;
}

}  // namespace zarvo
