#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Entry {
    void* target = nullptr;
    Callback callback;
    std::string key;
    int priority = 0;
    float interval = 0;
    float delay = 0;
    unsigned repeat = kRepeatForever;  // runs left after the next one
    float elapsed = 0;
    bool delayed = false;              // still waiting out the delay
    bool removed = false;
    bool fresh = true;                 // added during this pass: first runs on the next
    bool paused = false;               // the target's pause, kept here for the pass
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

bool Scheduler::targetPaused(const void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

Scheduler::EntryList::iterator Scheduler::retire(EntryList& list, EntryList::iterator it) {
    (*it)->removed = true;
    // An entry the running pass may still reach stays alive until the pass ends.
    if (updating_) retired_.push_back(std::move(*it));
    return list.erase(it);
}

void Scheduler::setPaused(const void* target, bool paused) {
    for (auto* list : {&updates_, &timers_})
        for (auto& e : *list)
            if (e->target == target) e->paused = paused;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback update) {
    unscheduleUpdate(target);
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->callback = std::move(update);
    entry->priority = priority;
    if (paused) pauseTarget(target);
    entry->paused = targetPaused(target);
    auto it = std::find_if(updates_.begin(), updates_.end(),
                           [&](const auto& e) { return e->priority > priority; });
    updates_.insert(it, entry);
    // The pass's snapshot grows here, with the entries, rather than in a later frame (not
    // while a pass walks it: that would move it under the walk).
    if (!updating_ && pass_.capacity() < updates_.size()) pass_.reserve(updates_.size() * 2);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto it = updates_.begin(); it != updates_.end();) {
        if ((*it)->target == target) {
            it = retire(updates_, it);
        } else {
            ++it;
        }
    }
}

void Scheduler::schedule(Callback callback, void* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused, const std::string& key) {
    unschedule(key, target);
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->callback = std::move(callback);
    entry->key = key;
    entry->interval = std::max(0.0f, intervalSeconds);
    entry->repeat = repeat;
    entry->delay = std::max(0.0f, delaySeconds);
    entry->delayed = entry->delay > 0;
    if (paused) pauseTarget(target);
    entry->paused = targetPaused(target);
    timers_.push_back(entry);
    if (!updating_ && pass_.capacity() < timers_.size()) pass_.reserve(timers_.size() * 2);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if ((*it)->target == target && (*it)->key == key) {
            it = retire(timers_, it);
        } else {
            ++it;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& e) { return e->target == target && e->key == key; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    for (auto it = timers_.begin(); it != timers_.end();) {
        if ((*it)->target == target) {
            it = retire(timers_, it);
        } else {
            ++it;
        }
    }
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&updates_, &timers_})
        for (auto it = list->begin(); it != list->end();) it = retire(*list, it);
    paused_.clear();
}

void Scheduler::pauseTarget(void* target) {
    paused_[target] = true;
    setPaused(target, true);
}

void Scheduler::resumeTarget(void* target) {
    paused_.erase(target);
    setPaused(target, false);
}
bool Scheduler::isTargetPaused(void* target) const { return targetPaused(target); }

void Scheduler::update(float dt) {
    dt *= timeScale_;
    for (auto& e : updates_) e->fresh = false;
    for (auto& e : timers_) e->fresh = false;

    // The pass walks a snapshot; entries removed meanwhile are flagged and kept alive (retired_)
    // until it ends, entries added meanwhile are fresh. The snapshot's storage is reused.
    updating_ = true;
    pass_.clear();
    for (auto& e : updates_) pass_.push_back(e.get());
    for (Entry* e : pass_) {
        if (e->removed || e->fresh || e->paused) continue;
        e->callback(dt);
    }

    pass_.clear();
    for (auto& e : timers_) pass_.push_back(e.get());
    for (Entry* e : pass_) {
        if (e->removed || e->fresh || e->paused) continue;
        e->elapsed += dt;
        if (e->delayed) {
            if (e->elapsed < e->delay) continue;
            e->delayed = false;
            float passed = e->elapsed;
            e->elapsed = 0;
            e->callback(passed);
        } else {
            if (e->elapsed < e->interval) continue;
            float passed = e->elapsed;
            // Keep the rhythm of the interval; interval 0 runs every frame.
            e->elapsed = e->interval > 0 ? std::min(e->elapsed - e->interval, e->interval) : 0;
            e->callback(e->interval > 0 ? passed : dt);
        }
        if (e->removed) continue;
        if (e->repeat == 0) {
            unschedule(e->key, e->target);
        } else if (e->repeat != kRepeatForever) {
            --e->repeat;
        }
    }
    updating_ = false;
    retired_.clear();
    // Entries scheduled during the pass: the snapshot grows now, in the frame that added them.
    const size_t entries = std::max(updates_.size(), timers_.size());
    if (pass_.capacity() < entries) pass_.reserve(entries * 2);
}

} // namespace engine
