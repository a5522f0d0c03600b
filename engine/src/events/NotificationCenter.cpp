/*
 * Delivers named notifications directly, within the posting call, to the matching handlers in the
 * order they were registered. Removing an observer both drops it from the list and sets its
 * removed flag; a post that is under way walks its own snapshot and relies on that flag to skip
 * it. Nothing here locks, so use from several threads needs ordering from outside.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

struct NotificationCenter::Impl {
    struct Observer {
        void* target;
        std::string name;
        Handler handler;
        bool removed = false;
    };
    // Shared so a post can keep walking a snapshot while observers come and go.
    std::vector<std::shared_ptr<Observer>> observers;
};

NotificationCenter* NotificationCenter::getInstance() {
    // Allocated once and not deleted, so it can still be used while static objects are destroyed.
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

NotificationCenter::NotificationCenter() : impl_(new Impl) {}

void NotificationCenter::addObserver(void* target, const std::string& name, Handler handler) {
    // A target has at most one handler per name. Registering again replaces the old one and moves
    // it to the end of the order.
    removeObserver(target, name);
    impl_->observers.push_back(std::make_shared<Impl::Observer>(Impl::Observer{target, name, std::move(handler)}));
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    auto& list = impl_->observers;
    for (auto& o : list)
        if (o->target == target && o->name == name) o->removed = true;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }), list.end());
}

// Covers all names of the target and returns how many registrations were dropped, 0 if it had
// none.
int NotificationCenter::removeAllObservers(void* target) {
    auto& list = impl_->observers;
    int count = 0;
    for (auto& o : list)
        if (o->target == target) { o->removed = true; ++count; }
    if (count) list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }), list.end());
    return count;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // An observer added by a handler is not in the snapshot and first hears the next post. This
    // also holds for one that a handler registers again.
    std::vector<std::shared_ptr<Impl::Observer>> snapshot;
    for (const auto& o : impl_->observers)
        if (o->name == name) snapshot.push_back(o);
    for (const auto& o : snapshot) {
        if (o->removed) continue;
        Handler handler = o->handler;  // the observer may remove itself while running
        handler(object);
    }
}

bool NotificationCenter::isObserving(const void* target, const std::string& name) const {
    return std::any_of(impl_->observers.begin(), impl_->observers.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::clear() {
    // Flagged before the list is emptied, so a post that is calling clear from a handler delivers
    // nothing further.
    for (auto& o : impl_->observers) o->removed = true;
    impl_->observers.clear();
}

} // namespace engine
