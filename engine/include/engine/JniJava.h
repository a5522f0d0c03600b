#pragma once
// The real JNI backend: static calls into a running Java VM, and the conversions native methods
// need for the arguments Java hands them.
//
// On Android the VM comes from the library's JNI_OnLoad, which installs this backend; the
// JVM-backed tests create a VM in-process and install it themselves. Include only where <jni.h>
// is available (Android, or a desktop build with a JDK: BQ_WITH_JNI).

#include <jni.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/JniBridge.h"

namespace engine {

class JniJavaBackend : public JniBackend {
public:
    // `classLoader` (may be null) finds application classes that FindClass cannot see from a
    // thread attached by native code (Android's system loader knows only the platform's).
    explicit JniJavaBackend(JavaVM* vm, jobject classLoader = nullptr);
    ~JniJavaBackend() override;
    JniJavaBackend(const JniJavaBackend&) = delete;
    JniJavaBackend& operator=(const JniJavaBackend&) = delete;

    // Creates the backend for `vm` and installs it as the bridge's backend.
    static std::shared_ptr<JniJavaBackend> install(JavaVM* vm, jobject classLoader = nullptr);

    JavaVM* getJavaVM() const { return vm_; }
    // The calling thread's environment; a thread unknown to the VM is attached and detached
    // again when it ends. Null when the VM refuses.
    JNIEnv* getEnv() const;

    bool hasStaticMethod(const JniMethod& method) override;
    // Every local reference made for the arguments and the result is deleted before returning;
    // a Java exception is cleared and reported as FAILED.
    JniCallResult callStatic(const JniMethod& method, const JniSignature& signature,
                             const JniArguments& arguments) override;

private:
    struct Resolved {
        jclass clazz = nullptr;  // global reference
        jmethodID id = nullptr;
        std::string missing;     // why it is missing (empty when found)
    };
    const Resolved& resolve(JNIEnv* env, const JniMethod& method);
    jclass findClass(JNIEnv* env, const std::string& className, std::string& why);

    JavaVM* vm_;
    jobject classLoader_ = nullptr;  // global reference
    jmethodID loadClass_ = nullptr;
    std::recursive_mutex mutex_;  // class loading may run Java code that calls back in
    std::map<std::string, jclass> classes_;   // global references; null: not found
    std::map<JniMethod, Resolved> methods_;
};

// Conversions for the arguments of native methods. Null references read as empty.
namespace jni {

std::string toString(JNIEnv* env, jstring text);
JniStringArray toStringArray(JNIEnv* env, jobjectArray array);
JniBooleanArray toBooleanArray(JNIEnv* env, jbooleanArray array);
// A new local reference to a Java string holding `text` (UTF-8); null when out of memory.
jstring newString(JNIEnv* env, const std::string& text);
// The pending Java exception's text ("java.lang.IllegalStateException: reason"), cleared.
std::string takeException(JNIEnv* env);

// What the library's JNI_OnLoad does (exported on Android only): installs the backend for `vm`
// with the loading thread's context class loader, and answers the JNI version the library needs.
jint onLoad(JavaVM* vm);

} // namespace jni

} // namespace engine
