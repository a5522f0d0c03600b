#pragma once
// create() helpers for classes whose init functions have names of their own.

namespace engine::detail {

// Allocates T, runs `initialise(object)` and returns it autoreleased, or null when that fails.
template <class T, class Init>
T* createWith(Init&& initialise) {
    T* object = new T();
    if (initialise(*object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine::detail
