#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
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
    // Pictures with an alpha channel decode as RGBA already; only the others are converted.
    SDL_Surface* rgba = loaded->format->format == SDL_PIXELFORMAT_RGBA32
                            ? loaded
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba != loaded) SDL_FreeSurface(loaded);
    if (!rgba) return false;
    width = rgba->w;
    height = rgba->h;
    const size_t rowBytes = size_t(width) * 4;
    SDL_LockSurface(rgba);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row straight from the surface, never zero-filled first.
    pixels.clear();
    pixels.reserve(rowBytes * size_t(height));
    if (size_t(rgba->pitch) == rowBytes) {
        pixels.insert(pixels.end(), source, source + rowBytes * size_t(height));
    } else {
        for (int row = 0; row < height; ++row) {
            const uint8_t* line = source + size_t(row) * size_t(rgba->pitch);
            pixels.insert(pixels.end(), line, line + rowBytes);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::readSize(const std::string& fullPath, int& width, int& height) {
    FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    auto byte = [file] { return std::fgetc(file); };
    auto big16 = [&] {
        int a = byte(), b = byte();
        return a < 0 || b < 0 ? -1 : a << 8 | b;
    };
    bool ok = false;
    uint8_t head[24];
    size_t got = std::fread(head, 1, sizeof head, file);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == sizeof head && std::memcmp(head, kPng, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        auto big32 = [&](int at) { return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]; };
        uint32_t w = big32(16), h = big32(20);
        ok = w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
        width = int(w);
        height = int(h);
    } else if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
        // JPEG: walk the segments to the frame header (SOF0-SOF15 but DHT, JPG and DAC).
        std::fseek(file, 2, SEEK_SET);
        for (int segments = 0; segments < 1024 && !ok; ++segments) {
            int marker = byte();
            while (marker == 0xFF) marker = byte();
            if (marker < 0 || marker == 0xD9 || marker == 0xDA) break;
            int length = big16();
            if (length < 2) break;
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                byte();  // precision
                height = big16();
                width = big16();
                ok = width > 0 && height > 0;
                break;
            }
            if (std::fseek(file, length - 2, SEEK_CUR) != 0) break;
        }
    }
    std::fclose(file);
    return ok;
}

bool Image::writePng(const std::string& fullPath, const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;  // set across setjmp
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // Screenshots are written while the game waits: the quickest deflate level, and the
        // filter that suits drawn pictures, cost a few per cent of size against the default.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int row = 0; row < height; ++row)
            png_write_row(png, const_cast<png_bytep>(pixels + size_t(row) * size_t(width) * 4));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(fullPath.c_str());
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
