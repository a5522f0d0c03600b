#pragma once
// The desktop's stand-in for the Java side: host implementations registered under the class
// path, method name and signature the native code calls, so a call that would miss its Java
// method on a device misses here too.

#include <functional>
#include <map>
#include <mutex>

#include "engine/JniBridge.h"

namespace engine {

class JniHostRegistry : public JniBackend {
public:
    // Receives the arguments (already checked against the signature) and returns the result,
    // which must have the signature's return type (nothing for void).
    using Implementation = std::function<JniValue(const JniArguments& arguments)>;

    // Registers or replaces the implementation; false (and nothing registered) when the
    // signature is malformed or has a type the bridge cannot carry.
    bool registerStaticMethod(const JniMethod& method, Implementation implementation);
    bool registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, Implementation implementation) {
        return registerStaticMethod(JniMethod{className, methodName, signature},
                                    std::move(implementation));
    }
    void unregisterStaticMethod(const JniMethod& method);
    void clear();
    size_t size() const;

    bool hasStaticMethod(const JniMethod& method) override;
    // Runs the implementation outside the registry's lock, so it may call the bridge itself.
    JniCallResult callStatic(const JniMethod& method, const JniSignature& signature,
                             const JniArguments& arguments) override;

private:
    mutable std::mutex mutex_;
    std::map<JniMethod, Implementation> methods_;
};

} // namespace engine
