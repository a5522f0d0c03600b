#pragma once
// Calls from native code to static methods of the platform's Java classes, found by class path,
// method name and JNI signature.
//
// Every call goes through JniBridge, which checks the arguments against the signature and hands
// the call to the installed backend: real JNI on Android and in the JVM-backed tests
// (JniJavaBackend, engine/JniJava.h), or the desktop host's registry of host implementations
// (JniHostRegistry). Both backends find a method by the same three texts, so a wrong name or
// signature fails the same way everywhere: the call is skipped, the default result of the
// signature's return type (false, 0, 0.0, empty text or container) comes back, and the failure
// is logged once per method.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/JniSignature.h"

namespace engine {

using JniStringArray = std::vector<std::string>;
using JniBooleanArray = std::vector<bool>;
using JniStringMap = std::map<std::string, std::string>;

// One argument or result: a value of one of the bridge's Java types. Texts are UTF-8.
class JniValue {
public:
    JniValue() = default;  // no value: the result of a void method
    JniValue(bool value) : storage_(value) {}
    // Integers up to 32 bits become Java ints (unsigned ones keep their bit pattern), wider
    // ones Java longs.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    JniValue(T value) {
        if constexpr (sizeof(T) <= sizeof(int32_t)) storage_ = static_cast<int32_t>(value);
        else storage_ = static_cast<int64_t>(value);
    }
    JniValue(float value) : storage_(value) {}
    JniValue(double value) : storage_(value) {}
    JniValue(const char* value) : storage_(std::string(value ? value : "")) {}
    JniValue(std::string value) : storage_(std::move(value)) {}
    JniValue(JniStringArray value) : storage_(std::move(value)) {}
    JniValue(JniBooleanArray value) : storage_(std::move(value)) {}
    JniValue(JniStringMap value) : storage_(std::move(value)) {}

    // VOID when the value holds nothing.
    JniType getType() const;
    bool isVoid() const { return storage_.index() == 0; }

    // The value when it has that type, else the type's default (no conversions between types).
    bool asBool() const { return get<bool>(); }
    int32_t asInt() const { return get<int32_t>(); }
    int64_t asLong() const { return get<int64_t>(); }
    float asFloat() const { return get<float>(); }
    double asDouble() const { return get<double>(); }
    std::string asString() const { return get<std::string>(); }
    JniStringArray asStringArray() const { return get<JniStringArray>(); }
    JniBooleanArray asBooleanArray() const { return get<JniBooleanArray>(); }
    JniStringMap asStringMap() const { return get<JniStringMap>(); }

    // The default result of a method returning `type` (void for VOID and UNSUPPORTED).
    static JniValue defaultFor(JniType type);

    // Readable form for logs and test messages: "1L", "true", "\"text\"", "{\"a\", \"b\"}".
    std::string describe() const;

    bool operator==(const JniValue& other) const { return storage_ == other.storage_; }

private:
    template <class T>
    T get() const {
        if (auto* value = std::get_if<T>(&storage_)) return *value;
        return T{};
    }

    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                 JniStringArray, JniBooleanArray, JniStringMap>
        storage_;
};

using JniArguments = std::vector<JniValue>;

// Where a static method is looked for.
struct JniMethod {
    std::string className;   // slash-separated class path: "com/example/Platform"
    std::string methodName;
    std::string signature;   // JNI descriptor: "(Ljava/lang/String;I)V"

    // "com/example/Platform.method(Ljava/lang/String;I)V"
    std::string describe() const;
    bool operator<(const JniMethod& other) const;
    bool operator==(const JniMethod& other) const = default;
};

// What a backend did with a call.
struct JniCallResult {
    enum class Outcome {
        CALLED,   // the method ran; `value` holds its result
        MISSING,  // no such class or method
        FAILED,   // it ran but threw, or its result could not be read
    };
    Outcome outcome = Outcome::MISSING;
    JniValue value;
    std::string detail;  // why it is missing or failed
};

// A way of carrying out static calls. Arguments reach `callStatic` already checked against the
// parsed signature, which is supported.
class JniBackend {
public:
    virtual ~JniBackend() = default;
    virtual bool hasStaticMethod(const JniMethod& method) = 0;
    virtual JniCallResult callStatic(const JniMethod& method, const JniSignature& signature,
                                     const JniArguments& arguments) = 0;
};

class JniBridge {
public:
    // The backend every call goes to; without one every call is skipped as missing.
    static void setBackend(std::shared_ptr<JniBackend> backend);
    static std::shared_ptr<JniBackend> getBackend();

    // Calls the static method and returns its result; on any failure the call is skipped and
    // the default result of the signature's return type is returned.
    static JniValue callStatic(const JniMethod& method, const JniArguments& arguments);
    static JniValue callStatic(const std::string& className, const std::string& methodName,
                               const std::string& signature, const JniArguments& arguments) {
        return callStatic(JniMethod{className, methodName, signature}, arguments);
    }
    template <class... Args>
    static JniValue call(const std::string& className, const std::string& methodName,
                         const std::string& signature, Args&&... arguments) {
        return callStatic(JniMethod{className, methodName, signature},
                          JniArguments{JniValue(std::forward<Args>(arguments))...});
    }

    // Whether the installed backend has the method (no call is made, nothing is logged).
    static bool hasStaticMethod(const JniMethod& method);

    // Where failure reports go; by default the platform's log (standard error on desktop).
    // Reports about a missing method or unfit arguments are made once per method.
    using LogHandler = std::function<void(const std::string& message)>;
    static void setLogHandler(LogHandler handler);
    // Forgets which methods have been reported, so they are reported again (tests).
    static void resetReports();
    // Writes one line through the log handler.
    static void log(const std::string& message);

private:
    static bool reportOnce(const JniMethod& method, const std::string& message);
};

} // namespace engine
