#pragma once
// Decoders for the kinds of picture the game ships, straight into RGBA pixels (top row first):
// 8-bit RGBA PNGs (not interlaced) and colour JPEGs. They give exactly what SDL_image and SDL's
// RGBA conversion give, in a fraction of the time and without the surface in between. Anything
// else, or a file they cannot read, they decline (false): the caller then takes SDL_image's path,
// which reads every format and reports damaged files as it always has. Safe on any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::pictures {

bool decodePng(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height);
bool decodeJpeg(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height);

} // namespace engine::pictures
