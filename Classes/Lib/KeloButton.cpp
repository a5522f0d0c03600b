/*
 * Follows one touch at a time and turns it into clicks and long clicks. The touch handlers only
 * update state and call the press, move and release callbacks; a click is recorded as pending and
 * delivered by updateTouch, the step scheduled when the touch begins. Handlers may remove the
 * button from the scene, so updateTouch calls them through survives and stops when the button is
 * gone. Removal while drawing is put off in a similar way, by visit and dismiss together.
 */
#include "Lib/KeloButton.h"

#include "engine/Actions.h"
#include "engine/EventDispatcher.h"

using namespace engine;

namespace {
const char* const kUpdateTouch = "KeloButton::updateTouch";
}

KeloButton* KeloButton::create() { return createAndInit<KeloButton>(); }

KeloButton::~KeloButton() {
    // The listener's lambdas hold a bare `this`, so it has to go before the button does.
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener.get());
}

// The listener is created on the first enable and afterwards only switched on and off.
// swallowTouches is read at that creation, so it has to be set before the first enable.
void KeloButton::setTouchEnable(bool enable) {
    if (!enable) {
        if (touchListener) touchListener->setEnabled(false);
        return;
    }
    if (!touchListener) {
        touchListener = EventListenerTouchOneByOne::create();
        touchListener->setSwallowTouches(swallowTouches);
        touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    }
    touchListener->setEnabled(true);
}

bool KeloButton::isTouchEnabled() const { return touchListener && touchListener->isEnabled(); }

// --- regions ---------------------------------------------------------------------------------

bool KeloButton::Region::contains(const Vec2& worldPoint) const {
    // Testing in the node's own space lets an upright box serve for a rotated or scaled node too.
    // Points on the edge count as inside.
    Vec2 p = worldToNode.apply(worldPoint);
    return p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height;
}

// Copies the transform and size instead of keeping the node, which may therefore be deleted later.
// The region does not follow a node that moves; it has to be set again. A null node lifts the
// restriction.
std::optional<KeloButton::Region> KeloButton::snapshotOf(Node* node) {
    if (!node) return std::nullopt;
    return Region{node->getWorldToNodeTransform(), node->getContentSize()};
}

void KeloButton::setNoteTouchCheckBegin(Node* node) { touchCheckBeginRegion = snapshotOf(node); }
void KeloButton::setNoteTouchCheck(Node* node) { touchCheckRegion = snapshotOf(node); }

bool KeloButton::isTouchInside_TouchCheckBegin(const Touch* touch) const {
    // Tests where the touch started, whereas the other region is tested against where it is now.
    return !touchCheckBeginRegion || touchCheckBeginRegion->contains(touch->getStartLocation());
}

bool KeloButton::isTouchInside_TouchCheck(const Vec2& worldPoint) const {
    return !touchCheckRegion || touchCheckRegion->contains(worldPoint);
}

bool KeloButton::isTouchInside(const Touch* touch) const {
    if (!isTouchInside_TouchCheckBegin(touch) || !isTouchInside_TouchCheck(touch->getLocation())) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size& box = getContentSize();
    float w = touchMarginLeft + box.width + touchMarginRight;
    float h = touchMarginBottom + box.height + touchMarginTop;
    // What a side lacks of the minimum is added half on each end. Were the minimum 80, a button 60
    // wide without margins would get e = 20 and be hit from -10 to 70.
    float e = w < kMinimumHitLength ? kMinimumHitLength - w : 0;
    float m = h < kMinimumHitLength ? kMinimumHitLength - h : 0;
    // Once pressed, the area is larger, so a finger trembling on the edge does not flip between
    // inside and outside.
    if (touchInside) {
        e += kPressedBandGrowth;
        m += kPressedBandGrowth;
    }
    Rect hit(-touchMarginLeft - e / 2, -touchMarginBottom - m / 2, w + e, h + m);
    return hit.containsPoint(p);
}

bool KeloButton::ancestorsVisible() const {
    // A node's own flag says nothing about its parents: a button in a hidden panel still reports
    // itself visible, so the whole chain is walked.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// --- touches ---------------------------------------------------------------------------------

bool KeloButton::onTouchBegan(Touch* touch, Event*) {
    // Takes only touch id 0, and only while no other touch is tracked; a refused touch is left to
    // other listeners.
    if (!isVisible() || trackedTouch || touch->getId() != 0 || !ancestorsVisible() || !isTouchInside(touch))
        return false;
    setTouchTaget(touch);
    beginTouchIn();
    return true;
}

void KeloButton::onTouchMoved(Touch* touch, Event* event) {
    if (touch != trackedTouch.get()) return;
    p_onTouchMoved(touch);
    // Checked after the move is handled: if that move cancelled the press as a drag, the event
    // goes on to others, such as a scrolling parent.
    if (touching && event) event->stopPropagation();
}

void KeloButton::p_onTouchMoved(Touch* touch) {
    if (!touching) return;
    // Both sides are squared, which saves a root: a limit of 10 points has to be stored as 100. A
    // press ended here gives no click, since onTouchEnded returns early once `touching` is false.
    if (cancelOnDrag && touch->getLocation().distanceSquared(touch->getStartLocation()) > dragLimitSquared) {
        endTouchIn();
        setTouchTaget(nullptr);
        return;
    }
    bool inside = isTouchInside(touch);
    // Callbacks run only when the edge is crossed, not on every move.
    if (inside == touchInside) return;
    touchInside = inside;
    if (inside) moveInSight();
    else moveOutSight();
}

void KeloButton::onTouchEnded(Touch* touch, Event*) {
    if (!touching || touch != trackedTouch.get()) return;
    // Holds the touch through setTouchTaget(nullptr), as the hit test and the pending click still
    // need it.
    RefPtr<Touch> ended(touch);
    endTouchIn();
    setTouchTaget(nullptr);
    // touchInside is clear now: the release counts on the normal area, without the pressed band.
    if (ancestorsVisible() && isTouchInside(ended.get())) {
        touchWhenClick = ended;
        clickPending = true;
    }
}

void KeloButton::onTouchCancelled(Touch* touch, Event*) {
    if (touch != trackedTouch.get()) return;
    endTouchIn();
    setTouchTaget(nullptr);
}

void KeloButton::beginTouchIn() {
    touching = true;
    touchInside = true;
    longClickTimer = 0;
    schedule([this](float dt) { updateTouch(dt); }, kUpdateTouch);
    if (beginTouchInCallback) beginTouchInCallback(this);
}

void KeloButton::moveInSight() {
    // Coming back inside restarts the hold, so a long click needs one unbroken stay.
    longClickTimer = 0;
    if (moveInSightCallback) moveInSightCallback(this);
}

void KeloButton::moveOutSight() {
    if (moveOutSightCallback) moveOutSightCallback(this);
}

void KeloButton::endTouchIn() {
    // The flags are cleared before the callback, which therefore sees a released button.
    touching = false;
    touchInside = false;
    if (endTouchInCallback) endTouchInCallback(this);
}

// --- the frame step --------------------------------------------------------------------------

bool KeloButton::survives(const std::function<void()>& call) {
    // The extra reference keeps the button alive during the call even if the handler removes it.
    // On false the button has been destroyed, and the caller must return without touching a
    // member.
    retain();
    call();
    if (getReferenceCount() == 1) {  // the handler took it out of the scene: ours was the last hold
        release();
        return false;
    }
    release();
    return true;
}

void KeloButton::updateTouch(float dt) {
    // Unscheduled here and not in endTouchIn, because the click recorded at release still needs
    // this one step to be delivered.
    if (!touching) unschedule(kUpdateTouch);  // this step still runs to its end
    if (clickPending) {
        // Cleared before the handlers run, so one release gives one click.
        clickPending = false;
        if (!survives([this] {
                processClick();
                touchWhenClick = nullptr;
            }))
            return;
    }
    // The timer test lets the long click fire once per hold. With a limit of 0.5 and steps of 0.2
    // the timer reads 0.2, 0.4, 0.6; it fires at 0.6 and is skipped from then on.
    if (touching && touchInside && longClickTimer < kLongClickSeconds) {
        longClickTimer += dt;
        if (longClickTimer >= kLongClickSeconds && !survives([this] { processLongClick(); })) return;
    }
}

void KeloButton::processClick() {
    if (delegate) delegate->onClick(this);
    if (clickCallback) clickCallback(this);
}

void KeloButton::processLongClick() {
    if (delegate) delegate->onLongClick(this);
}

// --- drawing and removal ---------------------------------------------------------------------

void KeloButton::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // A button dismissed during a visit is no longer drawn while it waits for its removal.
    if (dismissed) return;
    inVisit = true;
    beforeVisit();
    Node::visit(renderer, parentTransform);
    inVisit = false;
}

void KeloButton::dismiss() {
    if (!inVisit) {
        // May destroy the button, so nothing after it may use a member.
        removeFromParent();
        return;
    }
    if (dismissed) return;
    dismissed = true;
    // The action runs after the current visit, so the parent's list of children does not change
    // while it is being drawn. The `dismissed` test above keeps a second call from queuing another
    // removal.
    runAction(CallFunc::create([this] { removeFromParent(); }));
}
