// Real JNI calls. Built where <jni.h> exists: Android, or a desktop build with a JDK.
#if defined(__ANDROID__) || defined(BQ_WITH_JNI)

#include "engine/JniJava.h"

#include <vector>

#include "engine/JniText.h"

namespace engine {

namespace {

// Detaches a thread the backend attached, when the thread ends.
struct AttachedThread {
    // Stays null unless getEnv attached this thread, so threads that were already attached are
    // left alone.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // A native thread must detach before it exits; a thread_local destructor runs at just that
        // point.
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread attachedThread;

jint attach(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
    // Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence
    // the two forms.
    return vm->AttachCurrentThread(env, nullptr);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
#endif
}

// Java classes the conversions use, looked up once per process.
struct JavaClasses {
    // The two classes are kept as global references because later calls, on any thread, pass them
    // to JNI. The other classes are needed only to look up method IDs, which are not references
    // and need no release.
    jclass string = nullptr;
    jclass linkedHashMap = nullptr;
    jmethodID linkedHashMapInit = nullptr;
    jmethodID mapPut = nullptr;
    jmethodID mapEntrySet = nullptr;
    jmethodID setIterator = nullptr;
    jmethodID iteratorHasNext = nullptr;
    jmethodID iteratorNext = nullptr;
    jmethodID entryGetKey = nullptr;
    jmethodID entryGetValue = nullptr;
    jmethodID objectToString = nullptr;
};

// FindClass gives a local reference, valid only on this thread and until the native call returns,
// so it is swapped for a global one. A failed lookup gives null with the exception cleared.
jclass globalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) {
        env->ExceptionClear();
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

const JavaClasses& javaClasses(JNIEnv* env) {
    // C++ runs this initializer once even if threads race to it. The env of the first caller is
    // used only inside the lambda, never stored, since it belongs to that thread.
    static const JavaClasses classes = [env] {
        JavaClasses c;
        c.string = globalClass(env, "java/lang/String");
        c.linkedHashMap = globalClass(env, "java/util/LinkedHashMap");
        jclass map = env->FindClass("java/util/Map");
        jclass set = env->FindClass("java/util/Set");
        jclass iterator = env->FindClass("java/util/Iterator");
        jclass entry = env->FindClass("java/util/Map$Entry");
        jclass object = env->FindClass("java/lang/Object");
        if (c.linkedHashMap) c.linkedHashMapInit = env->GetMethodID(c.linkedHashMap, "<init>", "()V");
        if (map) {
            c.mapPut = env->GetMethodID(map, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
            c.mapEntrySet = env->GetMethodID(map, "entrySet", "()Ljava/util/Set;");
        }
        if (set) c.setIterator = env->GetMethodID(set, "iterator", "()Ljava/util/Iterator;");
        if (iterator) {
            c.iteratorHasNext = env->GetMethodID(iterator, "hasNext", "()Z");
            c.iteratorNext = env->GetMethodID(iterator, "next", "()Ljava/lang/Object;");
        }
        if (entry) {
            c.entryGetKey = env->GetMethodID(entry, "getKey", "()Ljava/lang/Object;");
            c.entryGetValue = env->GetMethodID(entry, "getValue", "()Ljava/lang/Object;");
        }
        if (object) c.objectToString = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
        env->ExceptionClear();
        for (jclass local : {map, set, iterator, entry, object})
            if (local) env->DeleteLocalRef(local);
        return c;
    }();
    return classes;
}

// Any object's text: a string as it is, anything else through toString(); null is empty.
std::string objectText(JNIEnv* env, jobject object) {
    if (!object) return {};
    const JavaClasses& classes = javaClasses(env);
    if (env->IsInstanceOf(object, classes.string)) return jni::toString(env, static_cast<jstring>(object));
    if (!classes.objectToString) return {};
    auto text = static_cast<jstring>(env->CallObjectMethod(object, classes.objectToString));
    // A toString() that throws counts as empty text. The exception has to be cleared, because most
    // JNI calls are not allowed while one is pending.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    std::string result = jni::toString(env, text);
    env->DeleteLocalRef(text);
    return result;
}

// Returns a local reference the caller must delete, or null if the array or an item could not be
// made. Any pending Java exception is left in place for callStatic to turn into its message.
jobject newStringArray(JNIEnv* env, const JniStringArray& items) {
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(items.size()), javaClasses(env).string, nullptr);
    if (!array) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        jstring item = jni::newString(env, items[i]);
        if (!item) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, static_cast<jsize>(i), item);
        // Released on each turn, so a long array does not fill the local reference table. The
        // array itself keeps the string alive.
        env->DeleteLocalRef(item);
    }
    return array;
}

jobject newBooleanArray(JNIEnv* env, const JniBooleanArray& items) {
    jbooleanArray array = env->NewBooleanArray(static_cast<jsize>(items.size()));
    if (!array) return nullptr;
    // SetBooleanArrayRegion copies from a contiguous run of jboolean, so the items are first
    // converted into one.
    std::vector<jboolean> values(items.size());
    for (size_t i = 0; i < items.size(); ++i) values[i] = items[i] ? JNI_TRUE : JNI_FALSE;
    if (!values.empty()) env->SetBooleanArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

// A java.util.LinkedHashMap, so the Java side sees the entries in the map's key order.
jobject newStringMap(JNIEnv* env, const JniStringMap& entries) {
    const JavaClasses& classes = javaClasses(env);
    // Null here comes without a Java exception, so callStatic reports the failed argument without
    // a reason.
    if (!classes.linkedHashMap || !classes.linkedHashMapInit || !classes.mapPut) return nullptr;
    jobject map = env->NewObject(classes.linkedHashMap, classes.linkedHashMapInit);
    if (!map) return nullptr;
    for (const auto& [key, value] : entries) {
        jstring javaKey = jni::newString(env, key);
        // Each step runs only if the one before succeeded, because a failed string can leave an
        // exception pending that would make the next call illegal.
        jstring javaValue = javaKey ? jni::newString(env, value) : nullptr;
        // put returns the value it replaced as a new local reference, which has to be released
        // like the key and value.
        jobject previous = javaValue ? env->CallObjectMethod(map, classes.mapPut, javaKey, javaValue) : nullptr;
        // Worked out before the clean-up because javaValue is compared as a reference; deleting
        // local references is allowed while an exception is pending.
        bool failed = !javaValue || env->ExceptionCheck();
        for (jobject local : {static_cast<jobject>(javaKey), static_cast<jobject>(javaValue), previous})
            if (local) env->DeleteLocalRef(local);
        if (failed) {
            env->DeleteLocalRef(map);
            return nullptr;
        }
    }
    return map;
}

// Walks entrySet() with its iterator and turns keys and values into text through objectText, so
// nulls become empty strings and keys with equal text collapse to the last one. An exception ends
// the walk, and the entries read so far are returned.
JniStringMap readStringMap(JNIEnv* env, jobject map) {
    JniStringMap result;
    const JavaClasses& classes = javaClasses(env);
    if (!map || !classes.mapEntrySet || !classes.setIterator || !classes.iteratorHasNext ||
        !classes.iteratorNext || !classes.entryGetKey || !classes.entryGetValue)
        return result;
    jobject entries = env->CallObjectMethod(map, classes.mapEntrySet);
    jobject iterator = entries && !env->ExceptionCheck() ? env->CallObjectMethod(entries, classes.setIterator) : nullptr;
    while (iterator && !env->ExceptionCheck() && env->CallBooleanMethod(iterator, classes.iteratorHasNext)) {
        if (env->ExceptionCheck()) break;
        jobject entry = env->CallObjectMethod(iterator, classes.iteratorNext);
        if (!entry || env->ExceptionCheck()) break;
        jobject key = env->CallObjectMethod(entry, classes.entryGetKey);
        jobject value = env->ExceptionCheck() ? nullptr : env->CallObjectMethod(entry, classes.entryGetValue);
        if (!env->ExceptionCheck()) result[objectText(env, key)] = objectText(env, value);
        // Up to three references are made per entry; releasing them here keeps their number
        // constant however large the map is.
        for (jobject local : {entry, key, value})
            if (local) env->DeleteLocalRef(local);
    }
    // Clearing here means callStatic sees no exception from the walk and treats the call itself as
    // having succeeded.
    env->ExceptionClear();
    for (jobject local : {entries, iterator})
        if (local) env->DeleteLocalRef(local);
    return result;
}

} // namespace

// --- conversions --------------------------------------------------------------------------------

namespace jni {

std::string toString(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    // The UTF-16 form is used because JNI's own UTF functions speak modified UTF-8, where a
    // character beyond U+FFFF takes six bytes instead of four. The characters need not end in a
    // zero, so the length is fetched separately.
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string result = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars),
                                                         static_cast<size_t>(length)));
    // chars is invalid after this, so the conversion has to be finished first.
    env->ReleaseStringChars(text, chars);
    return result;
}

JniStringArray toStringArray(JNIEnv* env, jobjectArray array) {
    JniStringArray result;
    if (!array) return result;
    jsize length = env->GetArrayLength(array);
    result.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        jobject item = env->GetObjectArrayElement(array, i);
        // A null element becomes an empty string rather than being dropped, so indexes match the
        // Java array: {"a", null} gives {"a", ""}.
        result.push_back(objectText(env, item));
        if (item) env->DeleteLocalRef(item);
    }
    return result;
}

JniBooleanArray toBooleanArray(JNIEnv* env, jbooleanArray array) {
    JniBooleanArray result;
    if (!array) return result;
    jsize length = env->GetArrayLength(array);
    std::vector<jboolean> values(static_cast<size_t>(length));
    if (length > 0) env->GetBooleanArrayRegion(array, 0, length, values.data());
    for (jboolean value : values) result.push_back(value != JNI_FALSE);
    return result;
}

// Converts to UTF-16 for the same reason toString reads it. Returns a local reference owned by the
// caller, or null if the VM could not make the string.
jstring newString(JNIEnv* env, const std::string& text) {
    std::u16string utf16 = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

// Clears the pending exception and returns its text, or an empty string if there was none. An
// exception without text gets a stock phrase, so a non-empty result means that one was pending.
std::string takeException(JNIEnv* env) {
    jthrowable exception = env->ExceptionOccurred();
    if (!exception) return {};
    // Must come before objectText, which calls toString() on the exception and may not do so while
    // it is pending.
    env->ExceptionClear();
    std::string text = objectText(env, exception);
    env->ExceptionClear();
    env->DeleteLocalRef(exception);
    return text.empty() ? "a Java exception" : text;
}

// Returns the JNI version the library needs; returning JNI_ERR makes the load fail on the Java
// side.
jint onLoad(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // The loading thread's context class loader knows the application's classes.
    jobject loader = nullptr;
    jobject self = nullptr;
    jclass thread = env->FindClass("java/lang/Thread");
    // Each lookup depends on the one before, so a failure leaves the rest null and is cleared
    // below.
    jmethodID current = thread ? env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID getLoader = current ? env->GetMethodID(thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    if (getLoader) self = env->CallStaticObjectMethod(thread, current);
    if (self && !env->ExceptionCheck()) loader = env->CallObjectMethod(self, getLoader);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        // Losing the loader is not fatal: the backend is still installed and then finds classes
        // through FindClass alone.
        loader = nullptr;
    }
    // The backend takes its own global reference to the loader, which is why the local one can be
    // deleted right after.
    JniJavaBackend::install(vm, loader);
    for (jobject local : {static_cast<jobject>(thread), self, loader})
        if (local) env->DeleteLocalRef(local);
    return JNI_VERSION_1_6;
}

} // namespace jni

// --- the backend --------------------------------------------------------------------------------

JniJavaBackend::JniJavaBackend(JavaVM* vm, jobject classLoader) : vm_(vm) {
    // If this thread cannot get an env, the backend is still built, but without a class loader to
    // fall back on.
    JNIEnv* env = getEnv();
    if (!env) return;
    javaClasses(env);
    if (classLoader) {
        // The parameter may be a local reference, which would be useless on other threads, so a
        // global one is kept.
        classLoader_ = env->NewGlobalRef(classLoader);
        jclass loaderClass = env->GetObjectClass(classLoader);
        // If the lookup fails, loadClass_ is null and findClass skips the loader step.
        loadClass_ = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        env->ExceptionClear();
        env->DeleteLocalRef(loaderClass);
    }
}

JniJavaBackend::~JniJavaBackend() {
    JNIEnv* env = getEnv();
    if (!env) return;
    // Null entries record classes that were not found and have nothing to release.
    for (auto& [name, clazz] : classes_)
        if (clazz) env->DeleteGlobalRef(clazz);
    if (classLoader_) env->DeleteGlobalRef(classLoader_);
}

// Publishes the new backend to the bridge, so calls made from then on reach it. The bridge and the
// caller share ownership.
std::shared_ptr<JniJavaBackend> JniJavaBackend::install(JavaVM* vm, jobject classLoader) {
    auto backend = std::make_shared<JniJavaBackend>(vm, classLoader);
    JniBridge::setBackend(backend);
    return backend;
}

JNIEnv* JniJavaBackend::getEnv() const {
    JNIEnv* env = nullptr;
    // A JNIEnv is valid only on its own thread, so it is asked for each time and must not be kept
    // in a field.
    jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; any other status gives null.
    if (status != JNI_EDETACHED || attach(vm_, &env) != JNI_OK) return nullptr;
    // Set only after a successful attach here, which is what makes the thread detach itself when
    // it ends.
    attachedThread.vm = vm_;
    return env;
}

// Returns a cached global reference owned by classes_, which callers must not delete, or null with
// a reason in why. It takes no lock itself: resolve calls it with mutex_ held.
jclass JniJavaBackend::findClass(JNIEnv* env, const std::string& className, std::string& why) {
    auto cached = classes_.find(className);
    if (cached != classes_.end()) {
        // Failures are cached as null too, so a missing class is searched for once; the detailed
        // reason is not kept with it.
        if (!cached->second) why = "class not found";
        return cached->second;
    }
    jclass local = env->FindClass(className.c_str());
    if (!local) {
        why = jni::takeException(env);
        // On a thread attached from native code, FindClass searches the system class loader and
        // misses the application's classes, so the stored loader is asked next.
        if (classLoader_ && loadClass_) {
            std::string dotted = className;
            for (char& c : dotted)
                if (c == '/') c = '.';
            jstring name = jni::newString(env, dotted);
            local = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name));
            if (env->ExceptionCheck()) {
                // The loader's reason replaces the one from FindClass. If the loader succeeds, why
                // keeps the earlier text, which is harmless because resolve reads it only for a
                // null class.
                why = jni::takeException(env);
                local = nullptr;
            }
            if (name) env->DeleteLocalRef(name);
        }
    }
    jclass global = nullptr;
    if (local) {
        global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    classes_[className] = global;
    return global;
}

// Looks a method up once and keeps the outcome, found or not, so a method missing at first stays
// missing for this backend. The returned reference is used after the lock is released, so entries
// must not be erased or rewritten.
const JniJavaBackend::Resolved& JniJavaBackend::resolve(JNIEnv* env, const JniMethod& method) {
    // Loading a class or initializing it can run Java code, which may call back into native code
    // on this thread; a recursive mutex lets such a nested call enter resolve.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = methods_.find(method);
    if (found != methods_.end()) return found->second;
    Resolved resolved;
    std::string why;
    resolved.clazz = findClass(env, method.className, why);
    if (!resolved.clazz) {
        resolved.missing = why.empty() ? "class not found" : why;
    } else {
        // Matches the exact signature, return type included, and initializes the class if that has
        // not happened yet.
        resolved.id = env->GetStaticMethodID(resolved.clazz, method.methodName.c_str(), method.signature.c_str());
        if (!resolved.id) {
            resolved.missing = jni::takeException(env);
            if (resolved.missing.empty()) resolved.missing = "no such static method";
        }
    }
    // If a nested call has already stored this method, emplace keeps that entry and returns it.
    return methods_.emplace(method, std::move(resolved)).first->second;
}

bool JniJavaBackend::hasStaticMethod(const JniMethod& method) {
    JNIEnv* env = getEnv();
    // Fills the same cache as a call does, so asking first saves callStatic the lookup.
    return env && resolve(env, method).id != nullptr;
}

// Turns the arguments into jvalues, makes the call and converts the result. It relies on the
// arguments matching signature.parameters in number and type, which JniBridge::callStatic checks
// beforehand; a direct caller must do the same.
JniCallResult JniJavaBackend::callStatic(const JniMethod& method, const JniSignature& signature,
                                         const JniArguments& arguments) {
    using Outcome = JniCallResult::Outcome;
    JNIEnv* env = getEnv();
    if (!env) return {Outcome::FAILED, {}, "this thread cannot reach the Java VM"};
    const Resolved& target = resolve(env, method);
    if (!target.id) return {Outcome::MISSING, {}, target.missing};

    std::vector<jvalue> values(arguments.size());
    std::vector<jobject> locals;
    // Local references are freed by hand because a thread attached from native code has no Java
    // caller to return to, so they would pile up until it detaches.
    auto releaseLocals = [&] {
        for (jobject local : locals) env->DeleteLocalRef(local);
        locals.clear();
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const JniValue& argument = arguments[i];
        jobject object = nullptr;
        bool isObject = true;
        // A jvalue is a union, so each case must write the member that matches the declared type.
        // Primitives are finished here; objects go on to the null check and the release list.
        switch (signature.parameters[i]) {
        case JniType::BOOLEAN: values[i].z = argument.asBool() ? JNI_TRUE : JNI_FALSE; isObject = false; break;
        case JniType::INT: values[i].i = argument.asInt(); isObject = false; break;
        case JniType::LONG: values[i].j = argument.asLong(); isObject = false; break;
        case JniType::FLOAT: values[i].f = argument.asFloat(); isObject = false; break;
        case JniType::DOUBLE: values[i].d = argument.asDouble(); isObject = false; break;
        case JniType::STRING: object = jni::newString(env, argument.asString()); break;
        case JniType::STRING_ARRAY: object = newStringArray(env, argument.asStringArray()); break;
        case JniType::BOOLEAN_ARRAY: object = newBooleanArray(env, argument.asBooleanArray()); break;
        case JniType::STRING_MAP: object = newStringMap(env, argument.asStringMap()); break;
        case JniType::VOID:
        case JniType::UNSUPPORTED: break;
        }
        if (!isObject) continue;
        // The reason is fetched before anything else, which also clears the exception. Arguments
        // are counted from 1 in the message, so i = 1 reads "argument 2".
        if (!object) {
            std::string why = jni::takeException(env);
            releaseLocals();
            return {Outcome::FAILED, {}, "argument " + std::to_string(i + 1) + " could not be made" +
                                             (why.empty() ? "" : ": " + why)};
        }
        values[i].l = object;
        locals.push_back(object);
    }

    JniValue value;
    jclass clazz = target.clazz;
    jmethodID id = target.id;
    const jvalue* args = values.data();
    // Shared by the object results. The conversion copies the data into C++ before the reference
    // is deleted, and is skipped if the method threw, since the result is then meaningless.
    auto object = [&](auto convert) {
        jobject result = env->CallStaticObjectMethodA(clazz, id, args);
        if (!env->ExceptionCheck()) value = convert(result);
        if (result) env->DeleteLocalRef(result);
    };
    switch (signature.result) {
    case JniType::VOID: env->CallStaticVoidMethodA(clazz, id, args); break;
    // The comparison here and the casts below fix the C++ type stored in value, so its getType()
    // equals the declared result, which the bridge checks.
    case JniType::BOOLEAN: value = env->CallStaticBooleanMethodA(clazz, id, args) != JNI_FALSE; break;
    case JniType::INT: value = static_cast<int32_t>(env->CallStaticIntMethodA(clazz, id, args)); break;
    case JniType::LONG: value = static_cast<int64_t>(env->CallStaticLongMethodA(clazz, id, args)); break;
    case JniType::FLOAT: value = static_cast<float>(env->CallStaticFloatMethodA(clazz, id, args)); break;
    case JniType::DOUBLE: value = static_cast<double>(env->CallStaticDoubleMethodA(clazz, id, args)); break;
    case JniType::STRING:
        object([&](jobject o) { return JniValue(jni::toString(env, static_cast<jstring>(o))); });
        break;
    case JniType::STRING_ARRAY:
        object([&](jobject o) { return JniValue(jni::toStringArray(env, static_cast<jobjectArray>(o))); });
        break;
    case JniType::BOOLEAN_ARRAY:
        object([&](jobject o) { return JniValue(jni::toBooleanArray(env, static_cast<jbooleanArray>(o))); });
        break;
    case JniType::STRING_MAP:
        object([&](jobject o) { return JniValue(readStringMap(env, o)); });
        break;
    case JniType::UNSUPPORTED: break;
    }
    // After a throw, a primitive result is meaningless, so this check decides before value is
    // handed back. Taking the exception also leaves the thread clean for its next JNI call.
    if (env->ExceptionCheck()) {
        std::string why = jni::takeException(env);
        releaseLocals();
        return {Outcome::FAILED, {}, why};
    }
    releaseLocals();
    return {Outcome::CALLED, std::move(value), {}};
}

} // namespace engine

#ifdef __ANDROID__
// The VM hands itself to the library when System.loadLibrary loads it.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) { return engine::jni::onLoad(vm); }
#endif

#endif // __ANDROID__ || BQ_WITH_JNI
