#include "render/PictureDecoders.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <jpeglib.h>
#include <libdeflate.h>
#include <zlib.h>

namespace engine::pictures {

namespace {

uint32_t big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

uint32_t load4(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void store4(uint8_t* p, uint32_t value) { std::memcpy(p, &value, 4); }

// The four bytes of a pixel added channel by channel, each wrapping on its own.
uint32_t addBytes(uint32_t a, uint32_t b) { return ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u); }

// One pixel, a channel a lane, wide enough for the Paeth predictor's sums.
using Lanes = int16_t __attribute__((vector_size(8)));

Lanes lanesOf(const uint8_t* p) { return Lanes{p[0], p[1], p[2], p[3]}; }

Lanes magnitude(Lanes x) {
    const Lanes sign = x >> 15;
    return (x ^ sign) - sign;
}

// Two pixels side by side, a channel a lane: lanes 0-3 one pixel, 4-7 the other.
using PixelPair = int16_t __attribute__((vector_size(16)));
using BytePair = uint8_t __attribute__((vector_size(8)));

PixelPair pairOf(const uint8_t* first, const uint8_t* second) {
    BytePair bytes;
    std::memcpy(&bytes, first, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&bytes) + 4, second, 4);
    return __builtin_convertvector(bytes, PixelPair);
}

PixelPair magnitude(PixelPair x) {
    const PixelPair sign = x >> 15;
    return (x ^ sign) - sign;
}

// Undoes the Paeth filter of two rows at once: `in` into `out` (the row above it at `up`), and
// the row below, `nextIn` into `nextOut` (the row above it being `out`). Each pixel depends on
// the one to its left, so a row alone leaves the processor waiting on every pixel; the lower
// row goes a pixel behind the upper one (its pixel above and above-left are final by then) and
// the two share each step, one in each half of the lanes.
void unfilterPaethPair(const uint8_t* in, uint8_t* out, const uint8_t* up, const uint8_t* nextIn, uint8_t* nextOut,
                       size_t rowBytes) {
    static const uint8_t kNone[4] = {0, 0, 0, 0};
    const PixelPair zero{0, 0, 0, 0, 0, 0, 0, 0};
    PixelPair left = zero, corner = zero;
    for (size_t x = 0; x <= rowBytes; x += 4) {
        const bool past = x == rowBytes;  // the upper row is done; the lower one's last pixel
        // Above the lower row's pixel: the upper row's pixel just made.
        const PixelPair above = __builtin_shufflevector(pairOf(past ? kNone : up + x, kNone), left, 0, 1, 2, 3, 8, 9,
                                                        10, 11);
        const PixelPair towardsLeft = above - corner, towardsAbove = left - corner;
        const PixelPair toLeft = magnitude(towardsLeft), toAbove = magnitude(towardsAbove),
                        toCorner = magnitude(towardsLeft + towardsAbove);
        const PixelPair takeLeft = (toLeft <= toAbove) & (toLeft <= toCorner);
        const PixelPair takeAbove = toAbove <= toCorner;
        const PixelPair predicted = (takeLeft & left) | (~takeLeft & ((takeAbove & above) | (~takeAbove & corner)));
        left = (pairOf(past ? kNone : in + x, x > 0 ? nextIn + x - 4 : kNone) + predicted) & 0xFF;
        // Left of the lower row's first pixel, and above-left of it, is nothing.
        if (x == 0) left = __builtin_shufflevector(left, zero, 0, 1, 2, 3, 8, 9, 10, 11);
        const BytePair bytes = __builtin_convertvector(left, BytePair);
        if (!past) std::memcpy(out + x, &bytes, 4);
        if (x > 0) std::memcpy(nextOut + x - 4, reinterpret_cast<const uint8_t*>(&bytes) + 4, 4);
        corner = above;
    }
}

// Undoes one row's filter: `in` is the row's 4 × width bytes after its filter byte, `up` the
// row above once undone (null for the first row), `out` receives the pixels. `out` may lie up to
// `in` itself below `in` (each pixel is read before anything is written over it).
inline bool unfilterRow(int filter, const uint8_t* in, uint8_t* out, const uint8_t* up, size_t rowBytes) {
    if (!up && filter == 2) filter = 0;  // the row above the first is zeros
    if (!up && filter == 4) filter = 1;
    switch (filter) {
    case 0:
        std::memmove(out, in, rowBytes);
        break;
    case 1: {  // Sub: plus the pixel to the left
        uint32_t left = 0;
        for (size_t x = 0; x < rowBytes; x += 4) {
            left = addBytes(left, load4(in + x));
            store4(out + x, left);
        }
        break;
    }
    case 2:  // Up: plus the pixel above
        for (size_t x = 0; x < rowBytes; ++x) out[x] = uint8_t(in[x] + up[x]);
        break;
    case 3: {  // Average: plus the mean of left and above, rounded down
        uint32_t left = 0;
        for (size_t x = 0; x < rowBytes; x += 4) {
            const uint32_t above = up ? load4(up + x) : 0;
            const uint32_t mean = (left & above) + (((left ^ above) & 0xFEFEFEFEu) >> 1);
            left = addBytes(mean, load4(in + x));
            store4(out + x, left);
        }
        break;
    }
    case 4: {  // Paeth: plus whichever of left, above and above-left is nearest left + above - above-left
        Lanes left{0, 0, 0, 0}, corner{0, 0, 0, 0};
        for (size_t x = 0; x < rowBytes; x += 4) {
            const Lanes above = lanesOf(up + x);
            const Lanes toLeft = magnitude(above - corner), toAbove = magnitude(left - corner),
                        toCorner = magnitude(left + above - corner - corner);
            const Lanes takeLeft = (toLeft <= toAbove) & (toLeft <= toCorner);
            const Lanes takeAbove = toAbove <= toCorner;
            const Lanes predicted = (takeLeft & left) | (~takeLeft & ((takeAbove & above) | (~takeAbove & corner)));
            left = (lanesOf(in + x) + predicted) & 0xFF;
            for (int k = 0; k < 4; ++k) out[x + size_t(k)] = uint8_t(left[k]);
            corner = above;
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

// Undoes the rows' filters in place. Row y arrives as its filter byte and its 4 × width bytes at
// y × (rowBytes + 1) and leaves as pixels at y × rowBytes: every write lands on bytes already
// read, and the row above is final by then.
bool unfilter(uint8_t* data, size_t rowBytes, int height) {
    std::vector<uint8_t> lowerRow;  // two Paeth rows at once: where the lower one waits
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = data + size_t(y) * (rowBytes + 1);
        uint8_t* out = data + size_t(y) * rowBytes;
        if (y > 0 && y + 1 < height && in[0] == 4 && in[rowBytes + 1] == 4) {
            // The lower row's place holds the end of the upper one's filtered bytes until the upper
            // one is done with them.
            lowerRow.resize(rowBytes);
            unfilterPaethPair(in + 1, out, out - rowBytes, in + rowBytes + 2, lowerRow.data(), rowBytes);
            std::memcpy(out + rowBytes, lowerRow.data(), rowBytes);
            ++y;
            continue;
        }
        if (!unfilterRow(in[0], in + 1, out, y > 0 ? out - rowBytes : nullptr, rowBytes)) return false;
    }
    return true;
}

// What a PNG's chunks say, once checked: its size and its compressed pixel data.
struct PngLayout {
    uint32_t width = 0, height = 0;
    std::vector<std::pair<const uint8_t*, size_t>> data;  // the IDAT chunks' bodies
    size_t dataBytes = 0;
};

// False for anything but an 8-bit RGBA PNG, not interlaced, whose critical chunks are whole.
bool readPngLayout(const uint8_t* file, size_t size, PngLayout& png) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(file, kSignature, 8) != 0) return false;
    bool header = false;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = big32(file + at);
        if (length > size - at - 12) return false;
        const uint8_t* type = file + at + 4;
        const uint8_t* body = type + 4;
        const bool critical = (type[0] & 0x20) == 0;
        if (critical && libdeflate_crc32(0, type, size_t(length) + 4) != big32(body + length)) return false;
        if (!header) {
            // 8 bits a channel, RGBA, the one compression and filter method, not interlaced.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
            png.width = big32(body);
            png.height = big32(body + 4);
            if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            png.data.emplace_back(body, length);
            png.dataBytes += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (critical && std::memcmp(type, "PLTE", 4) != 0) {
            return false;  // a chunk a reader must understand, and this one does not
        }
        at += 12 + size_t(length);
    }
    // Pictures past 2^28 bytes go to the general path.
    const uint32_t w = png.width, h = png.height;
    return header && !png.data.empty() && w != 0 && h != 0 && w <= (1u << 20) && h <= (1u << 20) &&
           uint64_t(h) * (uint64_t(w) * 4 + 1) <= (uint64_t(1) << 28);
}

// Rows a band holds: `asked` (0: about 256 KB of them), at least one, at most the picture's.
int bandRowsFor(size_t rowBytes, int height, int asked) {
    const size_t rows = asked > 0 ? size_t(asked) : (size_t(1) << 18) / rowBytes;
    return int(std::max<size_t>(1, std::min<size_t>(size_t(height), rows)));
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leaveJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void quietJpeg(j_common_ptr) {}

} // namespace

bool decodePng(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height, int firstRows) {
    PngLayout png;
    if (!readPngLayout(file, size, png)) return false;
    const uint32_t w = png.width, h = png.height;
    const auto& data = png.data;
    const size_t dataBytes = png.dataBytes;
    std::vector<uint8_t> joined;
    const uint8_t* stream = data.front().first;
    if (data.size() > 1) {
        joined.reserve(dataBytes);
        for (const auto& [bytes, length] : data) joined.insert(joined.end(), bytes, bytes + length);
        stream = joined.data();
    }
    const size_t rowBytes = size_t(w) * 4;
    const size_t filteredBytes = size_t(h) * (rowBytes + 1);
    pixels.resize(filteredBytes);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return false;
    size_t read = 0, written = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, stream, dataBytes, pixels.data(), filteredBytes, &read, &written);
    libdeflate_free_decompressor(inflater);
    // The whole stream is inflated (and so checked); only the rows wanted are unfiltered.
    const uint32_t rows = firstRows > 0 && uint32_t(firstRows) < h ? uint32_t(firstRows) : h;
    if (result != LIBDEFLATE_SUCCESS || written != filteredBytes || !unfilter(pixels.data(), rowBytes, int(rows))) {
        pixels.clear();
        return false;
    }
    pixels.resize(rowBytes * rows);
    width = int(w);
    height = int(h);
    return true;
}

namespace {

// A colour JPEG, decoded whole into `pixels` (no `band`; only its top `firstRows` rows when
// that is > 0 and fewer), or a band of rows at a time through `pixels` into `band` (then only a
// picture of `width` × `height` is read).
bool decodeJpegWith(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height,
                    const BandSink* band, int bandRows, int firstRows = 0) {
    if (size < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leaveJpeg;
    error.manager.output_message = quietJpeg;
    jpeg_create_decompress(&info);
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        pixels.clear();
        return false;
    }
    jpeg_mem_src(&info, const_cast<unsigned char*>(file), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Colour pictures only (grey and CMYK ones take the general path), with the library's
    // default decoding, as SDL_image decodes them.
    if (info.jpeg_color_space != JCS_YCbCr || info.num_components != 3 ||
        uint64_t(info.image_width) * info.image_height * 4 > (uint64_t(1) << 28) ||
        (band && (info.image_width != JDIMENSION(width) || info.image_height != JDIMENSION(height)))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t rowBytes = size_t(info.output_width) * 4;
    const int last = !band && firstRows > 0 && firstRows < int(info.output_height) ? firstRows : int(info.output_height);
    const int rows = band ? bandRowsFor(rowBytes, int(info.output_height), bandRows) : last;
    pixels.resize(rowBytes * size_t(rows));
    while (int(info.output_scanline) < last) {
        const int first = int(info.output_scanline);
        const int count = std::min(rows, last - first);
        while (int(info.output_scanline) < first + count) {
            JSAMPROW row = pixels.data() + size_t(int(info.output_scanline) - first) * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        if (band) (*band)(first, count, pixels.data());
    }
    width = int(info.output_width);
    height = int(info.output_height);
    // With rows left unread the decoder is let go without finishing the picture.
    if (last == int(info.output_height)) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return width > 0 && height > 0;
}

// A PNG's compressed pixel data inflated piece by piece, across its IDAT chunks.
class PngInflater {
public:
    explicit PngInflater(const PngLayout& png) : png_(png) {}
    ~PngInflater() { inflateEnd(&stream_); }
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;
    bool open() { return inflateInit(&stream_) == Z_OK; }
    // Fills `out` with the stream's next `bytes`; false when it ends sooner or is damaged.
    bool fill(uint8_t* out, size_t bytes) {
        if (ended_) return false;
        stream_.next_out = out;
        stream_.avail_out = uInt(bytes);
        while (stream_.avail_out > 0) {
            while (stream_.avail_in == 0) {  // the next chunk with something in it
                if (chunk_ == png_.data.size()) return false;
                stream_.next_in = const_cast<Bytef*>(png_.data[chunk_].first);
                stream_.avail_in = uInt(png_.data[chunk_].second);
                ++chunk_;
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended_ = true;
                return stream_.avail_out == 0;
            }
            if (result != Z_OK) return false;
        }
        return true;
    }
    // True when the stream ends right here, its check sum holding (as a whole decode wants).
    bool endsHere() {
        if (ended_) return true;
        uint8_t spare = 0;
        return !fill(&spare, 1) && ended_ && stream_.avail_out == 1;
    }

private:
    const PngLayout& png_;
    z_stream stream_{};
    size_t chunk_ = 0;
    bool ended_ = false;
};

// The PNG `png` describes (see readPngLayout), if it is `width` × `height`. A picture of a few
// bands or more is inflated on a thread of its own, a few bands ahead of the filters being undone
// here (for a sheet the two take about as long: together they take the longer of the two).
bool decodePngInBands(const PngLayout& png, int width, int height, const BandSink& band, int asked) {
    if (png.width != uint32_t(width) || png.height != uint32_t(height)) return false;
    const size_t rowBytes = size_t(width) * 4;
    const int bandRows = bandRowsFor(rowBytes, height, asked);
    const int bands = (height + bandRows - 1) / bandRows;
    const size_t slotBytes = size_t(bandRows) * (rowBytes + 1);
    auto filteredBytes = [&](int k) { return size_t(std::min(bandRows, height - k * bandRows)) * (rowBytes + 1); };
    std::vector<uint8_t> pixels(size_t(bandRows) * rowBytes), above(rowBytes);
    // Undoes band k's filters and hands its rows over.
    auto deliver = [&](int k, const uint8_t* filtered) {
        const int y = k * bandRows, rows = std::min(bandRows, height - y);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* in = filtered + size_t(r) * (rowBytes + 1);
            uint8_t* out = pixels.data() + size_t(r) * rowBytes;
            const uint8_t* up = r > 0 ? out - rowBytes : (y > 0 ? above.data() : nullptr);
            if (up && r + 1 < rows && in[0] == 4 && in[rowBytes + 1] == 4) {
                unfilterPaethPair(in + 1, out, up, in + rowBytes + 2, out + rowBytes, rowBytes);
                ++r;
                continue;
            }
            if (!unfilterRow(in[0], in + 1, out, up, rowBytes)) return false;
        }
        // The band's last row is the next one's row above, as decoded: the caller may change them.
        std::memcpy(above.data(), pixels.data() + size_t(rows - 1) * rowBytes, rowBytes);
        band(y, rows, pixels.data());
        return true;
    };
    PngInflater inflater(png);
    if (!inflater.open()) return false;

    constexpr int kAhead = 3;  // bands inflated and waiting, at most
    if (bands > kAhead) {
        std::vector<uint8_t> slots(kAhead * slotBytes);
        std::mutex mutex;
        std::condition_variable changed;
        int inflated = 0, delivered = 0;
        bool broken = false, stop = false, ends = false;
        std::thread inflating;
        try {
            inflating = std::thread([&] {
                for (int k = 0; k < bands; ++k) {
                    {
                        std::unique_lock<std::mutex> lock(mutex);
                        changed.wait(lock, [&] { return stop || k - delivered < kAhead; });
                        if (stop) return;
                    }
                    const bool ok = inflater.fill(slots.data() + size_t(k % kAhead) * slotBytes, filteredBytes(k));
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        if (ok) ++inflated;
                        else broken = true;
                    }
                    changed.notify_all();
                    if (!ok) return;
                }
                ends = inflater.endsHere();  // read once this thread is joined
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one inflates too, below.
        }
        if (inflating.joinable()) {
            bool ok = true;
            for (int k = 0; ok && k < bands; ++k) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return inflated > k || broken; });
                    ok = inflated > k;
                }
                ok = ok && deliver(k, slots.data() + size_t(k % kAhead) * slotBytes);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++delivered;
                    stop = !ok;
                }
                changed.notify_all();
            }
            inflating.join();
            return ok && ends;
        }
    }
    std::vector<uint8_t> filtered(slotBytes);
    for (int k = 0; k < bands; ++k) {
        if (!inflater.fill(filtered.data(), filteredBytes(k)) || !deliver(k, filtered.data())) return false;
    }
    return inflater.endsHere();
}

} // namespace

bool decodeJpeg(const uint8_t* file, size_t size, std::vector<uint8_t>& pixels, int& width, int& height, int firstRows) {
    return decodeJpegWith(file, size, pixels, width, height, nullptr, 0, firstRows);
}

bool decodeInBands(const uint8_t* file, size_t size, int width, int height, const BandSink& band, int bandRows) {
    if (width <= 0 || height <= 0) return false;
    PngLayout png;
    if (readPngLayout(file, size, png)) return decodePngInBands(png, width, height, band, bandRows);
    std::vector<uint8_t> pixels;
    int w = width, h = height;
    return decodeJpegWith(file, size, pixels, w, h, &band, bandRows);
}

} // namespace engine::pictures
