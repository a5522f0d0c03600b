#include "LoadResourceLayer.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
// An empty queue fills the bar at this speed: 100 % in about 0.67 s.
constexpr int kEmptyQueueSpeed = 150;
// A new distance is covered in 1 / this many seconds.
constexpr float kCatchUpRate = 5;
}  // namespace

LoadResourceLayer* LoadResourceLayer::create(FinishedCallback callback) {
    return createAndInit<LoadResourceLayer>(std::move(callback));
}

bool LoadResourceLayer::init(FinishedCallback callback) {
    if (!initWithColor(Color4B(0, 0, 0, 255))) return false;
    onFinished = std::move(callback);
    scheduleUpdate();
    const Size win = Director::getInstance()->getVisibleSize();
    if (Sprite* title = Sprite::create("gametitle.png")) {
        title->setPosition(win.width / 2, 0.65f * win.height);
        addChild(title);
    }
    if (Sprite* bar = Sprite::create("img_power_empty.png")) {
        bar->setPosition(win.width / 2, 150);
        addChild(bar);
    }
    return true;
}

void LoadResourceLayer::addImage(const std::string& path) {
    images.push_back(path);
    totalCount += 1;
}

void LoadResourceLayer::addPlist(const std::string& plist, const std::string& image) {
    plists.push_back(plist);
    images.push_back(image);
    totalCount += 1;
}

void LoadResourceLayer::startLoad() {
    if (images.empty()) {
        loadingCallBack(nullptr);
        return;
    }
    // The queue is copied: a completion that arrives at once must not walk a list it may grow.
    const std::vector<std::string> queue = images;
    RefPtr<LoadResourceLayer> self(this);  // a late image must not reach a layer already gone
    for (const std::string& image : queue)
        TextureCache::getInstance()->addImageAsync(image, [self](Texture2D* texture) { self->loadingCallBack(texture); });
}

void LoadResourceLayer::loadingCallBack(Texture2D*) {
    if (totalCount < 1) {
        targetPercent = 100;
        percentSpeed = kEmptyQueueSpeed;
    } else {
        loadedCount += 1;
        targetPercent = static_cast<float>(loadedCount) * 100 / static_cast<float>(totalCount);
        percentSpeed = static_cast<int>((targetPercent - shownPercent) * kCatchUpRate);
        // A distance under 0.2 % would give no speed at all, and the screen would never finish.
        if (percentSpeed < 1 && shownPercent < targetPercent) percentSpeed = 1;
    }
    if (loadedCount == static_cast<int>(images.size()) && !plists.empty()) loadPlists();
}

void LoadResourceLayer::loadPlists() {
    for (const std::string& plist : plists) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

void LoadResourceLayer::update(float dt) {
    shownPercent += static_cast<float>(percentSpeed) * dt;
    if (shownPercent >= targetPercent) percentSpeed = 0;
    if (shownPercent >= 100) {
        unscheduleUpdate();
        if (onFinished) onFinished(this);
    }
}
