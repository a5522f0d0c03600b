/*
 * Offers touches and keys to the registered listeners: negative fixed priorities first, then the
 * running scene from the top-most node down, then positive priorities. The start of a touch
 * decides who claims it, and touches_ keeps the claimants by touch id, so moves, ends and cancels
 * go to them alone without a new search. Keys have no claimants and are offered afresh each time.
 * Handlers may remove listeners in the middle of a dispatch, because the loops hold their own
 * references and check registered_ before each call.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createWith<EventListenerTouchOneByOne>([](EventListenerTouchOneByOne&) { return true; });
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createWith<EventListenerKeyboard>([](EventListenerKeyboard&) { return true; });
}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener has one registration at a time; adding it again does nothing until it has been
    // removed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    // Priority 0 is refused, since that is the value scene graph listeners carry.
    if (!listener || listener->registered_ || priority == 0) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // Written before the erase, which may drop the last reference to the listener. A dispatch
    // still holding it sees the flag and skips it.
    listener->registered_ = false;
    listener->node_ = nullptr;
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const auto& l) { return l.get() == listener; });
    if (it != listeners_.end()) listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if ((*it)->node_ == node) {
            (*it)->registered_ = false;
            (*it)->node_ = nullptr;
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    // Open touches are forgotten without a cancel callback. Director::reset calls cancelAllTouches
    // beforehand so that claimants still hear the end.
    touches_.clear();
}

bool EventDispatcher::hasListenersFor(const Node* node) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l->node_ == node; });
}

// Asked right before a handler runs, not when the order is built, because an earlier handler may
// have disabled the listener or paused its node.
bool EventDispatcher::isDeliverable(const EventListener* listener) const {
    if (!listener->registered_ || !listener->enabled_) return false;
    const Node* node = listener->node_;
    if (!node) return true;  // fixed priority
    if (!node->isRunning()) return false;
    // A paused node (its own callbacks paused) does not hear touches.
    return !Director::getInstance()->getScheduler()->isTargetPaused(const_cast<Node*>(node));
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    // Drawing order of the running scene: the node drawn last is asked first.
    std::unordered_map<const Node*, size_t> drawIndex;
    size_t counter = 0;
    // Numbers the nodes in drawing order: children with negative z, the node itself, then the
    // others. It relies on the children being sorted by z. With children at z -1 and z 0, the
    // first gets 0, the parent 1 and the second 2.
    auto walk = [&](auto&& self, const Node* node) -> void {
        const auto& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) self(self, children[i]);
        drawIndex[node] = counter++;
        for (; i < children.size(); ++i) self(self, children[i]);
    };
    if (Scene* scene = Director::getInstance()->getRunningScene()) walk(walk, scene);

    std::vector<EventListener*> result;
    for (const auto& l : listeners_) {
        if (l->type_ != type) continue;
        // A listener whose node is outside the running scene is left out, which also guarantees
        // that the at() in rank finds its node. With no running scene only fixed priorities
        // remain.
        if (l->node_ && !drawIndex.count(l->node_)) continue;
        result.push_back(l.get());
    }
    auto rank = [&](const EventListener* l) {
        // Negative fixed priorities first, then the scene graph (top-most first), then positive.
        if (!l->node_) return std::make_tuple(l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, int64_t(0), static_cast<int64_t>(l->order_));
        // Negated so that the highest draw index sorts first: index 2 becomes -2 and precedes -1.
        // On one node the listener added last is asked first, whereas equal fixed priorities keep
        // their order of registration.
        return std::make_tuple(1, 0, -static_cast<int64_t>(drawIndex.at(l->node_)), -static_cast<int64_t>(l->order_));
    };
    std::stable_sort(result.begin(), result.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
    return result;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (!enabled_) return;
    // An id that begins again without having ended has its old touch cancelled first, so the
    // earlier claimants get a closing callback.
    if (touches_.count(id)) dispatchTouchCancelled(id, location);
    RefPtr<Touch> touch(Touch::create(id, location));
    ActiveTouch active{touch, {}};
    Event event;
    // These references keep each listener alive even if a handler removes it during the loop.
    std::vector<RefPtr<EventListener>> order;
    for (auto* l : orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE)) order.emplace_back(l);
    for (auto& l : order) {
        if (!isDeliverable(l.get())) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!touchListener->onTouchBegan) continue;
        bool claimed = touchListener->onTouchBegan(touch.get(), &event);
        // A listener that removed itself in its own handler is not recorded, though its claim can
        // still swallow the touch below.
        if (claimed && touchListener->registered_) active.claimedBy.emplace_back(touchListener);
        // Listeners that claim without swallowing let the search go on, so several can share one
        // touch. Stopping the event ends the search even without a claim.
        if (event.isStopped() || (claimed && touchListener->isSwallowTouches())) break;
    }
    // A touch nobody claimed leaves no entry, and its later moves and end are ignored.
    if (!active.claimedBy.empty()) touches_[id] = std::move(active);
}

void EventDispatcher::finishTouch(int id, const Vec2& location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimed = it->second.claimedBy;
    // Erased before the handlers run, so one that cancels or begins the same id does not meet the
    // finished touch again. The copies above keep the touch and its claimants usable, also when a
    // handler changes touches_ during a move.
    if (phase != Phase::MOVED) touches_.erase(it);
    touch->moveTo(location);
    Event event;
    for (auto& l : claimed) {
        // Removed listeners hear nothing more; disabled or paused ones skip this event.
        if (!l->registered_) continue;
        // Only moves are withheld from disabled or paused listeners. Ends and cancels still reach
        // them, so that whatever they started on the touch can be closed.
        if (!isDeliverable(l.get()) && phase == Phase::MOVED) continue;
        const auto& handler = phase == Phase::MOVED ? l->onTouchMoved
                              : phase == Phase::ENDED ? l->onTouchEnded : l->onTouchCancelled;
        if (handler) handler(touch.get(), &event);
        if (event.isStopped()) break;
    }
}

// Only moves depend on enabled_: a touch that began before the dispatcher was disabled can still
// end or be cancelled, and leaves touches_.
void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) { if (enabled_) finishTouch(id, location, Phase::MOVED); }
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) { finishTouch(id, location, Phase::ENDED); }
void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) { finishTouch(id, location, Phase::CANCELLED); }

void EventDispatcher::cancelAllTouches() {
    // Ids and locations are gathered first because every cancel erases from touches_, which would
    // break a loop over the map itself. If a handler has already finished one of them, finishTouch
    // finds no entry and returns.
    std::vector<std::pair<int, Vec2>> open;
    for (auto& [id, active] : touches_) open.emplace_back(id, active.touch->getLocation());
    for (auto& [id, location] : open) dispatchTouchCancelled(id, location);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    Event event;
    std::vector<RefPtr<EventListener>> order;
    for (auto* l : orderedListeners(EventListener::Type::KEYBOARD)) order.emplace_back(l);
    // Every deliverable keyboard listener hears the key until one stops the event; having a
    // handler for it does not by itself consume it.
    for (auto& l : order) {
        if (!isDeliverable(l.get())) continue;
        auto* keyboard = static_cast<EventListenerKeyboard*>(l.get());
        const auto& handler = pressed ? keyboard->onKeyPressed : keyboard->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
}

} // namespace engine
