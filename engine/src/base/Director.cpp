#include "engine/Director.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes released at exit still talk to the scheduler.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()) {
    // Actions step before every other update of the frame.
    scheduler_->scheduleUpdate(actionManager_.get(), INT32_MIN, false,
                               [this](float dt) { actionManager_->update(dt); });
}

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return;
    frameSize_ = {widthPixels, heightPixels};
    updateVisibleSize();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) return;
    designSize_ = {width, height};
    updateVisibleSize();
}

void Director::updateVisibleSize() {
    float scale = frameSize_.width / designSize_.width;
    visibleSize_ = {designSize_.width, frameSize_.height / scale};
}

float Director::getFrameScale() const { return frameSize_.width / designSize_.width; }

Vec2 Director::convertWindowPixelsToPoints(float x, float y) const {
    float scale = getFrameScale();
    return {x / scale, visibleSize_.height - y / scale};
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    runningScene_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    nextScene_ = scene;
}

void Director::applyPendingScene() {
    if (!nextScene_) return;
    RefPtr<Scene> old = std::move(runningScene_);
    runningScene_ = std::move(nextScene_);
    eventDispatcher_->cancelAllTouches();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old.reset();
    runningScene_->onEnter();
}

void Director::reset() {
    endRequested_ = false;
    eventDispatcher_->cancelAllTouches();
    nextScene_.reset();
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_.reset();
    }
    AutoreleasePool::getInstance().clear();
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        mainThreadQueue_.clear();
    }
    input_.clear();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    scheduler_->unscheduleAll();
    scheduler_->scheduleUpdate(actionManager_.get(), INT32_MIN, false,
                               [this](float dt) { actionManager_->update(dt); });
    scheduler_->setTimeScale(1);
    animating_ = true;
    drawingEnabled_ = true;
    drawNextFrame_ = false;
    afterDraw_ = nullptr;
    inputObserver_ = nullptr;
    totalFrames_ = 0;
    elapsedTime_ = 0;
}

void Director::runOnMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadQueue_.push_back(std::move(function));
}

void Director::runMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        batch.swap(mainThreadQueue_);
    }
    for (auto& function : batch) function();
}

void Director::queueTouchBegan(int id, const Vec2& location) { input_.push_back({InputEvent::BEGAN, id, location, KeyCode::OTHER}); }
void Director::queueTouchMoved(int id, const Vec2& location) { input_.push_back({InputEvent::MOVED, id, location, KeyCode::OTHER}); }
void Director::queueTouchEnded(int id, const Vec2& location) { input_.push_back({InputEvent::ENDED, id, location, KeyCode::OTHER}); }
void Director::queueKey(KeyCode key, bool pressed) {
    input_.push_back({pressed ? InputEvent::KEY_DOWN : InputEvent::KEY_UP, 0, {}, key});
}

void Director::deliverInput() {
    // Events queued while these are delivered wait for the next frame.
    delivering_.swap(input_);
    for (const auto& e : delivering_) {
        if (inputObserver_) inputObserver_(totalFrames_, e);
        switch (e.kind) {
        case InputEvent::BEGAN: eventDispatcher_->dispatchTouchBegan(e.id, e.location); break;
        case InputEvent::MOVED: eventDispatcher_->dispatchTouchMoved(e.id, e.location); break;
        case InputEvent::ENDED: eventDispatcher_->dispatchTouchEnded(e.id, e.location); break;
        case InputEvent::KEY_DOWN: eventDispatcher_->dispatchKey(e.key, true); break;
        case InputEvent::KEY_UP: eventDispatcher_->dispatchKey(e.key, false); break;
        }
    }
    delivering_.clear();
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

void Director::drawScene() {
    if (!runningScene_) return;
    renderer_->beginFrame(clearColor_);
    if (!renderer_->isNull() && TextureCache::getInstance()->isDecodeOnFirstUse()) {
        // Pictures are decoded when first drawn: rather than one after another as the draws
        // reach them, the frame is recorded first, the pictures it draws decode together on
        // worker threads, and the draws go out as their pictures come in. While a picture is
        // still decoding, the backend makes room for it. (Only for it: the backend's copy of a
        // later picture can then reuse the memory an earlier one let go, less memory at the peak
        // for the same time.)
        // The backend may take big pictures straight from their files a band at a time at their
        // draw instead (then they are never whole in memory); those are left out here.
        DrawRecorder recording(false);
        runningScene_->visit(recording, AffineTransform::IDENTITY);
        streamed_.clear();
        decoded_.clear();
        const std::vector<Texture2D*>& drawn = recording.getTextures();
        const bool alone = std::count_if(drawn.begin(), drawn.end(), [](Texture2D* texture) {
                               return texture && texture->isAwaitingFirstDecode();
                           }) == 1;
        for (Texture2D* texture : drawn) {
            const bool streams = texture && texture->isAwaitingFirstDecode() && renderer_->streamsPicture(texture, alone);
            (streams ? streamed_ : decoded_).push_back(texture);
        }
        std::vector<int> rows;  // of each, the rows the frame draws (all of them unless asked)
        if (TextureCache::getInstance()->isDecodeOnlyRowsDrawn()) {
            for (Texture2D* texture : decoded_) rows.push_back(recording.getRowsDrawn(texture));
        }
        PictureDecodes decodes(decoded_, rows);
        recording.replay(*renderer_, [&](Texture2D* texture) {
            if (!streamed_.empty() && std::find(streamed_.begin(), streamed_.end(), texture) != streamed_.end()) {
                renderer_->streamPicture(texture);
                return;
            }
            if (!decodes.isReady(texture)) renderer_->prepare(texture);
            decodes.handOver(texture);
        });
    } else {
        runningScene_->visit(*renderer_, AffineTransform::IDENTITY);
    }
    renderer_->endFrame();
    if (afterDraw_) afterDraw_();
}

void Director::mainLoop(float dtSeconds) {
    if (!animating_) return;
    deltaTime_ = dtSeconds;
    applyPendingScene();
    deliverInput();
    runMainThreadQueue();
    scheduler_->update(dtSeconds);
    if (drawingEnabled_ || drawNextFrame_) {
        drawNextFrame_ = false;
        drawScene();
    }
    AutoreleasePool::getInstance().clear();
    ++totalFrames_;
    elapsedTime_ += dtSeconds;
}

} // namespace engine
