#pragma once
// Decoders for the kinds of picture the game ships, straight into RGBA pixels (top row first):
// 8-bit RGBA PNGs (not interlaced) and colour JPEGs. They give exactly what SDL_image and SDL's
// RGBA conversion give, in a fraction of the time and without the surface in between. Anything
// else, or a file they cannot read, they decline (false): the caller then takes SDL_image's path,
// which reads every format and reports damaged files as it always has. Safe on any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::pictures {

// With `firstRows` (> 0, fewer than the picture has) only that many rows from the top are made:
// the pixels hold firstRows × width × 4 bytes, the size given is the whole picture's.
bool decodePng(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height,
               int firstRows = 0);
bool decodeJpeg(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height,
                int firstRows = 0);

// Hears a band of decoded rows: the first row's index, the number of rows and their RGBA pixels
// (rows × width × 4 bytes, top row first), which it may change; they are gone once it returns.
using BandSink = std::function<void(int firstRow, int rows, uint8_t* pixels)>;
// Decodes a picture of the two kinds above a band of `bandRows` rows at a time (0: about 256 KB
// of them), top band first, for a caller that never needs it whole: the same pixels as the
// whole decode. False when the file is none of those kinds or not `width` × `height` (before
// any band), or damaged (possibly after some bands): the caller then takes the whole path.
bool decodeInBands(const uint8_t* file, size_t size, int width, int height, const BandSink& band, int bandRows = 0);

} // namespace engine::pictures
