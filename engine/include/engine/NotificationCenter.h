#pragma once
// Named notifications: observers register by target and name; posting calls them in order of
// registration. Observers may be added or removed (or the scene replaced) during a post.

#include <functional>
#include <string>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;
    static NotificationCenter* getInstance();

    // A target may observe a name once; observing again replaces the handler.
    void addObserver(void* target, const std::string& name, Handler handler);
    void removeObserver(void* target, const std::string& name);
    // Removes every observation of `target`; returns how many there were.
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool isObserving(const void* target, const std::string& name) const;
    void clear();

private:
    struct Impl;
    NotificationCenter();
    Impl* impl_;
};

} // namespace engine
