// Looking up a class or a static method through JNI. A lookup that fails leaves an exception
// pending (NoClassDefFoundError, NoSuchMethodError); the launcher reports the failure itself, so
// these clear it before the next JNI call could meet it. Only jni.h.
#pragma once

#include <jni.h>

namespace zarvo {

// The class of `name` ("java/lang/String"), or null with nothing pending.
jclass findClass(JNIEnv* env, const char* name);

// The static method of `type`, or null with nothing pending.
jmethodID findStaticMethod(JNIEnv* env, jclass type, const char* name, const char* signature);

}  // namespace zarvo
