#pragma once
// Decoded RGBA pixels (8 bits per channel, straight alpha, top row first) and PNG reading and
// writing. Decoding runs on any thread; nothing here touches the renderer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    // Decodes a PNG (or any format SDL2_image reads) from a full path; null when unreadable.
    static Image* createWithFile(const std::string& fullPath);
    // Copies `width` × `height` RGBA pixels, top row first.
    static Image* createWithRGBA(const uint8_t* pixels, int width, int height);

    bool initWithFile(const std::string& fullPath);
    bool initWithRGBA(const uint8_t* pixels, int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return pixels_; }
    std::vector<uint8_t>& getData() { return pixels_; }
    // The pixel at (x, y), y counted from the top row.
    uint32_t getPixelRGBA(int x, int y) const;

    // Writes the pixels as a PNG; false when the file cannot be written.
    bool saveToPng(const std::string& fullPath) const;

    // Decodes a file into raw pixels without making a Ref (safe on a worker thread). With
    // `firstRows` (> 0) the pixels may hold only that many rows from the top (the size is the
    // whole picture's either way; pixels.size() says how many rows came).
    static bool decodeFile(const std::string& fullPath, std::vector<uint8_t>& pixels, int& width, int& height,
                           int firstRows = 0);
    // Decodes a `width` × `height` PNG or JPEG file of the kinds the game ships a band of rows at
    // a time, never whole: `band(firstRow, rows, pixels)` hears each band in turn, top first
    // (rows × width × 4 bytes, RGBA, its to change; gone once it returns). False when the file
    // is of another kind or size (before any band) or damaged (possibly after some): decodeFile
    // then reads it as it reads every file. Safe on a worker thread.
    static bool decodeFileInBands(const std::string& fullPath, int width, int height,
                                  const std::function<void(int firstRow, int rows, uint8_t* pixels)>& band);
    // A file to decode and what it decoded to.
    struct Decoded {
        std::string fullPath;
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        bool ok = false;
        int firstRows = 0;  // rows wanted from the top (0: all)
    };
    // Decodes every file of `files` (as decodeFile), several at a time on up to `threads`
    // threads, the calling one included; returns once all are done.
    static void decodeFiles(std::vector<Decoded>& files, unsigned threads);
    // The size of a PNG or JPEG from its header alone (nothing decoded); false for other files
    // and for headers that do not read.
    static bool readSize(const std::string& fullPath, int& width, int& height);
    // Writes `width` × `height` RGBA pixels (rows `stride` bytes apart; 0: width × 4) as a PNG;
    // false, leaving no file, when it cannot be written. Large pictures are compressed on
    // several threads.
    static bool writePng(const std::string& fullPath, const uint8_t* pixels, int width, int height, size_t stride = 0);

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

} // namespace engine
