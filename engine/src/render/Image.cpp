#include "engine/Image.h"

#include "engine/Log.h"
#include "render/ImageLibrary.h"
#include "render/PictureDecoders.h"
#include "render/RunDeflater.h"

#include <SDL.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/uio.h>
#include <unistd.h>
#endif


namespace engine {

namespace {

template <class Work>
bool startThread(std::vector<std::thread>& threads, Work work) {
    try {
        threads.emplace_back(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && size < (1L << 30) && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

bool Image::decodeFile(const std::string& fullPath, std::vector<uint8_t>& pixels, int& width, int& height,
                       int firstRows) {
    if (fullPath.empty()) return false;
    std::vector<uint8_t> file;
    if (!readWholeFile(fullPath, file)) return false;
    // The kinds the game ships decode straight into RGBA; every other goes through SDL_image,
    // loaded the first time one does.
    if (pictures::decodePng(file.data(), file.size(), pixels, width, height, firstRows) ||
        pictures::decodeJpeg(file.data(), file.size(), pixels, width, height, firstRows))
        return true;
    std::string missing;
    const ImageLibrary* image = imageLibrary(missing);
    if (!image) {
        warnOnce(missing, "image", "only PNG and JPEG pictures can be read: no picture library (%s)", missing.c_str());
        return false;
    }
    SDL_Surface* loaded = image->loadRW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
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

bool Image::decodeFileInBands(const std::string& fullPath, int width, int height,
                              const std::function<void(int firstRow, int rows, uint8_t* pixels)>& band) {
    std::vector<uint8_t> file;
    if (fullPath.empty() || !readWholeFile(fullPath, file)) return false;
    return pictures::decodeInBands(file.data(), file.size(), width, height, band);
}

void Image::decodeFiles(std::vector<Decoded>& files, unsigned threads) {
    const size_t count = std::min<size_t>(files.size(), std::max(1u, threads));
    std::atomic<size_t> next{0};
    auto decodeSome = [&] {
        for (size_t i = next++; i < files.size(); i = next++)
            files[i].ok = decodeFile(files[i].fullPath, files[i].pixels, files[i].width, files[i].height, files[i].firstRows);
    };
    std::vector<std::thread> helpers;
    // A thread the system will not give is work the calling thread does itself.
    for (size_t t = 1; t < count; ++t) {
        const bool started = startThread(helpers, [&] {
            decodeSome();
            // SDL keeps per-thread state (its error message) that only its own threads free.
            SDL_TLSCleanup();
        });
        if (!started) break;
    }
    decodeSome();
    for (std::thread& helper : helpers) helper.join();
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

namespace {

void putBig32(uint8_t* out, uint32_t value) {
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i) out[i] = uint8_t(value >> shift);
}

// A chunk's length and type, at `out`, and its CRC (of type and data) after its data.
constexpr size_t kChunkHead = 8, kChunkTail = 4;
void frameChunk(uint8_t* out, const char type[4], size_t dataSize) {
    putBig32(out, uint32_t(dataSize));
    std::memcpy(out + 4, type, 4);
    putBig32(out + kChunkHead + dataSize, libdeflate_crc32(0, out + 4, 4 + dataSize));
}

// Writes the pieces one after the other, with as few calls to the system as it takes.
bool writeAll(FILE* file, const std::vector<std::pair<const uint8_t*, size_t>>& pieces) {
#if defined(__unix__) || defined(__APPLE__)
    if (std::fflush(file) != 0) return false;
    std::vector<iovec> left;
    for (const auto& [bytes, size] : pieces) left.push_back({const_cast<uint8_t*>(bytes), size});
    size_t first = 0;
    while (first < left.size()) {
        const int count = int(std::min<size_t>(left.size() - first, IOV_MAX));
        const ssize_t written = writev(fileno(file), left.data() + first, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // Past the pieces written whole, into the one written in part.
        for (size_t done = size_t(written); done > 0;) {
            iovec& piece = left[first];
            const size_t step = std::min(done, piece.iov_len);
            piece.iov_base = static_cast<uint8_t*>(piece.iov_base) + step;
            piece.iov_len -= step;
            done -= step;
            if (piece.iov_len == 0) ++first;
        }
        while (first < left.size() && left[first].iov_len == 0) ++first;
    }
    return true;
#else
    for (const auto& [bytes, size] : pieces) {
        if (std::fwrite(bytes, 1, size, file) != size) return false;
    }
    return true;
#endif
}

// A band of rows, filtered and compressed on its own into an IDAT chunk: raw deflate blocks that
// end on a byte boundary (a sync flush), the band at the bottom with the final block instead.
struct Band {
    int firstRow = 0, rows = 0;
    std::unique_ptr<uint8_t[]> chunk;  // not zero-filled: only the pages written are touched
    size_t size = 0;                   // of the chunk's data
    uint32_t adler = 1;                // of the band's filtered bytes
    size_t filteredSize = 0;
    bool ok = false;
};

// Rows go through a thread's buffer some at a time (a row at least), after the byte before them.
size_t rowsForAPiece(int width) {
    constexpr size_t kPieceBytes = 128 * 1024;
    return std::max<size_t>(1, kPieceBytes / (size_t(width) * 4 + 1));
}

// Room for a band's chunk: its head, the stream's header, the band, the checksum, the CRC.
void makeRoomForBand(Band& band, int width) {
    band.filteredSize = size_t(band.rows) * (size_t(width) * 4 + 1);
    const size_t pieces = (size_t(band.rows) + rowsForAPiece(width) - 1) / rowsForAPiece(width);
    band.chunk.reset(new uint8_t[kChunkHead + 2 + RunDeflater::bound(band.filteredSize, pieces) + 4 + kChunkTail]);
}

// One thread's compressor and its buffer of filtered rows, for band after band.
struct Compressor {
    RunDeflater deflater;
    std::vector<uint8_t> filtered;
};

// The first band leaves room for the stream's header, the last for its checksum (its chunk is
// framed once that is known). The band's room is made (makeRoomForBand).
void compressBand(Compressor& compressor, Band& band, const uint8_t* pixels, size_t stride, int width, bool first,
                  bool last) {
    RunDeflater& deflater = compressor.deflater;
    std::vector<uint8_t>& filtered = compressor.filtered;
    const size_t rowBytes = size_t(width) * 4, filteredRow = rowBytes + 1;
    const size_t rowsAPiece = rowsForAPiece(width);
    band.size = first ? 2 : 0;
    if (first) {
        // The stream's header: deflate, a 32 KB window, the quickest level.
        band.chunk[kChunkHead] = 0x78;
        band.chunk[kChunkHead + 1] = 0x01;
    }
    uint8_t* const start = band.chunk.get() + kChunkHead + band.size;
    deflater.start(start);
    filtered.resize(1 + std::min(size_t(band.rows), rowsAPiece) * filteredRow);
    for (size_t row = 0; row < size_t(band.rows); row += rowsAPiece) {
        const size_t rows = std::min(rowsAPiece, size_t(band.rows) - row);
        // Filter 1 (each byte less the one four to its left), which suits drawn pictures.
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* line = pixels + (size_t(band.firstRow) + row + r) * stride;
            uint8_t* out = filtered.data() + 1 + r * filteredRow;
            out[0] = 1;
            std::memcpy(out + 1, line, std::min<size_t>(4, rowBytes));
            for (size_t i = 4; i < rowBytes; ++i) out[1 + i] = uint8_t(line[i] - line[i - 4]);
        }
        const size_t bytes = rows * filteredRow;
        band.adler = libdeflate_adler32(band.adler, filtered.data() + 1, bytes);
        deflater.add(filtered.data() + 1, bytes, row > 0, last && row + rows == size_t(band.rows));
        filtered[0] = filtered[bytes];  // the byte before the next rows
    }
    band.size += size_t(deflater.finish() - start);
    band.ok = true;
    if (!last) frameChunk(band.chunk.get(), "IDAT", band.size);
}

} // namespace

bool Image::writePng(const std::string& fullPath, const uint8_t* pixels, int width, int height, size_t stride) {
    if (!pixels || width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24)) return false;
    const size_t rowBytes = size_t(width) * 4;
    if (stride == 0) stride = rowBytes;
    if (stride < rowBytes) return false;

    // The picture's one compressed stream is made of bands compressed side by side: each band
    // starts afresh (no match reaches back into the band above) and ends on a byte boundary,
    // so their bytes join into one valid stream, and their checksums combine into its own.
    constexpr size_t kBandBytes = 64 * 1024;           // smaller bands are not worth a thread
    constexpr size_t kLargestBandBytes = size_t(1) << 30;  // well inside a chunk's largest (2^31 - 1 bytes)
    const size_t threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const size_t total = size_t(height) * (rowBytes + 1);
    // Some rows take longer than others: more bands than threads share the work out evenly.
    size_t bandCount = std::min((total + kBandBytes - 1) / kBandBytes, 4 * threads);
    bandCount = std::min(size_t(height), std::max({bandCount, (total + kLargestBandBytes - 1) / kLargestBandBytes, size_t(1)}));
    if (total / bandCount + rowBytes + 1 > kLargestBandBytes) return false;  // rows too long to band
    std::vector<Band> bands(bandCount);
    for (size_t i = 0; i < bandCount; ++i) {
        bands[i].firstRow = int(size_t(height) * i / bandCount);
        bands[i].rows = int(size_t(height) * (i + 1) / bandCount) - bands[i].firstRow;
    }
    // The memory the threads write into is taken here, from this thread's heap (where the frame
    // drawn has just let go of its pictures), rather than fresh by each thread.
    size_t mostRows = 0;
    for (Band& band : bands) {
        makeRoomForBand(band, width);
        mostRows = std::max(mostRows, size_t(band.rows));
    }
    const size_t compressorCount = std::min(threads, bandCount);
    std::vector<Compressor> compressors(compressorCount);
    for (Compressor& compressor : compressors) {
        compressor.filtered.resize(1 + std::min(mostRows, rowsForAPiece(width)) * (rowBytes + 1));
        compressor.deflater.reserve(compressor.filtered.size());
    }
    std::atomic<size_t> next{0};
    auto compressSome = [&](Compressor& compressor) {
        // Runs only, quickly: a screenshot is written while the game waits.
        for (size_t i = next++; i < bandCount; i = next++)
            compressBand(compressor, bands[i], pixels, stride, width, i == 0, i + 1 == bandCount);
    };
    // The file is opened while the bands are compressed: an old one at the path is cut to
    // nothing, which can take the system a millisecond.
    FILE* file = nullptr;
    std::vector<std::thread> helpers;
    const bool opening = startThread(helpers, [&] { file = std::fopen(fullPath.c_str(), "wb"); });
    // A thread the system will not give is work this one does itself.
    for (size_t t = 1; t < compressorCount; ++t) {
        if (!startThread(helpers, [&compressSome, &compressor = compressors[t]] { compressSome(compressor); })) break;
    }
    compressSome(compressors[0]);
    for (std::thread& helper : helpers) helper.join();
    if (!opening) file = std::fopen(fullPath.c_str(), "wb");
    if (!file) return false;
    uLong adler = bands[0].adler;
    for (size_t i = 0; i < bandCount; ++i) {
        if (!bands[i].ok) {
            std::fclose(file);
            std::remove(fullPath.c_str());
            return false;
        }
        if (i > 0) adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].filteredSize));
    }
    // The checksum closes the last band.
    Band& closing = bands.back();
    putBig32(closing.chunk.get() + kChunkHead + closing.size, uint32_t(adler));
    closing.size += 4;
    frameChunk(closing.chunk.get(), "IDAT", closing.size);

    // The signature and the header chunk, and the closing chunk.
    uint8_t head[8 + kChunkHead + 13 + kChunkTail] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t* header = head + 8 + kChunkHead;
    putBig32(header, uint32_t(width));
    putBig32(header + 4, uint32_t(height));
    const uint8_t kind[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, filters by row, not interlaced
    std::memcpy(header + 8, kind, 5);
    frameChunk(head + 8, "IHDR", 13);
    uint8_t end[kChunkHead + kChunkTail];
    frameChunk(end, "IEND", 0);
    std::vector<std::pair<const uint8_t*, size_t>> pieces = {{head, sizeof head}};
    for (const Band& band : bands) pieces.emplace_back(band.chunk.get(), kChunkHead + band.size + kChunkTail);
    pieces.emplace_back(end, sizeof end);

    bool ok = writeAll(file, pieces);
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
