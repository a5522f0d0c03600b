#pragma once
// The JDK's Java VM inside the test process, for the tests of the real JNI bridge.
//
// A process can start one VM and never another, so the VM is started on first use and kept
// until the process ends. Its class path holds the Java classes under tests/java, compiled by
// the build: the platform classes under their real names, recording every call.

#if defined(BQ_WITH_JNI) && defined(BQ_JAVA_CLASS_PATH) && defined(BQ_LIBJVM_PATH)
#define BQ_JVM_TESTS 1

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/JniJava.h"
#include "support/EngineFixture.h"

namespace bq::test {

class Jvm {
public:
    // The process's VM, or null with the reason when it cannot start (no JDK).
    static JavaVM* get(std::string* whyNot = nullptr);
    // The main thread's environment (the thread that started the VM).
    static JNIEnv* env();

    // Raw JNI helpers that do not go through the bridge under test. Each fails the current
    // test on a Java exception.
    static void callStaticVoid(const char* className, const char* method, const char* signature, ...);
    static int callStaticInt(const char* className, const char* method, const char* signature);
    // The calls recorded by CallLog since the last drain, and the log emptied.
    static std::vector<std::string> drainCalls();

    // The game's native methods as the Java classes declare them, and the exported symbol the
    // VM binds each to by name. The VM only searches libraries loaded through System.loadLibrary,
    // so on start the harness finds each symbol by that name in the test executable and
    // registers it, which is the binding a device makes.
    struct NativeMethod {
        const char* className;
        const char* name;
        const char* signature;
        const char* symbol;
    };
    static const std::vector<NativeMethod>& nativeMethods();
};

// EngineFixture plus the VM's backend installed in the bridge, an empty call log and the
// bridge's reports captured. Skips the test when the VM cannot start.
class JvmBridgeTest : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<std::string> drainCalls() { return Jvm::drainCalls(); }

    std::shared_ptr<engine::JniJavaBackend> backend;
    std::vector<std::string> reports;
};

} // namespace bq::test

#endif
