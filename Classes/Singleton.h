#pragma once
// The game's managers: one instance each, made on first use, living until the process ends.

template <class T>
class Singleton {
public:
    // Creates the instance on first use (stored before init runs, so init may reach it again).
    static T* getInstance() {
        if (!instance_) {
            instance_ = new T();
            instance_->init();
        }
        return instance_;
    }

    virtual bool init() { return true; }

    // Tests only: destroys the instance so the next getInstance() builds a fresh one.
    static void resetForTests() {
        T* old = instance_;
        instance_ = nullptr;
        delete old;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline T* instance_ = nullptr;
};
