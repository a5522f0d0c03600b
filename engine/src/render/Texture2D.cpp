#include "engine/Texture2D.h"

#include <algorithm>
#include <thread>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {

Texture2D::~Texture2D() = default;

Texture2D* Texture2D::createWithImage(const Image* image) {
    return createWith<Texture2D>([&](Texture2D& t) { return t.initWithImage(image); });
}

Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> pixels, int width, int height) {
    return createWith<Texture2D>([&](Texture2D& t) { return t.initWithPixels(std::move(pixels), width, height); });
}

Texture2D* Texture2D::createWithSize(int widthPixels, int heightPixels) {
    return createWith<Texture2D>([&](Texture2D& t) { return t.initWithSize(widthPixels, heightPixels); });
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0) return false;
    return initWithPixels(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::initWithPixels(std::vector<uint8_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 4) return false;
    setPixels(std::move(pixels), width, height);
    return true;
}

bool Texture2D::initWithSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return false;
    width_ = widthPixels;
    height_ = heightPixels;
    return true;
}

bool Texture2D::initWithFileDeferred(const std::string& fullPath, int width, int height) {
    if (fullPath.empty() || width <= 0 || height <= 0) return false;
    path_ = fullPath;
    width_ = width;
    height_ = height;
    deferred_ = true;
    filePixelsVersion_ = pixelsVersion_;
    return true;
}

const std::vector<uint8_t>& Texture2D::pixels() const {
    if (deferred_) {
        Image::Decoded decoded{path_, {}, 0, 0, false};
        decoded.ok = Image::decodeFile(path_, decoded.pixels, decoded.width, decoded.height);
        takeDecoded(decoded);
    }
    return pixels_;
}

void Texture2D::takeDecoded(Image::Decoded& decoded) const {
    deferred_ = false;
    // A picture that changed size on disk since is not taken: its frames were cut for this one.
    if (decoded.ok && decoded.width == width_ && decoded.height == height_) {
        pixels_ = std::move(decoded.pixels);
    } else {
        warnOnce(path_, "textures", "cannot decode %s", path_.c_str());
    }
}

void Texture2D::decodeBeforeDrawing(const std::vector<Texture2D*>& textures) {
    std::vector<Image::Decoded> files;
    std::vector<Texture2D*> waiting;
    for (Texture2D* texture : textures) {
        if (!texture || !texture->isAwaitingFirstDecode()) continue;
        if (std::find(waiting.begin(), waiting.end(), texture) != waiting.end()) continue;
        waiting.push_back(texture);
        files.push_back({texture->path_, {}, 0, 0, false});
    }
    Image::decodeFiles(files, std::min(8u, std::thread::hardware_concurrency()));
    for (size_t i = 0; i < waiting.size(); ++i) waiting[i]->takeDecoded(files[i]);
}

bool Texture2D::releasePixels() {
    // Pixels set since the file was read are the only copy: they stay.
    if (path_.empty() || pixels_.empty() || pixelsVersion_ != filePixelsVersion_) return false;
    pixels_ = {};
    deferred_ = true;
    return true;
}

Size Texture2D::getContentSize() const {
    float factor = Director::getInstance()->getContentScaleFactor();
    return {float(width_) / factor, float(height_) / factor};
}

void Texture2D::setPixels(std::vector<uint8_t> pixels, int width, int height) {
    pixels_ = std::move(pixels);
    deferred_ = false;
    width_ = width;
    height_ = height;
    ++pixelsVersion_;
}

} // namespace engine
