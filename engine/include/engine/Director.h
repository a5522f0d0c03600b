#pragma once
// The director runs the frame loop and owns the scene, the scheduler, the action manager, the
// event dispatcher and the renderer.
//
// A frame: apply a pending scene replacement → deliver queued input → run queued main-thread
// functions → scheduler (actions first, then updates) → draw → drain the autorelease pool.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Renderer;
class Texture2D;

enum class ResolutionPolicy { FIXED_WIDTH };

class Director {
public:
    static Director* getInstance();

    // --- screen --------------------------------------------------------------------------------
    // The window's drawable size in pixels.
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    // Fixed width: the visible width is the design width; the height follows the window.
    Size getWinSize() const { return visibleSize_; }
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels of the window per design point.
    float getFrameScale() const;
    // Points per image pixel is 1 / content scale factor (0.5 → an image pixel is 2 points).
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    // Converts a window pixel position (origin top-left, y down) to window points.
    Vec2 convertWindowPixelsToPoints(float x, float y) const;

    // --- scenes --------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Swaps at the start of the next frame; the old scene exits, is cleaned up and released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // Ends the running scene and forgets every listener, action and callback (tests, shutdown).
    void reset();

    // --- frame loop ----------------------------------------------------------------------------
    // Runs one frame of `dtSeconds` (does nothing while the animation is stopped).
    void mainLoop(float dtSeconds);
    // Runs one frame with the fixed frame time (headless runs).
    void stepFrame() { mainLoop(animationInterval_); }
    void stepFrames(int count) { for (int i = 0; i < count; ++i) stepFrame(); }
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the host to end the game once the current frame is done (the back key on the title).
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    float getDeltaTime() const { return deltaTime_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Seconds of frame time since start.
    double getElapsedTime() const { return elapsedTime_; }

    // Queues `function` to run on the main thread at the next frame. Safe from any thread.
    void runOnMainThread(std::function<void()> function);

    // --- input (queued, delivered at the start of the next frame) -----------------------------
    void queueTouchBegan(int id, const Vec2& location);
    void queueTouchMoved(int id, const Vec2& location);
    void queueTouchEnded(int id, const Vec2& location);
    void queueKey(KeyCode key, bool pressed);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    // The renderer draws each frame; the director starts with the Null backend.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* getRenderer() const { return renderer_.get(); }
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    // Drawing can be skipped for speed in runs that never look at a frame.
    void setDrawingEnabled(bool enabled) { drawingEnabled_ = enabled; }
    bool isDrawingEnabled() const { return drawingEnabled_; }
    // Draws the coming frame even when drawing is off: a capture asked for it.
    void drawNextFrame() { drawNextFrame_ = true; }
    // Draws the running scene as it stands, without advancing time, then the after-draw hook:
    // the picture of the last frame in a run that does not draw every frame.
    void drawScene();

    // Called after each frame is drawn (screenshots, recording).
    void setAfterDrawHook(std::function<void()> hook) { afterDraw_ = std::move(hook); }

    // One input event as delivered at the start of a frame (recording and replays).
    struct InputRecord {
        enum Kind { BEGAN, MOVED, ENDED, KEY_DOWN, KEY_UP } kind;
        int id;
        Vec2 location;
        KeyCode key;
    };
    // Called for every queued input event just before it is delivered, with the frame number.
    void setInputObserver(std::function<void(uint64_t frame, const InputRecord&)> observer) {
        inputObserver_ = std::move(observer);
    }
    void queueInput(const InputRecord& record) { input_.push_back(record); }

private:
    Director();
    void applyPendingScene();
    void deliverInput();
    void runMainThreadQueue();
    void updateVisibleSize();

    using InputEvent = InputRecord;

    Size frameSize_{768, 1024};
    Size designSize_{1536, 2048};
    Size visibleSize_{1536, 2048};
    float contentScaleFactor_ = 1;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    Color4B clearColor_{0, 0, 0, 255};
    float animationInterval_ = 1.0f / 60;
    float deltaTime_ = 0;
    double elapsedTime_ = 0;
    uint64_t totalFrames_ = 0;
    bool animating_ = true;
    bool endRequested_ = false;
    bool drawingEnabled_ = true;
    bool drawNextFrame_ = false;
    std::function<void()> afterDraw_;
    std::function<void(uint64_t, const InputRecord&)> inputObserver_;
    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
    std::vector<InputEvent> input_;
    std::vector<InputEvent> delivering_;  // this frame's events; kept to reuse its storage
    // A drawn frame's pictures the backend streams from their files, and the others; kept to
    // reuse their storage.
    std::vector<Texture2D*> streamed_, decoded_;
};

} // namespace engine
