#pragma once
// The scene graph node: a transform, a content box, children, and the node's own actions,
// scheduled callbacks and touch listeners.
//
// Transform = translate(position) · rotate(clockwise) · scale · translate(−anchor × contentSize).
// Children draw in local z-order; equal z keeps arrival order (later on top); negative z draws
// before the parent. Opacity and colour cascade from the parent's displayed values, except past a
// node that keeps them to itself (a colour layer: its fill does not tint what lies on it).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Touch;

using SchedulerCallback = std::function<void(float)>;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- transform and box -----------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
    void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
    // The x scale; the uniform scale when both axes agree.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Clockwise, in degrees.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // The node's own transform into its parent's space, and into the world (window) space.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, but relative to the anchor point instead of the box's corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content box in the parent's space.
    Rect getBoundingBox() const;

    // --- colour and opacity ------------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;

    // --- hierarchy ---------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removing with cleanup stops the child's actions and scheduled callbacks (and its subtree's).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByTag(int tag) const { return dynamic_cast<T>(getChildByTag(tag)); }
    // Children in drawing order (sorted by z, then arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- lifecycle ---------------------------------------------------------------------------
    // Called when the node joins the running scene (children after the node itself).
    virtual void onEnter();
    // Called when the node leaves the running scene.
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops all actions and scheduled callbacks of this node and its subtree.
    virtual void cleanup();
    // Pause/resume this node's own callbacks, actions and touch listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // --- actions -----------------------------------------------------------------------------
    // Runs an action on this node; it takes its first step on the next scheduler pass.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling --------------------------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Per-frame step when scheduleUpdate is on; `dt` in seconds.
    virtual void update(float dt);
    // Runs `callback` every `intervalSeconds` (0: every frame) after `delaySeconds`, `repeat`
    // more times after the first (kRepeatForever for ever). Rescheduling a key replaces it.
    void schedule(const SchedulerCallback& callback, float intervalSeconds, unsigned repeat,
                  float delaySeconds, const std::string& key);
    void schedule(const SchedulerCallback& callback, float intervalSeconds, const std::string& key);
    void schedule(const SchedulerCallback& callback, const std::string& key) { schedule(callback, 0, key); }
    void scheduleOnce(const SchedulerCallback& callback, float delaySeconds, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- drawing -----------------------------------------------------------------------------
    // Draws the node and its children with `parentTransform` (parent to world).
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node's own content; `transform` maps its content box into the world.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

protected:
    void insertChild(Node* child, int z);
    void sortChildrenIfNeeded() const;
    // Called when displayed colour or opacity may have changed (for nodes caching vertices).
    virtual void onDisplayedColorChanged() {}
    virtual void onTransformChanged() {}

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    // False: this node's colour and opacity are its own and do not reach its children.
    bool cascadesColor_ = true;

private:
    void detachChild(Node* child, bool cleanup);

    int localZOrder_ = 0;
    uint64_t arrivalOrder_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // each retained
    mutable bool childrenDirty_ = false;
    bool running_ = false;
};

} // namespace engine
