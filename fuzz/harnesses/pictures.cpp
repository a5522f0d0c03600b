// The game's own picture decoders (RGBA PNGs, colour JPEGs): any bytes either decline or give
// exactly width × height RGBA pixels (or the rows asked for from the top, when fewer); a damaged
// file never reads or writes past its buffers.
#include <cstdlib>
#include <vector>

#include "render/PictureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    for (auto decode : {engine::pictures::decodePng, engine::pictures::decodeJpeg}) {
        for (int firstRows : {0, 3}) {
            pixels.clear();
            if (!decode(data, size, pixels, width, height, firstRows)) continue;
            const int rows = firstRows > 0 && firstRows < height ? firstRows : height;
            if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(rows) * 4) std::abort();
        }
    }
    return 0;
}
