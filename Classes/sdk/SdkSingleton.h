#pragma once
// The account client's own one-instance template: made on first use, never destroyed.

namespace VemloxSDK {

template <class T>
class Singleton {
public:
    static T* GetInstance() {
        if (!instance_) instance_ = new T();
        return instance_;
    }

    // Tests only: the next GetInstance() builds a fresh client.
    static void resetForTests() {
        T* old = instance_;
        instance_ = nullptr;
        delete old;
    }

    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;

private:
    static inline T* instance_ = nullptr;
};

}  // namespace VemloxSDK
