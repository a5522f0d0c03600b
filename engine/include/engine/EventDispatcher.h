#pragma once
// Delivers touches and keys to listeners.
//
// Scene-graph listeners are asked in reverse drawing order (the node drawn last first). Listeners
// of nodes that are paused or not in the running scene are skipped. Listeners may be added or
// removed from inside a handler: removal takes effect at once, additions from the next event.

#include <map>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed priorities below 0 are asked before the scene graph, above 0 after it.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    bool hasListenersFor(const Node* node) const;

    // Touch delivery. Locations are in window points.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    // Cancels every touch in progress (e.g. when the scene changes or the app goes away).
    void cancelAllTouches();
    void dispatchKey(KeyCode key, bool pressed);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    enum class Phase { MOVED, ENDED, CANCELLED };
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimedBy;
    };
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    bool isDeliverable(const EventListener* listener) const;
    void finishTouch(int id, const Vec2& location, Phase phase);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, ActiveTouch> touches_;
    uint64_t nextOrder_ = 1;
    bool enabled_ = true;
};

} // namespace engine
