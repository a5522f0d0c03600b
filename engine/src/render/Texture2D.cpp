#include "engine/Texture2D.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include <SDL.h>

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
    if (deferred_ || partial_) {
        Image::Decoded decoded{path_, {}, 0, 0, false};
        decoded.ok = Image::decodeFile(path_, decoded.pixels, decoded.width, decoded.height);
        takeDecoded(decoded);
    }
    return pixels_;
}

void Texture2D::takeDecoded(Image::Decoded& decoded) const {
    deferred_ = false;
    partial_ = false;
    // A picture that changed size on disk since is not taken: its frames were cut for this one.
    const size_t rowBytes = size_t(width_) * 4;
    if (decoded.ok && decoded.width == width_ && decoded.height == height_ && !decoded.pixels.empty() &&
        decoded.pixels.size() % rowBytes == 0 && decoded.pixels.size() <= rowBytes * size_t(height_)) {
        pixels_ = std::move(decoded.pixels);
        partial_ = pixels_.size() < rowBytes * size_t(height_);
    } else {
        warnOnce(path_, "textures", "cannot decode %s", path_.c_str());
    }
}

const std::vector<uint8_t>& Texture2D::getPixelsDecodedSoFar(int& rows) const {
    const std::vector<uint8_t>& decoded = deferred_ ? pixels() : pixels_;
    rows = width_ > 0 ? int(decoded.size() / (size_t(width_) * 4)) : 0;
    return decoded;
}

int Texture2D::rowsReachedBy(float v) const {
    const float row = v * float(height_);
    if (!(row < float(height_ - 1))) return height_;  // the bottom, or beyond (NaN too)
    return std::max(1, int(row) + 2);
}

PictureDecodes::PictureDecodes(const std::vector<Texture2D*>& textures, const std::vector<int>& firstRows) {
    for (size_t i = 0; i < textures.size(); ++i) {
        Texture2D* texture = textures[i];
        if (!texture || !texture->isAwaitingFirstDecode()) continue;
        if (std::find(textures_.begin(), textures_.end(), texture) != textures_.end()) continue;
        textures_.emplace_back(texture);
        const int rows = i < firstRows.size() ? firstRows[i] : 0;
        files_.push_back({texture->getPath(), {}, 0, 0, false, rows});
        // The pixels' memory is taken here, on the drawing thread (a PNG's filter bytes too), and
        // only filled by the workers: once the backend has its copy and lets them go, its copy
        // of the next picture can reuse memory already touched instead of fresh pages.
        const size_t w = size_t(texture->getPixelsWide()), h = size_t(texture->getPixelsHigh());
        files_.back().pixels.reserve(h * (w * 4 + 1));
    }
    done_.assign(files_.size(), false);
    handedOver_.assign(files_.size(), false);
    const size_t threads = std::min<size_t>(files_.size(), std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    try {
        for (size_t t = 0; t < threads; ++t) {
            workers_.emplace_back([this] {
                work();
                // SDL keeps per-thread state (its error message) that only its own threads free.
                SDL_TLSCleanup();
            });
        }
    } catch (const std::system_error&) {
        // No thread to be had: what the ones started do not take, this one decodes now.
        if (workers_.empty()) work();
    }
}

PictureDecodes::~PictureDecodes() {
    for (std::thread& worker : workers_) worker.join();
    for (const RefPtr<Texture2D>& texture : textures_) handOver(texture.get());
}

void PictureDecodes::work() {
    // In the order given: the picture drawn first is ready first.
    for (size_t i = next_++; i < files_.size(); i = next_++) {
        Image::Decoded& file = files_[i];
        file.ok = Image::decodeFile(file.fullPath, file.pixels, file.width, file.height, file.firstRows);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_[i] = true;
        }
        decoded_.notify_all();
    }
}

bool PictureDecodes::isReady(const Texture2D* texture) {
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].get() != texture) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        return done_[i];
    }
    return true;
}

void PictureDecodes::handOver(Texture2D* texture) {
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].get() != texture) continue;
        if (handedOver_[i]) return;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            decoded_.wait(lock, [&] { return bool(done_[i]); });
        }
        handedOver_[i] = true;
        texture->takeDecoded(files_[i]);
        return;
    }
}

bool Texture2D::releasePixels() {
    std::vector<uint8_t> gone;
    return takePixels(gone);  // "pixels_ = {}" would keep their memory
}

bool Texture2D::takePixels(std::vector<uint8_t>& out) {
    // Pixels set since the file was read are the only copy: they stay.
    if (path_.empty() || pixels_.empty() || pixelsVersion_ != filePixelsVersion_) return false;
    out = std::move(pixels_);
    pixels_ = std::vector<uint8_t>();
    deferred_ = true;
    partial_ = false;
    return true;
}

Size Texture2D::getContentSize() const {
    float factor = Director::getInstance()->getContentScaleFactor();
    return {float(width_) / factor, float(height_) / factor};
}

void Texture2D::setPixels(std::vector<uint8_t> pixels, int width, int height) {
    pixels_ = std::move(pixels);
    deferred_ = false;
    partial_ = false;
    width_ = width;
    height_ = height;
    ++pixelsVersion_;
}

} // namespace engine
