/*
 * Loads the Java VM library at run time, starts one VM in the test process and lends it to the
 * tests. The first use runs start, which leaves either a VM and its environment or a reason in
 * failure, and later uses get that same outcome. The JNI helpers look up a class and method by
 * name, make the call and turn a pending Java exception into a test failure. The fixture connects
 * the VM to the game's bridge before each test and disconnects it afterwards.
 */
#include "JvmHarness.h"

#ifdef BQ_JVM_TESTS

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/JniBridge.h"
#include "platform/FacebookAgent.h"
#include "platform/IAPInventory.h"

namespace bq::test {

namespace {

// Null until start succeeds, and null again after a failed start, so a null here always comes with
// a text in failure once start has run.
JavaVM* vm = nullptr;
// A JNIEnv is valid only on its own thread, so the helpers that use this one must run on the
// thread that first called get.
JNIEnv* mainEnv = nullptr;
std::string failure;

void start() {
    // The handle is not closed: the VM's code runs from this library until the process ends.
    void* library = dlopen(BQ_LIBJVM_PATH, RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        failure = std::string("no Java VM: cannot load " BQ_LIBJVM_PATH ": ") + dlerror();
        return;
    }
    using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    if (!create) {
        failure = "no Java VM: " BQ_LIBJVM_PATH " has no JNI_CreateJavaVM";
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer cannot walk the VM's threads (it crashes on their thread-local storage), so
    // the leak check of this process runs now, before they exist, instead of at exit.
    __lsan_do_leak_check();
#endif
    // The options hold a bare pointer into this string, so it must stay alive until create has
    // returned.
    std::string classPath = "-Djava.class.path=" BQ_JAVA_CLASS_PATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},  // JNI misuse is reported, not tolerated
        {const_cast<char*>("-Xrs"), nullptr},         // leave SIGINT and SIGTERM to the test runner
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
    };
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_8;
    arguments.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    arguments.options = options;
    // With JNI_FALSE an option the VM does not know makes create fail, and the tests are skipped
    // with the status in the reason.
    arguments.ignoreUnrecognized = JNI_FALSE;
    jint status = create(&vm, reinterpret_cast<void**>(&mainEnv), &arguments);
    if (status != JNI_OK) {
        vm = nullptr;
        failure = "no Java VM: JNI_CreateJavaVM failed with " + std::to_string(status);
        return;
    }
    // Stop the VM's own threads before the process takes its libraries down under them.
    std::atexit([] { vm->DestroyJavaVM(); });
    for (const Jvm::NativeMethod& method : Jvm::nativeMethods()) {
        void* function = dlsym(RTLD_DEFAULT, method.symbol);
        jclass clazz = mainEnv->FindClass(method.className);
        // A missing symbol or class skips only this binding; the VM stays usable for the other
        // tests.
        if (function && clazz) {
            JNINativeMethod binding{const_cast<char*>(method.name), const_cast<char*>(method.signature), function};
            mainEnv->RegisterNatives(clazz, &binding, 1);
        }
        mainEnv->ExceptionClear();  // a test of the bindings reports what is missing
        if (clazz) mainEnv->DeleteLocalRef(clazz);
    }
}

// Call this after a JNI call that may throw. ADD_FAILURE does not leave the function, so the
// caller still gets to free its references.
void failOnException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return;
    std::string text = engine::jni::takeException(env);
    ADD_FAILURE() << what << " threw " << text;
}

} // namespace

const std::vector<Jvm::NativeMethod>& Jvm::nativeMethods() {
    static const std::vector<NativeMethod> methods = {
        {"com/googleplay/services/NativeUtils", "nativeQueryIAPItems",
         "([Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;[Z)V",
         "Java_com_googleplay_services_NativeUtils_nativeQueryIAPItems"},
        {"com/googleplay/services/NativeUtils", "nativePurchaseItem", "(Ljava/lang/String;Z)V",
         "Java_com_googleplay_services_NativeUtils_nativePurchaseItem"},
        {"com/tarnwix/bramblequox/BramblequoxActivity", "nativeFBShareDialog", "(Z)V",
         "Java_com_tarnwix_bramblequox_BramblequoxActivity_nativeFBShareDialog"},
    };
    return methods;
}

JavaVM* Jvm::get(std::string* whyNot) {
    static std::once_flag once;
    // A failed start is not tried again: later calls find vm null and hand out the same reason.
    std::call_once(once, start);
    if (!vm && whyNot) *whyNot = failure;
    return vm;
}

JNIEnv* Jvm::env() { return get() ? mainEnv : nullptr; }

// The arguments after signature must match its types one by one, because the compiler cannot check
// them against the string.
void Jvm::callStaticVoid(const char* className, const char* method, const char* signature, ...) {
    JNIEnv* e = env();
    jclass clazz = e->FindClass(className);
    if (!clazz) return failOnException(e, className);
    jmethodID id = e->GetStaticMethodID(clazz, method, signature);
    if (id) {
        va_list list;
        va_start(list, signature);
        e->CallStaticVoidMethodV(clazz, id, list);
        va_end(list);
    }
    // Also covers a failed lookup: with id null the call is skipped and the pending
    // NoSuchMethodError is reported here.
    failOnException(e, method);
    e->DeleteLocalRef(clazz);
}

// Returns -1 when the class or method is missing, which a Java method could return too; the
// recorded test failure tells them apart.
int Jvm::callStaticInt(const char* className, const char* method, const char* signature) {
    JNIEnv* e = env();
    jclass clazz = e->FindClass(className);
    if (!clazz) {
        failOnException(e, className);
        return -1;
    }
    jmethodID id = e->GetStaticMethodID(clazz, method, signature);
    int result = id ? e->CallStaticIntMethod(clazz, id) : -1;
    failOnException(e, method);
    e->DeleteLocalRef(clazz);
    return result;
}

std::vector<std::string> Jvm::drainCalls() {
    JNIEnv* e = env();
    jclass log = e->FindClass("com/tarnwix/bramblequox/test/CallLog");
    if (!log) {
        failOnException(e, "CallLog");
        return {};
    }
    jmethodID drain = e->GetStaticMethodID(log, "drain", "()[Ljava/lang/String;");
    auto array = drain ? static_cast<jobjectArray>(e->CallStaticObjectMethod(log, drain)) : nullptr;
    failOnException(e, "CallLog.drain");
    std::vector<std::string> calls = engine::jni::toStringArray(e, array);
    // Local references are freed by hand because this thread does not return into Java, which is
    // when the VM would drop them.
    if (array) e->DeleteLocalRef(array);
    e->DeleteLocalRef(log);
    return calls;
}

void JvmBridgeTest::SetUp() {
    EngineFixture::SetUp();
    std::string whyNot;
    // GTEST_SKIP returns from SetUp, but TearDown still runs, so it has to cope with a backend
    // that was not installed.
    if (!Jvm::get(&whyNot)) GTEST_SKIP() << whyNot;
    backend = engine::JniJavaBackend::install(Jvm::get());
    engine::JniBridge::resetReports();
    engine::JniBridge::setLogHandler([this](const std::string& message) { reports.push_back(message); });
    IAPInventory::release();
    FacebookAgent::release();
    // Comes last so that calls recorded by the steps above or left by an earlier test do not show
    // up in this one.
    drainCalls();
}

void JvmBridgeTest::TearDown() {
    // The handler captures this fixture, so it has to go before the fixture is destroyed.
    engine::JniBridge::setLogHandler(nullptr);
    engine::JniBridge::setBackend(nullptr);
    backend.reset();
    IAPInventory::release();
    FacebookAgent::release();
    EngineFixture::TearDown();
}

} // namespace bq::test

#endif
