// The game's own picture decoders (RGBA PNGs, colour JPEGs): any bytes either decline or give
// exactly width × height RGBA pixels; a damaged file never reads or writes past its buffers.
// A picture that decodes whole decodes in bands too, to the same pixels, the bands in order, and
// its top rows alone are the top of its whole decode.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/PictureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels, banded, top;
    int width = 0, height = 0;
    for (auto decode : {engine::pictures::decodePng, engine::pictures::decodeJpeg}) {
        pixels.clear();
        if (!decode(data, size, pixels, width, height, 0)) continue;
        if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 4) std::abort();
        banded.clear();
        int nextRow = 0;
        const bool ok = engine::pictures::decodeInBands(data, size, width, height, [&](int firstRow, int rows, uint8_t* band) {
            if (firstRow != nextRow || rows <= 0 || rows > 3) std::abort();
            nextRow += rows;
            banded.insert(banded.end(), band, band + size_t(rows) * size_t(width) * 4);
            std::memset(band, 0xA5, size_t(rows) * size_t(width) * 4);  // the band is the caller's to change
        }, 3);
        if (!ok || banded != pixels) std::abort();
        top.clear();
        int w = 0, h = 0;
        const size_t rows = size_t(std::min(height, 3));
        if (!decode(data, size, top, w, h, 3) || w != width || h != height || top.size() != size_t(width) * rows * 4 ||
            !std::equal(top.begin(), top.end(), pixels.begin()))
            std::abort();
    }
    return 0;
}
