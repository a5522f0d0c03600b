#pragma once
// Textures by file, loaded once and shared.
//
// Keys are full paths (names are resolved through FileUtils). Asynchronous loads decode on one
// worker thread and complete on the main thread through Director::runOnMainThread, so the
// call-back always runs on a later frame than the request; a request for the empty path
// completes at once with a null texture.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Image.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D;

class TextureCache {
public:
    using LoadCallback = std::function<void(Texture2D*)>;

    static TextureCache* getInstance();
    ~TextureCache();

    // Loads (or finds) the texture of a resource name or full path; null when unreadable.
    Texture2D* addImage(const std::string& path);
    // With decoding on first use (the desktop host's, headless and in a window), pictures are
    // only measured when loaded and decoded the first time their pixels are asked for
    // (Texture2D; a frame drawn decodes its new pictures together). Off by default.
    void setDecodeOnFirstUse(bool onFirstUse) { decodeOnFirstUse_ = onFirstUse; }
    bool isDecodeOnFirstUse() const { return decodeOnFirstUse_; }
    // With decoding on first use, a frame decodes its new pictures only down to the lowest row
    // it draws of them (the rest is decoded when something asks for it: a later frame drawing
    // lower). For runs that draw a frame or two (a headless screenshot). Off by default.
    void setDecodeOnlyRowsDrawn(bool onlyDrawn) { decodeOnlyRowsDrawn_ = onlyDrawn; }
    bool isDecodeOnlyRowsDrawn() const { return decodeOnlyRowsDrawn_; }
    // Loads every picture of `paths` not loaded yet, decoding them in parallel on worker threads
    // (the textures are made on the calling thread); returns once all are in the cache. Files
    // that cannot be read are left out, as addImage leaves them.
    void addImages(const std::vector<std::string>& paths);
    // Loads in the background; `callback` gets the texture (null on failure) on the main thread.
    void addImageAsync(const std::string& path, LoadCallback callback);
    // Adds a texture made in code under a key of the caller's choosing.
    void addTexture(const std::string& key, Texture2D* texture);

    Texture2D* getTextureForKey(const std::string& path) const;
    // The key a texture is cached under; empty when it is not cached.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops every texture nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // Files being decoded for asynchronous loads and not yet handed over.
    size_t getPendingAsyncCount() const { return pending_.size(); }

private:
    TextureCache() = default;
    struct Job {
        std::string fullPath;
    };
    struct Pending {
        std::vector<LoadCallback> callbacks;
    };
    using Decoded = Image::Decoded;
    std::string keyFor(const std::string& path) const;
    Texture2D* addDeferred(const std::string& key);
    Texture2D* addDecoded(const std::string& key, std::vector<uint8_t> pixels, int width, int height, bool ok);
    void workerLoop();
    void drainCompleted();
    void finishAsync(const std::string& fullPath, std::vector<uint8_t> pixels, int width, int height, bool ok);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    std::unordered_map<std::string, Pending> pending_;  // main thread only

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::deque<Decoded> completed_;
    bool quit_ = false;
    bool decodeOnFirstUse_ = false;
    bool decodeOnlyRowsDrawn_ = false;
    std::thread worker_;
};

} // namespace engine
