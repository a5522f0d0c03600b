#pragma once
// Per-frame updates and timed callbacks, keyed by target.
//
// Order within a frame: system updates (actions first), then per-frame updates by ascending
// priority, then timed callbacks. Callbacks may schedule or unschedule anything, themselves
// included, while the scheduler runs: removals take effect at once, additions on the next pass.

#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

constexpr unsigned kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();

    // `update(dt)` of `target` every frame; lower priority runs first.
    void scheduleUpdate(void* target, int priority, bool paused, Callback update);
    void unscheduleUpdate(void* target);

    void schedule(Callback callback, void* target, float intervalSeconds, unsigned repeat,
                  float delaySeconds, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Scale applied to every dt (1 by default).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

private:
    struct Entry;
    using EntryList = std::list<std::shared_ptr<Entry>>;
    EntryList updates_;  // sorted by priority, stable
    EntryList timers_;
    std::unordered_map<const void*, bool> paused_;
    float timeScale_ = 1;
    bool updating_ = false;
    std::vector<Entry*> pass_;                     // the running pass's snapshot
    std::vector<std::shared_ptr<Entry>> retired_;  // removed during the pass

    bool targetPaused(const void* target) const;
    // Flags the entry removed and takes it out of `list`; returns the next position.
    EntryList::iterator retire(EntryList& list, EntryList::iterator it);
    // Copies the target's pause into its entries.
    void setPaused(const void* target, bool paused);
};

} // namespace engine
