#pragma once
// Intrusive reference counting for every engine object.
//
// An object starts with one reference. `create()` functions hand it to the autorelease pool, which
// drops that reference at the end of the frame unless someone retained it (a parent node, a
// RefPtr field, an action). Raw pointers never own.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++referenceCount_; }
    // Drops one reference; deletes the object when none remain.
    void release();
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    uint32_t referenceCount_ = 1;
};

// The pool of objects whose creation reference is dropped at the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { objects_.push_back(object); }
    // Releases every pooled object once; objects pooled while draining are released too.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// A retaining pointer: holds one reference for as long as it points at the object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) { if (object_) object_->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) { assign(other.object_); return *this; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) { reset(); object_ = std::exchange(other.object_, nullptr); }
        return *this;
    }
    RefPtr& operator=(T* object) { assign(object); return *this; }
    RefPtr& operator=(std::nullptr_t) { reset(); return *this; }

    void reset() {
        if (object_) std::exchange(object_, nullptr)->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }

private:
    void assign(T* object) {
        if (object == object_) return;
        if (object) object->retain();
        T* old = std::exchange(object_, object);
        if (old) old->release();
    }
    T* object_ = nullptr;
};

// The one way engine objects are made: allocates T, runs `initialise(object)` and returns the
// object autoreleased, or deletes it and returns null when `initialise` returns false.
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

// The common case of createWith: initialise with T::init(args...).
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    return createWith<T>([&](T& object) { return object.init(std::forward<Args>(args)...); });
}

} // namespace engine
