/*
 * Answers static method calls with C++ functions registered under a class, method name and
 * signature, all behind one mutex.
 */
#include "engine/JniHostRegistry.h"

namespace engine {

bool JniHostRegistry::registerStaticMethod(const JniMethod& method, Implementation implementation) {
    auto signature = JniSignature::parse(method.signature);
    // Refusing an empty function here means callStatic does not have to test for one before
    // invoking it. Registering a method again replaces its earlier implementation.
    if (!signature || !signature->isSupported() || !implementation) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[method] = std::move(implementation);
    return true;
}

void JniHostRegistry::unregisterStaticMethod(const JniMethod& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.erase(method);
}

void JniHostRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
}

size_t JniHostRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.size();
}

bool JniHostRegistry::hasStaticMethod(const JniMethod& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.count(method) != 0;
}

JniCallResult JniHostRegistry::callStatic(const JniMethod& method, const JniSignature&,
                                          const JniArguments& arguments) {
    Implementation implementation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(method);
        if (it == methods_.end()) return {JniCallResult::Outcome::MISSING, {}, "no host implementation"};
        // The copy lets the function run without the lock, so it may register or unregister
        // methods, even itself, and a slow one does not hold up other threads.
        implementation = it->second;
    }
    return {JniCallResult::Outcome::CALLED, implementation(arguments), {}};
}

} // namespace engine
