#pragma once
// A texture: an image's pixels as the renderer samples them.
//
// Sizes are known on every backend: the size in pixels, and in points (pixels divided by the
// director's content scale factor; with 0.5 an image pixel is 2 points). The decoded RGBA pixels
// stay with the texture (render-to-texture and screenshots read them; a backend uploads them
// lazily when the texture is first drawn and again after `setPixels`). A texture made as a render
// target by a drawing backend may have no pixels at all: `hasPixels()` says so.
//
// A texture of a picture file may hold off decoding it (`initWithFileDeferred`): its size is
// known at once and its pixels are decoded the first time anything asks for them, so a run
// that never draws never decodes. Once a backend has its own copy, the pixels of such a texture
// can be let go again (`releasePixels`); they are decoded anew should they be asked for.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

// What a drawing backend keeps per texture (an SDL texture, for instance). Owned by the texture.
class TextureBackendData {
public:
    virtual ~TextureBackendData() = default;
};

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Takes a copy of the image's pixels.
    static Texture2D* createWithImage(const Image* image);
    // Takes `pixels` (width × height × 4 bytes, RGBA, top row first).
    static Texture2D* createWithPixels(std::vector<uint8_t> pixels, int width, int height);
    // A texture of a given size with no pixels (render targets, headless captures).
    static Texture2D* createWithSize(int widthPixels, int heightPixels);

    bool initWithImage(const Image* image);
    bool initWithPixels(std::vector<uint8_t> pixels, int width, int height);
    bool initWithSize(int widthPixels, int heightPixels);
    // The picture at `fullPath`, of the given size, decoded on first use.
    bool initWithFileDeferred(const std::string& fullPath, int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSizeInPixels() const { return {float(width_), float(height_)}; }
    // Size in points: pixels / the director's content scale factor.
    Size getContentSize() const;

    // Both decode a deferred picture first (an unreadable one then has no pixels), and always
    // give the whole picture.
    bool hasPixels() const { return !pixels().empty(); }
    const std::vector<uint8_t>& getPixels() const { return pixels(); }
    // The pixels as decoded so far, and in `rows` how many rows from the top they hold: a frame
    // that draws only the top of a picture may have had only that much decoded (PictureDecodes).
    // For a backend's upload; a deferred picture is decoded whole first.
    const std::vector<uint8_t>& getPixelsDecodedSoFar(int& rows) const;
    // The rows from the top that a draw reaching down to texture coordinate `v` samples, with a
    // row to spare (filtering reads the next one); at least 1, at most the picture's.
    int rowsReachedBy(float v) const;
    // True while the pixels hold memory (decoded, or given).
    bool arePixelsInMemory() const { return pixels_.capacity() != 0; }
    // A picture whose file was never decoded and that no backend holds yet: the first draw
    // decodes it (or a PictureDecodes before).
    bool isAwaitingFirstDecode() const { return deferred_ && !backend_; }
    // Lets the pixels of a texture read from a file go (a backend has uploaded them); false,
    // keeping them, for a texture that could not have them back.
    bool releasePixels();
    // Moves the pixels of a texture read from a file out into `out`, leaving the texture as
    // `releasePixels` does (a backend uploading them may change them on the way); false, with
    // `out` untouched, for a texture that could not have them back.
    bool takePixels(std::vector<uint8_t>& out);
    // Replaces the pixels (same or new size); the backend uploads them again before next use.
    void setPixels(std::vector<uint8_t> pixels, int width, int height);
    // Grows each time the pixels change, so a backend knows its copy is stale.
    uint64_t getPixelsVersion() const { return pixelsVersion_; }

    // Where the texture came from (the full path for files; empty for generated ones).
    const std::string& getPath() const { return path_; }
    // A texture given its file's pixels names the file here, so they can be read again later.
    void setPath(const std::string& path) {
        path_ = path;
        filePixelsVersion_ = pixelsVersion_;
    }

    // Linear filtering (default) or nearest-pixel sampling.
    void setAntiAliased(bool antiAliased) { antiAliased_ = antiAliased; }
    bool isAntiAliased() const { return antiAliased_; }

    // Backend data, created by the backend that draws the texture.
    TextureBackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<TextureBackendData> data) { backend_ = std::move(data); }

private:
    friend class PictureDecodes;
    const std::vector<uint8_t>& pixels() const;
    void takeDecoded(Image::Decoded& decoded) const;

    mutable std::vector<uint8_t> pixels_;
    mutable bool deferred_ = false;  // pixels_ to be decoded from path_ when asked for
    mutable bool partial_ = false;   // pixels_ hold only the top rows of the file's picture
    int width_ = 0, height_ = 0;
    uint64_t pixelsVersion_ = 0;
    uint64_t filePixelsVersion_ = 0;  // the version whose pixels are the file's
    std::string path_;
    bool antiAliased_ = true;
    std::unique_ptr<TextureBackendData> backend_;
};

// Decodes the pictures of `textures` that await their first decode on worker threads, several
// at a time and in the order given, while the caller goes on (a frame about to be drawn starts
// the pictures it draws, and draws each as soon as it is ready). `handOver` waits for one
// picture and gives its texture the pixels; the others are left as they are. Main thread only;
// whatever was not handed over is handed over when it goes.
class PictureDecodes {
public:
    // With `firstRows` (one for each texture, > 0), each picture is decoded down to that row only
    // (its texture then holds that much; the rest is decoded should anything ask for it).
    explicit PictureDecodes(const std::vector<Texture2D*>& textures, const std::vector<int>& firstRows = {});
    ~PictureDecodes();
    PictureDecodes(const PictureDecodes&) = delete;
    PictureDecodes& operator=(const PictureDecodes&) = delete;

    // Nothing for a texture not being decoded here, or already handed over.
    void handOver(Texture2D* texture);
    // True once `texture`'s picture is decoded (handOver would not wait), and for a texture not
    // being decoded here.
    bool isReady(const Texture2D* texture);
    size_t size() const { return textures_.size(); }

private:
    void work();

    std::vector<RefPtr<Texture2D>> textures_;
    std::vector<Image::Decoded> files_;  // the workers' only state, one entry each
    std::vector<bool> done_;             // under mutex_
    std::vector<bool> handedOver_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable decoded_;
    std::vector<std::thread> workers_;
};

} // namespace engine
