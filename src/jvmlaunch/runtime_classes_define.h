// Defining the launcher's runtime classes kept in memory (runtime_classes.h) in the JVM just
// created: in the application's class loader, where the class path would have found them, before
// anything looks up the launcher class. Only jni.h: the same code runs against the runtime's
// jvm.dll and against a JVM library loaded natively in tests.
#pragma once

#include <jni.h>

#include <vector>

#include "jvmlaunch/runtime_classes_jar.h"

namespace zarvo {

// Defines `classes` in the system class loader. A class whose superclass or interface comes
// later in the list fails and waits for the next round; a round that defines nothing ends it,
// and what is left shows as a missing launcher class when it is looked up (each one logged).
void DefineRuntimeClasses(JNIEnv* env, const std::vector<StoredClass>& classes);

}  // namespace zarvo
