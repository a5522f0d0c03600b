/*
 * Routes engine calls for static Java methods to the installed backend, and turns a bad signature,
 * unfitting arguments, an absent backend or a failed call into a log line and a default result.
 * callStatic parses the signature, checks the arguments against it, hands the call over and checks
 * the type that comes back. The backend, the log handler and the set of reported methods share one
 * state behind one mutex. That mutex is released before a backend call or a log handler runs, so
 * either may use the bridge again.
 */
#include "engine/JniBridge.h"
#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>

namespace engine {

// --- values -------------------------------------------------------------------------------------

JniType JniValue::getType() const {
    // The numbers follow the order of the alternatives in storage_, so adding or moving an
    // alternative means renumbering these cases. Index 0, the empty value, falls to the default
    // and reads as VOID.
    switch (storage_.index()) {
    case 1: return JniType::BOOLEAN;
    case 2: return JniType::INT;
    case 3: return JniType::LONG;
    case 4: return JniType::FLOAT;
    case 5: return JniType::DOUBLE;
    case 6: return JniType::STRING;
    case 7: return JniType::STRING_ARRAY;
    case 8: return JniType::BOOLEAN_ARRAY;
    case 9: return JniType::STRING_MAP;
    default: return JniType::VOID;
    }
}

// Gives false, zero or an empty container whose getType() equals the requested type, so a caller
// can read a skipped call's result as usual. VOID and UNSUPPORTED give the empty value.
JniValue JniValue::defaultFor(JniType type) {
    switch (type) {
    case JniType::BOOLEAN: return JniValue(false);
    case JniType::INT: return JniValue(int32_t{0});
    case JniType::LONG: return JniValue(int64_t{0});
    case JniType::FLOAT: return JniValue(0.0f);
    case JniType::DOUBLE: return JniValue(0.0);
    case JniType::STRING: return JniValue(std::string());
    case JniType::STRING_ARRAY: return JniValue(JniStringArray());
    case JniType::BOOLEAN_ARRAY: return JniValue(JniBooleanArray());
    case JniType::STRING_MAP: return JniValue(JniStringMap());
    case JniType::VOID:
    case JniType::UNSUPPORTED: break;
    }
    return JniValue();
}

namespace {

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Only quotes and backslashes are escaped: a"b becomes "a\"b", while a line break passes
        // through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string JniValue::describe() const {
    struct Describer {
        std::string operator()(std::monostate) const { return "void"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        // The suffix tells the types apart in a log: an int 5 prints as 5, a long as 5L, a float
        // as 5f.
        std::string operator()(int64_t v) const { return std::to_string(v) + "L"; }
        std::string operator()(float v) const {
            char buffer[32];
            // %g keeps six significant digits, so 1234567 prints as 1.23457e+06f, well within the
            // buffer.
            std::snprintf(buffer, sizeof buffer, "%gf", static_cast<double>(v));
            return buffer;
        }
        std::string operator()(double v) const {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%g", v);
            return buffer;
        }
        std::string operator()(const std::string& v) const { return quote(v); }
        std::string operator()(const JniStringArray& v) const {
            std::string out = "{";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + quote(v[i]);
            return out + "}";
        }
        std::string operator()(const JniBooleanArray& v) const {
            std::string out = "{";
            for (size_t i = 0; i < v.size(); ++i) out += std::string(i ? ", " : "") + (v[i] ? "true" : "false");
            return out + "}";
        }
        std::string operator()(const JniStringMap& v) const {
            std::string out = "{";
            bool first = true;
            for (const auto& [key, value] : v) {
                out += (first ? "" : ", ") + quote(key) + "=" + quote(value);
                first = false;
            }
            return out + "}";
        }
    };
    return std::visit(Describer{}, storage_);
}

// --- methods ------------------------------------------------------------------------------------

std::string JniMethod::describe() const { return className + "." + methodName + signature; }

// Compares class, then name, then signature, so overloads of one Java method count as different
// keys in the reported set.
bool JniMethod::operator<(const JniMethod& other) const {
    return std::tie(className, methodName, signature) <
           std::tie(other.className, other.methodName, other.signature);
}

// --- the bridge ---------------------------------------------------------------------------------

namespace {

struct BridgeState {
    // Guards the three fields below.
    std::mutex mutex;
    std::shared_ptr<JniBackend> backend;
    JniBridge::LogHandler logHandler;
    // One entry silences a method for every reason passed to reportOnce: after a "not found"
    // report, a later argument mismatch on the same method stays quiet until resetReports.
    std::set<JniMethod> reported;
};

BridgeState& state() {
    static BridgeState* instance = new BridgeState();  // outlives every static that might call
    return *instance;
}

void defaultLog(const std::string& message) {
    std::string_view text = message;
    // The log tag already says jni, so "jni: x" is logged as "x" here; a custom handler gets the
    // full text.
    if (text.substr(0, 5) == "jni: ") text.remove_prefix(5);
    // The length is passed along with the pointer, and the message goes in as an argument, so a
    // percent sign in it is not read as a format.
    engine::log(LogLevel::Warning, "jni", "%.*s", int(text.size()), text.data());
}

std::string describeArguments(const JniArguments& arguments) {
    std::string out = "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i) out += ", ";
        out += jniTypeName(arguments[i].getType());
    }
    return out + ")";
}

} // namespace

void JniBridge::setBackend(std::shared_ptr<JniBackend> backend) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().backend = std::move(backend);
}

// Returns a shared owner, which keeps the backend alive through a call even if another thread
// replaces it meanwhile.
std::shared_ptr<JniBackend> JniBridge::getBackend() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().backend;
}

void JniBridge::setLogHandler(LogHandler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().logHandler = std::move(handler);
}

void JniBridge::resetReports() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().reported.clear();
}

void JniBridge::log(const std::string& message) {
    // The handler is copied out and run unlocked; under the lock, a handler that called back into
    // the bridge would deadlock on this non-recursive mutex.
    LogHandler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().logHandler;
    }
    if (handler) handler(message);
    else defaultLog(message);
}

bool JniBridge::reportOnce(const JniMethod& method, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Inserting and testing in one locked step lets a single thread win when several report
        // the same method at once.
        if (!state().reported.insert(method).second) return false;
    }
    log(message);
    return true;
}

bool JniBridge::hasStaticMethod(const JniMethod& method) {
    auto backend = getBackend();
    return backend && backend->hasStaticMethod(method);
}

JniValue JniBridge::callStatic(const JniMethod& method, const JniArguments& arguments) {
    // Without a parsed signature the result type is unknown, so this path alone returns the empty
    // value instead of a typed default.
    auto signature = JniSignature::parse(method.signature);
    if (!signature) {
        reportOnce(method, "jni: malformed signature in " + method.describe() + "; call skipped");
        return JniValue();
    }
    JniValue fallback = JniValue::defaultFor(signature->result);
    if (!signature->isSupported()) {
        reportOnce(method, "jni: " + method.describe() + " has a type the bridge cannot carry; call skipped");
        return fallback;
    }
    // The count is compared first, and the loop stops as soon as fits is false, so parameters is
    // not indexed past its end. Types must match exactly: an INT passed for the long in (J)V is
    // refused, not widened.
    bool fits = arguments.size() == signature->parameters.size();
    for (size_t i = 0; fits && i < arguments.size(); ++i)
        fits = arguments[i].getType() == signature->parameters[i];
    if (!fits) {
        reportOnce(method, "jni: " + method.describe() + " called with " + describeArguments(arguments) +
                               "; call skipped");
        return fallback;
    }

    auto backend = getBackend();
    if (!backend) {
        reportOnce(method, "jni: no platform side for " + method.describe() + "; call skipped");
        return fallback;
    }
    JniCallResult result = backend->callStatic(method, *signature, arguments);
    switch (result.outcome) {
    case JniCallResult::Outcome::CALLED:
        if (result.value.getType() == signature->result) return result.value;
        // The Java method did run here, so this is logged on each call, as a failure is, while
        // problems that skip the call are reported once.
        log("jni: " + method.describe() + " returned " + jniTypeName(result.value.getType()) +
            "; default result used");
        return fallback;
    case JniCallResult::Outcome::MISSING:
        reportOnce(method, "jni: " + method.describe() + " not found" +
                               (result.detail.empty() ? "" : " (" + result.detail + ")") + "; call skipped");
        return fallback;
    case JniCallResult::Outcome::FAILED:
        log("jni: " + method.describe() + " failed" +
            (result.detail.empty() ? "" : ": " + result.detail) + "; default result used");
        return fallback;
    }
    return fallback;
}

} // namespace engine
