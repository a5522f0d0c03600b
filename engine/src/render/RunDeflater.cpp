#include "render/RunDeflater.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr int kLiteralCodes = 286;   // literals, the end of a block, lengths
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr size_t kBlockBytes = 1 << 17;  // of input a block at most
constexpr size_t kStoredBytes = 65535;   // a stored block at most

// A run's length (3-258) as the format codes it: its code (257-285), extra bits and their value.
struct LengthCode {
    uint16_t symbol;
    uint8_t extraBits;
    uint8_t extra;
};

const LengthCode* lengthCodes() {
    static const LengthCode* table = [] {
        static LengthCode codes[259];
        static const uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int code = 0; code < 29; ++code) {
            // 257 codes for 227-257 (five extra bits), 258 has a code of its own.
            const int last = code == 28 ? 258 : code == 27 ? 257 : base[code + 1] - 1;
            for (int length = base[code]; length <= last; ++length)
                codes[length] = {uint16_t(257 + code), bits[code], uint8_t(length - base[code])};
        }
        return codes;
    }();
    return table;
}

// Huffman code lengths for `counts`, none longer than `limit`, none for symbols not seen. A code
// needs two words at least: symbols are added (the lowest unseen ones) until there are two.
void codeLengths(const uint32_t* counts, int symbols, int limit, uint8_t* lengths) {
    uint32_t weights[kLiteralCodes];
    std::copy(counts, counts + symbols, weights);
    int seen = 0;
    for (int i = 0; i < symbols; ++i) seen += weights[i] != 0;
    for (int i = 0; i < symbols && seen < 2; ++i) {
        if (weights[i] == 0) {
            weights[i] = 1;
            ++seen;
        }
    }
    struct Node {
        uint64_t weight;
        int left, right;  // children; -1 for a leaf
        int symbol;
    };
    Node nodes[2 * kLiteralCodes];
    int depth[2 * kLiteralCodes];
    for (;;) {
        int leaves = 0;
        for (int i = 0; i < symbols; ++i) {
            if (weights[i]) nodes[leaves++] = {weights[i], -1, -1, i};
        }
        std::sort(nodes, nodes + leaves, [](const Node& a, const Node& b) { return a.weight < b.weight; });
        // Two queues, both in order of weight: the leaves, and the nodes made by joining.
        int count = leaves, nextLeaf = 0, nextJoined = leaves;
        auto lightest = [&] {
            if (nextLeaf < leaves && (nextJoined >= count || nodes[nextLeaf].weight <= nodes[nextJoined].weight))
                return nextLeaf++;
            return nextJoined++;
        };
        for (int joins = 1; joins < leaves; ++joins) {
            const int a = lightest(), b = lightest();
            nodes[count++] = {nodes[a].weight + nodes[b].weight, a, b, -1};
        }
        // Depths from the root (made last) down: a node comes after its children.
        int deepest = 0;
        depth[count - 1] = 0;
        for (int i = count - 1; i >= 0; --i) {
            if (nodes[i].left >= 0) {
                depth[nodes[i].left] = depth[nodes[i].right] = depth[i] + 1;
            } else {
                deepest = std::max(deepest, depth[i]);
            }
        }
        if (deepest <= limit) {
            std::fill(lengths, lengths + symbols, uint8_t(0));
            for (int i = 0; i < leaves; ++i) lengths[nodes[i].symbol] = uint8_t(depth[i]);
            return;
        }
        // Too long for the format: evener weights, and again.
        for (int i = 0; i < symbols; ++i) {
            if (weights[i]) weights[i] = (weights[i] + 1) / 2;
        }
    }
}

// The canonical codes of the lengths, their bits reversed (the format sends a code's first bit
// first, and the writer sends the lowest bit first).
void codesOf(const uint8_t* lengths, int symbols, uint16_t* codes) {
    int perLength[16] = {0};
    for (int i = 0; i < symbols; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    int next[16] = {0};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < symbols; ++i) {
        const int length = lengths[i];
        if (length == 0) continue;
        const int code = next[length]++;
        int reversed = 0;
        for (int b = 0; b < length; ++b) reversed |= ((code >> b) & 1) << (length - 1 - b);
        codes[i] = uint16_t(reversed);
    }
}

} // namespace

size_t RunDeflater::bound(size_t bytes, size_t adds) {
    return bytes + 5 * (bytes / kStoredBytes + 1) + 6 * (bytes / kBlockBytes + adds + 1) + 8;
}

void RunDeflater::reserve(size_t bytes) { tokens_.reserve(std::min(bytes, kBlockBytes)); }

void RunDeflater::start(uint8_t* out) {
    out_ = out;
    bits_ = 0;
    count_ = 0;
    ended_ = false;
}

void RunDeflater::put(uint32_t value, int bits) {
    bits_ |= uint64_t(value) << count_;
    count_ += bits;
    if (count_ >= 32) {
        const uint32_t low = uint32_t(bits_);
        std::memcpy(out_, &low, 4);
        out_ += 4;
        bits_ >>= 32;
        count_ -= 32;
    }
}

void RunDeflater::align() {
    for (; count_ > 0; count_ -= 8) {
        *out_++ = uint8_t(bits_);
        bits_ >>= 8;
    }
    bits_ = 0;
    count_ = 0;
}

void RunDeflater::copy(const uint8_t* bytes, size_t size) {
    std::memcpy(out_, bytes, size);
    out_ += size;
}

void RunDeflater::add(const uint8_t* data, size_t size, bool continues, bool final) {
    if (size == 0 && final) {
        ended_ = true;
        stored(data, 0, true);
    }
    for (size_t at = 0; at < size;) {
        const size_t piece = std::min(kBlockBytes, size - at);
        block(data + at, piece, continues || at > 0, final && at + piece == size);
        at += piece;
    }
}

uint8_t* RunDeflater::finish() {
    if (!ended_) {
        put(0, 3);  // not the last block, stored: empty, it only brings the stream to a byte boundary
        align();
        static const uint8_t kEmpty[4] = {0, 0, 0xFF, 0xFF};
        copy(kEmpty, 4);
    }
    align();
    return out_;
}

void RunDeflater::block(const uint8_t* data, size_t size, bool continues, bool final) {
    ended_ = final;
    // The block as literals and runs, counting each code.
    tokens_.resize(size);
    uint16_t* tokens = tokens_.data();
    size_t count = 0;
    uint32_t literalCounts[kLiteralCodes] = {0};
    uint64_t extraBits = 0;  // of the runs' lengths, and their distance codes
    const LengthCode* lengths = lengthCodes();
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    const uint8_t* const first = continues ? data - 1 : data;  // the first byte that may be repeated
    while (p < end) {
        if (p > first && end - p >= 3 && p[0] == p[-1] && p[1] == p[-1] && p[2] == p[-1]) {
            // As long as the byte before repeats, up to the longest run the format has (258).
            const uint8_t value = p[-1];
            const uint8_t* const limit = end - p > 258 ? p + 258 : end;
            const uint64_t pattern = 0x0101010101010101ull * value;
            const uint8_t* q = p + 3;
            for (;;) {
                if (limit - q < 8) {
                    while (q < limit && *q == value) ++q;
                    break;
                }
                uint64_t word;
                std::memcpy(&word, q, 8);
                if (const uint64_t differ = word ^ pattern) {
                    q += __builtin_ctzll(differ) >> 3;  // bytes from the lowest address up (little-endian)
                    break;
                }
                q += 8;
            }
            const size_t length = size_t(q - p);
            tokens[count++] = uint16_t(256 + length);
            ++literalCounts[lengths[length].symbol];
            extraBits += lengths[length].extraBits + 1u;
            p = q;
        } else {
            tokens[count++] = *p;
            ++literalCounts[*p];
            ++p;
        }
    }
    literalCounts[256] = 1;  // the end of the block

    // The codes: literals and lengths; the one distance (1) as a code of one 1-bit word, as the
    // format allows for a single distance.
    uint8_t literalLengths[kLiteralCodes];
    codeLengths(literalCounts, kLiteralCodes, 15, literalLengths);
    int literalsSent = kLiteralCodes;
    while (literalsSent > 257 && literalLengths[literalsSent - 1] == 0) --literalsSent;
    constexpr int kDistancesSent = 1;

    // The code lengths as sent: runs of them shortened (16: the length before, 3-6 times more;
    // 17, 18: 3-10, 11-138 zeros), coded in turn with a code of their own.
    uint8_t sent[kLiteralCodes + kDistanceCodes];
    std::copy(literalLengths, literalLengths + literalsSent, sent);
    sent[literalsSent] = 1;
    const int total = literalsSent + kDistancesSent;
    struct Run {
        uint8_t symbol, extra;
    };
    Run runs[kLiteralCodes + kDistanceCodes];
    int runCount = 0;
    uint32_t runCounts[kCodeLengthCodes] = {0};
    for (int i = 0; i < total;) {
        const uint8_t value = sent[i];
        int run = 1;
        while (i + run < total && sent[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min(run, 138)) runs[runCount++] = {18, uint8_t(std::min(run, 138) - 11)};
            if (run >= 3) {
                runs[runCount++] = {17, uint8_t(run - 3)};
                run = 0;
            }
        } else {
            runs[runCount++] = {value, 0};
            for (--run; run >= 3; run -= std::min(run, 6)) runs[runCount++] = {16, uint8_t(std::min(run, 6) - 3)};
        }
        for (; run > 0; --run) runs[runCount++] = {value, 0};
    }
    for (int i = 0; i < runCount; ++i) ++runCounts[runs[i].symbol];
    uint8_t runLengths[kCodeLengthCodes];
    codeLengths(runCounts, kCodeLengthCodes, 7, runLengths);
    static const uint8_t kOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const uint8_t kRunExtraBits[kCodeLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    int runLengthsSent = kCodeLengthCodes;
    while (runLengthsSent > 4 && runLengths[kOrder[runLengthsSent - 1]] == 0) --runLengthsSent;

    // Coded, against stored as it is (one stored block's header, up to 7 bits to align, LEN, NLEN).
    uint64_t cost = 3 + 14 + 3 * uint64_t(runLengthsSent) + extraBits;
    for (int i = 0; i < runCount; ++i) cost += runLengths[runs[i].symbol] + kRunExtraBits[runs[i].symbol];
    for (int s = 0; s < kLiteralCodes; ++s) cost += uint64_t(literalCounts[s]) * literalLengths[s];
    if (cost >= 3 + 7 + 32 + 8 * uint64_t(size)) {
        stored(data, size, final);
        return;
    }

    uint16_t literalWords[kLiteralCodes], runWords[kCodeLengthCodes];
    codesOf(literalLengths, kLiteralCodes, literalWords);
    codesOf(runLengths, kCodeLengthCodes, runWords);
    put(final ? 1 : 0, 1);
    put(2, 2);  // codes of its own
    put(uint32_t(literalsSent - 257), 5);
    put(uint32_t(kDistancesSent - 1), 5);
    put(uint32_t(runLengthsSent - 4), 4);
    for (int i = 0; i < runLengthsSent; ++i) put(runLengths[kOrder[i]], 3);
    for (int i = 0; i < runCount; ++i) {
        put(runWords[runs[i].symbol], runLengths[runs[i].symbol]);
        if (kRunExtraBits[runs[i].symbol]) put(runs[i].extra, kRunExtraBits[runs[i].symbol]);
    }
    for (size_t t = 0; t < count; ++t) {
        const unsigned token = tokens[t];
        if (token < 256) {
            put(literalWords[token], literalLengths[token]);
        } else {
            const LengthCode& code = lengths[token - 256];
            put(literalWords[code.symbol], literalLengths[code.symbol]);
            // The length's extra bits, then the distance's one-bit word (0).
            put(code.extra, code.extraBits + 1);
        }
    }
    put(literalWords[256], literalLengths[256]);
}

void RunDeflater::stored(const uint8_t* data, size_t size, bool final) {
    size_t at = 0;
    do {
        const size_t piece = std::min(kStoredBytes, size - at);
        const bool last = at + piece == size;
        put(final && last ? 1 : 0, 1);
        put(0, 2);
        align();
        const uint8_t head[4] = {uint8_t(piece), uint8_t(piece >> 8), uint8_t(~piece), uint8_t(~piece >> 8)};
        copy(head, 4);
        copy(data + at, piece);
        at += piece;
    } while (at < size);
}

} // namespace engine
