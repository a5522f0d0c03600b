/*
 * Implements the scene tree, in which position, shown colour and drawing order depend on the chain
 * of parents. addChild retains the child and, if the parent is running, enters it; detachChild
 * undoes this with onExit, an optional cleanup and the release. Timers and actions live in
 * Scheduler and ActionManager under the node as their target, and rest while it is not running.
 * visit walks the tree to draw it, sorting children only when their order has changed.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

namespace {
// Shared by all nodes and only ever counted up, so among siblings with equal z the one with the
// smaller number came first.
uint64_t nextArrivalOrder = 1;
}

Node::Node() = default;

Node::~Node() {
    // Children may outlive us if someone else retains them; they must not point back.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Director* director = Director::getInstance();
    // The managers know this node by its address. Its entries must go now, or a timer such as the
    // one from scheduleUpdateWithPriority would call into a destroyed node.
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->forgetTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    NotificationCenter::getInstance()->removeAllObservers(this);
}

Node* Node::create() { return createAndInit<Node>(); }
bool Node::init() { return true; }

void Node::setPosition(const Vec2& position) { position_ = position; onTransformChanged(); }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; onTransformChanged(); }
void Node::setContentSize(const Size& size) { contentSize_ = size; onTransformChanged(); }
void Node::setScale(float scaleX, float scaleY) { scaleX_ = scaleX; scaleY_ = scaleY; onTransformChanged(); }
void Node::setRotation(float degrees) { rotation_ = degrees; onTransformChanged(); }

// The factor written last applies first: shift by the anchor, scale, rotate, then move to the
// position. With position (100, 50), scale 2 and an anchor at (20, 10) points, the corner (0, 0)
// goes to (-20, -10), then (-40, -20), and ends at (60, 30).
AffineTransform Node::getNodeToParentTransform() const {
    AffineTransform t = AffineTransform::translation(position_.x, position_.y);
    if (rotation_ != 0) t = t * AffineTransform::rotationClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scale(scaleX_, scaleY_);
    Vec2 a = getAnchorPointInPoints();
    if (a.x != 0 || a.y != 0) t = t * AffineTransform::translation(-a.x, -a.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent is multiplied on from the left, so its transform acts after those of the nodes
    // below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
// The AR pair measures from the anchor point instead of the content's (0, 0) corner, so the anchor
// itself maps to (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const { return convertToNodeSpace(worldPoint) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const { return convertToWorldSpace(nodePoint + getAnchorPointInPoints()); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// Given in the parent's coordinates and covering this node's own content only, not its children.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::setOpacity(uint8_t opacity) { opacity_ = opacity; onDisplayedColorChanged(); }
void Node::setColor(const Color3B& color) { color_ = color; onDisplayedColorChanged(); }

// Multiplies in the opacity of those ancestors that cascade; one that does not is passed over, but
// the walk goes on above it. Division drops the fraction at each step: 128 under a parent with 128
// gives 16384 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->cascadesColor_) value = value * p->opacity_ / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p; p = p->parent_) {
        // The same flag decides for colour and opacity alike.
        if (!p->cascadesColor_) continue;
        r = r * p->color_.r / 255; g = g * p->color_.g / 255; b = b * p->color_.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the child is added, because adding may run onEnter, and code there can already
    // look the child up by its tag.
    child->tag_ = tag;
    addChild(child, localZOrder);
}
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    // A child that has a parent is refused and not moved: it must be removed from the old one
    // first.
    if (!child || child->parent_ || child == this) return;
    insertChild(child, localZOrder);
    // Comes after the insertion, so the child's onEnter already finds its parent and siblings in
    // place.
    if (running_) child->onEnter();
}

// The reference taken here is given back by detachChild or by the destructor. The child goes to
// the end of the list, and the flag leaves the sorting for later.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->arrivalOrder_ = nextArrivalOrder++;
    children_.push_back(child);
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // A new number puts the node behind those already at that z: moved from 0 to 5, it is drawn
    // after the siblings that were at 5 before.
    arrivalOrder_ = nextArrivalOrder++;
    if (parent_) parent_->childrenDirty_ = true;
}

// Putting the sort off means that adding a hundred children costs one sort, at the next visit or
// getChildren.
void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->arrivalOrder_ < b->arrivalOrder_;
    });
    childrenDirty_ = false;
}

// This is the live list, not a copy: adding or removing children while walking it invalidates the
// iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// The order matters: onExit and cleanup run while the child still has its parent, and the release
// comes last because it may destroy the child. Without cleanup the child keeps its timers and
// actions, paused by onExit, for a later return.
void Node::detachChild(Node* child, bool cleanup) {
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // Looked up only now, since code run by onExit or cleanup may have changed the list.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }
void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

// Taking the last child means that no others have to shift, and testing the list anew each time
// allows for handlers that change it.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), cleanup);
}

// The parent's reference may be the last one, in which case this node is destroyed by the time the
// call returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Searches direct children only. If several share the tag, the first in the list's present order
// is returned, and the list may not be sorted yet.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their handlers is entered by
    // addChild at once.
    running_ = true;
    resume();
    // A child may remove siblings in its onEnter; walk a retained snapshot.
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    // A handler may have removed a later sibling, or removed it and added it back, in which case
    // addChild has already entered it.
    for (auto& child : snapshot)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

// Mirrors onEnter: the children leave first, while this node still counts as running, and only
// then is it paused.
void Node::onExit() {
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot)
        if (child->parent_ == this && child->running_) child->onExit();
    pause();
    running_ = false;
}

// Goes down the whole subtree, so removing a node with cleanup also ends the actions and timers of
// everything below it.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : children_) child->cleanup();
}

void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running is added paused and starts when onEnter calls
    // resume.
    getActionManager()->addAction(action, this, !running_);
    return action;
}
void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}
void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

void Node::schedule(const SchedulerCallback& callback, float intervalSeconds, unsigned repeat,
                    float delaySeconds, const std::string& key) {
    // Timers follow the same rule as actions: added to a node outside the running scene, they wait
    // for onEnter.
    getScheduler()->schedule(callback, this, intervalSeconds, repeat, delaySeconds, !running_, key);
}
void Node::schedule(const SchedulerCallback& callback, float intervalSeconds, const std::string& key) {
    schedule(callback, intervalSeconds, kRepeatForever, 0, key);
}
void Node::scheduleOnce(const SchedulerCallback& callback, float delaySeconds, const std::string& key) {
    // The first 0 is the interval and the second the number of repeats, so the callback runs once,
    // after the delay.
    schedule(callback, 0, 0, delaySeconds, key);
}
void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // An invisible node hides its whole subtree, since the children are reached only from here.
    if (!visible_) return;
    AffineTransform transform = parentTransform * getNodeToParentTransform();
    sortChildrenIfNeeded();
    size_t i = 0;
    // Children with negative z are drawn before the node itself and so lie behind it; the same
    // index then carries on with the rest. With z values -1, 0 and 2 the order is -1, the node, 0,
    // 2. This relies on the sort above.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

void Node::draw(Renderer&, const AffineTransform&) {}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

} // namespace engine
