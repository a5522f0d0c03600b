#pragma once
// The picture library behind the formats our own decoders do not read (the game ships PNG and
// JPEG only), opened at run time the first time one turns up: it brings tiff, webp and more.

#include <SDL_image.h>

#include <string>

namespace engine {

struct ImageLibrary {
    decltype(&IMG_Init) init;
    decltype(&IMG_Load_RW) loadRW;
};

inline constexpr const char* kImageSoname = "libSDL2_image-2.0.so.0";

// Fills `table` from the library `soname`; false, and why in `error`, when it cannot.
bool loadImageLibrary(const char* soname, ImageLibrary& table, std::string& error);

// The process's picture library, loaded (and initialised) by the first caller; null when it
// cannot be (`error` then says why).
const ImageLibrary* imageLibrary(std::string& error);

} // namespace engine
