#pragma once
// KeloButton: the toolkit's touch button, with its own one-by-one touch listener.
//
// It follows the first finger (touch id 0) only. The hit area is forgiving: the content box
// grown by the four touch margins (20 points each by default), at least 30 × 30 points, and
// 20 points larger each way (10 per side) while the finger is already on the button, so a
// pressing finger may wander a little. Lifting the finger on the normal area registers a click,
// which is delivered from `updateTouch` on the next frame, never inside the touch handler;
// holding it inside for 0.5 s gives one long click (again after leaving and re-entering).
// A press may be limited to a region of another node (`setNoteTouchCheckBegin` for where the
// finger went down, `setNoteTouchCheck` for where it is now), taken as a snapshot of that node's
// place when set. A click handler may remove the button; the frame step survives it.
//
// KeloButtonUI gives the button a look; this class only decides what the finger does.

#include <functional>
#include <optional>

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Touch.h"

class KeloButton;

class KeloButtonDelegate {
public:
    virtual ~KeloButtonDelegate() = default;
    virtual void onClick(KeloButton* button) = 0;
    virtual void onLongClick(KeloButton* button) = 0;
};

class KeloButton : public engine::Node {
public:
    using Callback = std::function<void(KeloButton*)>;

    static constexpr float kMinimumHitLength = 30;    // points, the smallest hit area each way
    static constexpr float kPressedBandGrowth = 20;   // points added each way while pressed inside
    static constexpr float kLongClickSeconds = 0.5f;

    static KeloButton* create();
    ~KeloButton() override;

    // Does nothing: the look is set up by KeloButtonUI's styles.
    virtual void initWith() {}

    // True: the touch listener (created on first use, swallowing as `swallowTouches` says) takes
    // touches; false: it ignores them.
    void setTouchEnable(bool enable);
    bool isTouchEnabled() const;

    // Snapshots of `node`'s world-to-node transform and content size, taken now: a press may
    // begin only where the touch started inside that box (Begin), or only while the finger is
    // inside it. Null clears the region.
    void setNoteTouchCheckBegin(engine::Node* node);
    void setNoteTouchCheck(engine::Node* node);
    // True when no region is set.
    bool isTouchInside_TouchCheckBegin(const engine::Touch* touch) const;
    bool isTouchInside_TouchCheck(const engine::Vec2& worldPoint) const;

    engine::Touch* getTouchTaget() const { return trackedTouch.get(); }
    void setTouchTaget(engine::Touch* touch) { trackedTouch = touch; }
    // The touch that ended the click being delivered; valid during processClick.
    engine::Touch* getTouchWhenClick() const { return touchWhenClick.get(); }

    void setDelegate(KeloButtonDelegate* delegate) { this->delegate = delegate; }  // not owned
    void setClickCallback(Callback callback) { clickCallback = std::move(callback); }
    void setBeginTouchInCallback(Callback callback) { beginTouchInCallback = std::move(callback); }
    void setMoveInSightCallback(Callback callback) { moveInSightCallback = std::move(callback); }
    void setMoveOutSightCallback(Callback callback) { moveOutSightCallback = std::move(callback); }
    void setEndTouchInCallback(Callback callback) { endTouchInCallback = std::move(callback); }

    bool isTouching() const { return touching; }
    bool isFingerInside() const { return touchInside; }
    bool isDismissed() const { return dismissed; }

    // Per-frame step from the start of a press until the frame after it ends: delivers the
    // pending click and counts the hold towards the long click.
    void updateTouch(float dt);
    // The body of the move handler.
    void p_onTouchMoved(engine::Touch* touch);

    virtual bool isTouchInside(const engine::Touch* touch) const;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void beginTouchIn();
    virtual void moveInSight();
    virtual void moveOutSight();
    virtual void endTouchIn();
    virtual void processClick();
    virtual void processLongClick();
    // Runs each time the button is drawn, before its content.
    virtual void beforeVisit() {}
    // Removes the button from its parent; while it is being drawn, on the next action step.
    virtual void dismiss();

    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) override;

    // Public on purpose: users adjust them directly (the dialog frame zeroes one inner margin).
    bool swallowTouches = true;
    float touchMarginTop = 20;
    float touchMarginRight = 20;
    float touchMarginLeft = 20;
    float touchMarginBottom = 20;
    bool cancelOnDrag = false;
    float dragLimitSquared = 150;  // points squared from where the finger went down

protected:
    struct Region {
        engine::AffineTransform worldToNode;
        engine::Size size;
        bool contains(const engine::Vec2& worldPoint) const;
    };
    static std::optional<Region> snapshotOf(engine::Node* node);
    bool ancestorsVisible() const;
    // Runs `call` with a reference held; false when the button was freed by it.
    bool survives(const std::function<void()>& call);

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    bool touching = false;
    bool touchInside = false;
    KeloButtonDelegate* delegate = nullptr;
    Callback clickCallback, beginTouchInCallback, moveInSightCallback, moveOutSightCallback, endTouchInCallback;
    bool clickPending = false;
    float longClickTimer = 0;  // seconds held inside since the press began or the finger re-entered
    bool dismissed = false;
    std::optional<Region> touchCheckRegion, touchCheckBeginRegion;
    bool inVisit = false;
    engine::RefPtr<engine::Touch> trackedTouch;
    engine::RefPtr<engine::Touch> touchWhenClick;
};
