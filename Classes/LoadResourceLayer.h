#pragma once
// A black screen with the title that loads a queue of images in the background, registers the
// queued sprite-sheet frame lists once every image is in, and calls back once when its smoothed
// percentage reaches 100.
//
// Progress: each finished image sets the target to loaded × 100 / queued and the speed so that
// the shown percentage covers the new distance in about 0.2 s. An empty queue still takes
// 100 / 150 s. The shown percentage is not drawn.

#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine { class Texture2D; }

class LoadResourceLayer : public engine::LayerColor {
public:
    // Run once, with the layer, when loading is complete.
    using FinishedCallback = std::function<void(engine::Ref* layer)>;

    static LoadResourceLayer* create(FinishedCallback callback);
    bool init(FinishedCallback callback);

    // Queues an image (the empty path stands for nothing to load and completes at once).
    void addImage(const std::string& path);
    // Queues a frame list and the image of its sheet; both count as one entry.
    void addPlist(const std::string& plist, const std::string& image);
    // Starts the asynchronous loads through the texture cache.
    void startLoad();
    // One image is in (null when there was nothing to load or it failed).
    void loadingCallBack(engine::Texture2D* texture);
    // Registers every queued frame list with the sprite-frame cache, in queue order.
    void loadPlists();
    void update(float dt) override;

    const std::vector<std::string>& getImages() const { return images; }
    const std::vector<std::string>& getPlists() const { return plists; }
    float getTargetPercent() const { return targetPercent; }
    float getShownPercent() const { return shownPercent; }
    int getPercentSpeed() const { return percentSpeed; }
    int getTotalCount() const { return totalCount; }
    int getLoadedCount() const { return loadedCount; }

private:
    std::vector<std::string> images;
    std::vector<std::string> plists;
    FinishedCallback onFinished;
    float targetPercent = 0;
    float shownPercent = 0;
    int percentSpeed = 0;  // percent per second
    int totalCount = 0;
    int loadedCount = 0;
};
