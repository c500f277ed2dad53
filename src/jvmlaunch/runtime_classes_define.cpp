/*
 * Puts the in-memory runtime classes into the JVM through JNI. systemClassLoader fetches the
 * loader, and DefineRuntimeClasses defines each class into it over repeated passes, dropping its
 * local references as it goes.
 */
#include "jvmlaunch/runtime_classes_define.h"

#include <utility>

#include "diag/log.h"
#include "jvmlaunch/jni_lookup.h"

namespace zarvo {
namespace {

jobject systemClassLoader(JNIEnv* env) {
  jclass loaderClass = findClass(env, "java/lang/ClassLoader");
  if (loaderClass == nullptr) return nullptr;
  jobject loader = nullptr;
  if (jmethodID get =
          findStaticMethod(env, loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;")) {
    loader = env->CallStaticObjectMethod(loaderClass, get);
    // A null result may leave an exception pending, which must be cleared before the next JNI
    // call.
    if (loader == nullptr) env->ExceptionClear();
  }
  env->DeleteLocalRef(loaderClass);
  return loader;
}

}  // namespace

void DefineRuntimeClasses(JNIEnv* env, const std::vector<StoredClass>& classes) {
  if (classes.empty()) return;
  jobject loader = systemClassLoader(env);
  if (loader == nullptr) {
    DebugLogError("no system class loader to define the runtime's classes in");
    return;
  }
  std::vector<const StoredClass*> waiting;
  for (const StoredClass& c : classes) waiting.push_back(&c);
  while (!waiting.empty()) {
    std::vector<const StoredClass*> later;
    for (const StoredClass* c : waiting) {
      jclass defined = env->DefineClass(c->name.c_str(), loader,
                                        reinterpret_cast<const jbyte*>(c->content.data()),
                                        static_cast<jsize>(c->content.size()));
      if (defined != nullptr) {
        env->DeleteLocalRef(defined);
      } else {
        env->ExceptionClear();
        later.push_back(c);
      }
    }
    // A round that defined nothing would repeat forever; every other round shortens the list, so
    // the loop ends. For B extending A, listed as [B, A], round one defines A and round two
    // defines B.
    if (later.size() == waiting.size()) {
      for (const StoredClass* c : later) DebugLogError("could not define %S", c->name);
      break;
    }
    waiting = std::move(later);
  }
  env->DeleteLocalRef(loader);
  DebugLog("defined the runtime's classes");
}

}  // namespace zarvo
