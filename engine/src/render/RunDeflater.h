#pragma once
// A deflate compressor for drawn pictures, quick rather than thorough: every byte goes out as a
// literal or as part of a run (a repeat of the byte before it, distance 1), coded with Huffman
// codes made for each block. On filtered rows of a drawn frame that is what zlib's run-only
// strategy finds too, in a third of the time.
//
// It writes raw deflate blocks for one stretch of a stream: `start`, any number of `add`s, then
// `finish`, which ends on a byte boundary (after an empty stored block, as a sync flush does,
// unless the stream ends there), so stretches made apart join into one stream. A block that
// would come out bigger coded than as it is goes out stored.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class RunDeflater {
public:
    // The most a stretch of `bytes` in `adds` calls can take.
    static size_t bound(size_t bytes, size_t adds);

    // Takes the memory for blocks of up to `bytes` now (on the calling thread) rather than at the
    // first block.
    void reserve(size_t bytes);
    void start(uint8_t* out);
    // `data[0, size)` as the next block(s); when `continues`, data[-1] is the byte before them
    // in the stream and may be repeated. `final` makes the last of them the stream's last.
    void add(const uint8_t* data, size_t size, bool continues, bool final);
    // The end of what was written.
    uint8_t* finish();

private:
    void put(uint32_t value, int bits);
    void align();
    void copy(const uint8_t* bytes, size_t size);
    void block(const uint8_t* data, size_t size, bool continues, bool final);
    void stored(const uint8_t* data, size_t size, bool final);

    uint8_t* out_ = nullptr;
    uint64_t bits_ = 0;  // waiting to go out, first bit lowest
    int count_ = 0;
    bool ended_ = false;  // a final block went out
    std::vector<uint16_t> tokens_;
};

} // namespace engine
