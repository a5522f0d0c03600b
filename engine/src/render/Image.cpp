#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>


namespace engine {

namespace {

void initImageLibrary() {
    // Loading the codec libraries is not thread-safe; do it once before any decode.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

} // namespace

bool Image::decodeFile(const std::string& fullPath, std::vector<uint8_t>& pixels, int& width, int& height) {
    if (fullPath.empty()) return false;
    initImageLibrary();
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    width = rgba->w;
    height = rgba->h;
    pixels.resize(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < height; ++row) {
        std::memcpy(pixels.data() + size_t(row) * size_t(width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch), size_t(width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::writePng(const std::string& fullPath, const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    initImageLibrary();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, fullPath.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

Image* Image::createWithFile(const std::string& fullPath) {
    return createWith<Image>([&](Image& i) { return i.initWithFile(fullPath); });
}

Image* Image::createWithRGBA(const uint8_t* pixels, int width, int height) {
    return createWith<Image>([&](Image& i) { return i.initWithRGBA(pixels, width, height); });
}

bool Image::initWithFile(const std::string& fullPath) { return decodeFile(fullPath, pixels_, width_, height_); }

bool Image::initWithRGBA(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    pixels_.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    width_ = width;
    height_ = height;
    return true;
}

uint32_t Image::getPixelRGBA(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool Image::saveToPng(const std::string& fullPath) const { return writePng(fullPath, pixels_.data(), width_, height_); }

} // namespace engine
