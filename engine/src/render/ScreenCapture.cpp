/*
 * Passes a picture of the screen to a callback, as an image, a texture or a PNG file; the last two
 * are built on the first. An SdlRenderer supplies the pixels of a drawn frame, and any other
 * renderer gets a fully transparent picture of the frame's size. Both paths deliver through
 * runOnMainThread.
 */
#include "engine/ScreenCapture.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture2D.h"

namespace engine::ScreenCapture {

void captureScreenImage(std::function<void(Image*)> callback) {
    Director* director = Director::getInstance();
    auto deliver = [callback](RefPtr<Image> image) {
        // The task's own RefPtr holds the image until the callback has run, which gets only a raw
        // pointer.
        Director::getInstance()->runOnMainThread([callback, image] {
            if (callback) callback(image.get());
        });
    };
    if (auto* backend = dynamic_cast<SdlRenderer*>(director->getRenderer())) {
        backend->captureNextFrame([deliver](std::vector<uint8_t> rgba, int width, int height) {
            deliver(Image::createWithRGBA(rgba.data(), width, height));
        });
        director->drawNextFrame();  // also in a run that otherwise draws nothing
        return;
    }
    Size frame = director->getFrameSize();
    // A width of 0.4 rounds to 0 and is raised to 1, so the buffer holds at least 4 bytes.
    int w = std::max(1, int(std::lround(frame.width))), h = std::max(1, int(std::lround(frame.height)));
    std::vector<uint8_t> blank(size_t(w) * size_t(h) * 4, 0);
    deliver(Image::createWithRGBA(blank.data(), w, h));
}

void captureScreenTexture(std::function<void(Texture2D*)> callback) {
    captureScreenImage([callback](Image* image) {
        Texture2D* texture = image ? Texture2D::createWithImage(image) : nullptr;
        if (callback) callback(texture);
    });
}

void captureScreenToFile(const std::string& fullPath, std::function<void(bool)> callback) {
    captureScreenImage([fullPath, callback](Image* image) {
        // False means either no image or a failed save.
        bool ok = image && image->saveToPng(fullPath);
        if (callback) callback(ok);
    });
}

} // namespace engine::ScreenCapture
