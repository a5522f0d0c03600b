/*
 * Keeps textures by the full path of their file and loads them at once, in a batch or in the
 * background. addImage and addImages first try addDeferred, which needs only the picture's size,
 * and otherwise decode. addImageAsync queues a job for workerLoop, which posts drainCompleted to
 * the main thread, where finishAsync makes the texture and runs the callbacks. textures_ and
 * pending_ have no lock and belong to the main thread; jobsMutex_ guards jobs_, completed_ and
 * quit_.
 */
#include "engine/TextureCache.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. Jobs still queued are dropped, while a decode under way is finished before
        // join returns.
        quit_ = true;
    }
    jobsReady_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Different spellings of a path that resolve to the same file share one key. Empty means not
// found, except that an absolute path stands for itself.
std::string TextureCache::keyFor(const std::string& path) const {
    if (path.empty()) return {};
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() && path.front() == '/') full = path;
    return full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // Asked again by the full path it is cached under (particle bursts do): no look-up on disk.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
    std::string key = keyFor(path);
    if (key.empty()) {
        if (!path.empty()) warnOnce(path, "textures", "no image %s in the search paths", path.c_str());
        return nullptr;
    }
    // The path may be a new spelling of a file that is already loaded, so the resolved key is
    // tried as well.
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    if (Texture2D* deferred = addDeferred(key)) return deferred;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool ok = Image::decodeFile(key, pixels, width, height);
    return addDecoded(key, std::move(pixels), width, height, ok);
}

// Makes a texture that knows its size but has not read its pixels. Null tells the caller to decode
// now, either because deferring is off or because the size could not be read.
Texture2D* TextureCache::addDeferred(const std::string& key) {
    int width = 0, height = 0;
    if (!decodeOnFirstUse_ || !Image::readSize(key, width, height)) return nullptr;
    Texture2D* texture = createWith<Texture2D>([&](Texture2D& t) { return t.initWithFileDeferred(key, width, height); });
    if (texture) textures_[key] = texture;
    return texture;
}

// The common end of addImage and addImages. A failed decode warns and stores nothing, so a later
// request tries the file again; the returned pointer is kept alive by the map.
Texture2D* TextureCache::addDecoded(const std::string& key, std::vector<uint8_t> pixels, int width, int height, bool ok) {
    if (!ok) {
        warnOnce(key, "textures", "cannot decode %s", key.c_str());
        return nullptr;
    }
    // The decoded pixels move into the texture: no second copy is ever alive.
    Texture2D* texture = Texture2D::createWithPixels(std::move(pixels), width, height);
    if (!texture) return nullptr;
    texture->setPath(key);
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImages(const std::vector<std::string>& paths) {
    // The files not loaded yet, each once.
    std::vector<Decoded> work;
    for (const std::string& path : paths) {
        std::string key = keyFor(path);
        if (key.empty()) {
            if (!path.empty()) warnOnce(path, "textures", "no image %s in the search paths", path.c_str());
            continue;
        }
        if (textures_.count(key) || addDeferred(key)) continue;
        // Files waiting in this batch are not in textures_ yet, so a repeated path has to be
        // looked for here or it would be decoded twice.
        if (std::any_of(work.begin(), work.end(), [&](const Decoded& d) { return d.fullPath == key; })) continue;
        work.push_back({key, {}, 0, 0, false});
    }
    // Decoding runs on worker threads; the textures are made here, on the calling thread.
    Image::decodeFiles(work, std::min(4u, std::thread::hardware_concurrency()));
    for (Decoded& d : work) addDecoded(d.fullPath, std::move(d.pixels), d.width, d.height, d.ok);
}

// An empty path is answered with null before the call returns; the other outcomes reach the
// callback through runOnMainThread.
void TextureCache::addImageAsync(const std::string& path, LoadCallback callback) {
    if (path.empty()) {
        if (callback) callback(nullptr);
        return;
    }
    std::string key = keyFor(path);
    // The lambda holds a RefPtr, so the texture survives until the callback has run, even if it is
    // removed from the cache meanwhile.
    auto finishLater = [callback](RefPtr<Texture2D> texture) {
        Director::getInstance()->runOnMainThread([callback, texture] {
            if (callback) callback(texture.get());
        });
    };
    if (key.empty()) {
        finishLater(nullptr);
        return;
    }
    if (auto it = textures_.find(key); it != textures_.end()) {
        finishLater(it->second);
        return;
    }
    // Requests for a file that is still loading join the first one's entry. Three calls for one
    // path give one job and three callbacks.
    auto [entry, inserted] = pending_.try_emplace(key);
    entry->second.callbacks.push_back(std::move(callback));
    if (!inserted) {
        // A completion dropped by a director reset is picked up by the next drain.
        Director::getInstance()->runOnMainThread([this] { drainCompleted(); });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobs_.push_back({key});
        // The thread is started by the first job and then stays joinable until the destructor, so
        // there is only ever one worker.
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    jobsReady_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex_);
            // The condition covers spurious wake-ups and also a job queued while the worker was
            // busy decoding and not waiting.
            jobsReady_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        // Decoding runs outside the lock, so the main thread can queue more jobs meanwhile.
        bool ok = Image::decodeFile(job.fullPath, pixels, width, height);
        // The decoded pixels travel to the main thread by value; only there do Refs get made.
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            completed_.push_back({std::move(job.fullPath), std::move(pixels), width, height, ok});
        }
        // One drain takes everything finished so far, so a later one may find the list empty and
        // do nothing.
        Director::getInstance()->runOnMainThread([this] { drainCompleted(); });
    }
    // SDL keeps per-thread state (its error message) that only its own threads free by themselves.
    SDL_TLSCleanup();
}

void TextureCache::drainCompleted() {
    std::deque<Decoded> done;
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        // Swapping the list out lets the callbacks run without the lock. One that calls
        // addImageAsync takes jobsMutex_ itself and would deadlock if it were still held here.
        done.swap(completed_);
    }
    for (auto& result : done) finishAsync(result.fullPath, std::move(result.pixels), result.width, result.height, result.ok);
}

void TextureCache::finishAsync(const std::string& fullPath, std::vector<uint8_t> pixels, int width, int height, bool ok) {
    auto it = pending_.find(fullPath);
    if (it == pending_.end()) return;
    std::vector<LoadCallback> callbacks = std::move(it->second.callbacks);
    // The entry goes before the callbacks run, so one that asks for the same path again starts a
    // new request instead of changing the list being walked.
    pending_.erase(it);
    RefPtr<Texture2D> texture;
    // addImage may have loaded the file while the worker was decoding it. The cached texture then
    // wins, so that everyone shares one, and the fresh pixels are dropped.
    if (auto cached = textures_.find(fullPath); cached != textures_.end()) {
        texture = cached->second;
    } else if (ok) {
        texture = Texture2D::createWithPixels(std::move(pixels), width, height);
        if (texture) {
            texture->setPath(fullPath);
            textures_[fullPath] = texture;
        }
    }
    // The local RefPtr keeps the texture alive even if one of the callbacks removes it from the
    // cache. After a failure they get null.
    for (auto& callback : callbacks) {
        if (callback) callback(texture.get());
    }
}

// The key is stored as given, without a path look-up, and replaces any texture already under it.
void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (key.empty() || !texture) return;
    textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    if (it == textures_.end()) it = textures_.find(keyFor(path));
    return it == textures_.end() ? nullptr : it->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, value] : textures_) {
        if (value.get() == texture) return key;
    }
    return {};
}

// The walk does not stop at the first match, since addTexture can store one texture under several
// keys.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
    }
}

// The path is resolved on disk only when nothing was stored under its literal form.
void TextureCache::removeTextureForKey(const std::string& path) {
    if (textures_.erase(path) == 0) textures_.erase(keyFor(path));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means only the map still holds the texture.
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

} // namespace engine
