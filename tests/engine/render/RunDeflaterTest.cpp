// The run-only compressor's stretches join into streams that inflate to what went in.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/RunDeflater.h"

using engine::RunDeflater;

namespace {

// `data` compressed in stretches (one a [cut, next cut) span, each added in pieces of at most
// `piece` bytes), the stretches laid end to end as a caller joins them; inflated back by zlib.
struct Joined {
    std::vector<uint8_t> stream, inflated;
    int result = Z_OK;
};

Joined compressAndInflate(const std::vector<uint8_t>& data, const std::vector<size_t>& cuts, size_t piece) {
    Joined joined;
    RunDeflater deflater;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const size_t from = cuts[i], to = cuts[i + 1];
        const size_t adds = std::max<size_t>(1, (to - from + piece - 1) / piece);
        const size_t room = RunDeflater::bound(to - from, adds);
        const size_t at = joined.stream.size();
        // Room past the bound is marked, to see that nothing is written there.
        joined.stream.resize(at + room + 64, 0xAB);
        deflater.start(joined.stream.data() + at);
        const bool last = i + 2 == cuts.size();
        for (size_t p = from; p < to || p == from; p += piece) {
            const size_t size = std::min(piece, to - p);
            deflater.add(data.data() + p, size, p > from, last && p + size == to);
            if (size == 0) break;
        }
        const size_t written = size_t(deflater.finish() - (joined.stream.data() + at));
        EXPECT_LE(written, room);
        EXPECT_TRUE(std::all_of(joined.stream.begin() + long(at + room), joined.stream.end(), [](uint8_t b) { return b == 0xAB; }));
        joined.stream.resize(at + written);
    }
    joined.inflated.resize(data.size() + 64);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = joined.stream.data();
    z.avail_in = uInt(joined.stream.size());
    z.next_out = joined.inflated.data();
    z.avail_out = uInt(joined.inflated.size());
    joined.result = inflate(&z, Z_FINISH);
    joined.inflated.resize(z.total_out);
    const bool allRead = z.avail_in == 0;
    inflateEnd(&z);
    if (!allRead) joined.result = Z_DATA_ERROR;
    return joined;
}

} // namespace

TEST(RunDeflater, StretchesJoinIntoOneStreamThatInflatesToTheInput) {  // [Engine][Render]
    std::mt19937 random(7);
    struct Case {
        std::string name;
        std::vector<uint8_t> data;
        std::vector<size_t> cuts;  // stretch boundaries inside the data
        size_t piece;
        double mostRatio;  // compressed / input at most
    };
    std::vector<Case> cases;
    // Runs far longer than the longest the format codes (258), across pieces and stretches.
    cases.push_back({"zeros", std::vector<uint8_t>(300000, 0), {100000, 200001}, 70000, 0.01});
    // Noise: stored blocks (bigger than 64 KB, so several), never more than a little over the input.
    std::vector<uint8_t> noise(300000);
    for (uint8_t& b : noise) b = uint8_t(random());
    cases.push_back({"noise", noise, {150000}, 1 << 20, 1.001});
    cases.push_back({"one byte", {42}, {}, 1, 200});
    cases.push_back({"five bytes in two stretches", {9, 9, 9, 9, 9}, {2}, 1, 20});
    // Runs of every length around the ones the length codes change at, a run ending a piece.
    std::vector<uint8_t> runs;
    for (int i = 0; i < 40000 && runs.size() < 2000000; ++i) runs.insert(runs.end(), size_t(random() % 600), uint8_t(random() % 3));
    cases.push_back({"runs", runs, {runs.size() / 3}, 4099, 0.02});
    // Byte counts in the Fibonacci sequence: a Huffman code of them would need words longer than
    // the format's 15 bits.
    std::vector<uint8_t> skewed;
    for (uint32_t a = 1, b = 1, s = 0; s < 26; ++s) {
        skewed.insert(skewed.end(), a, uint8_t(s * 9));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    std::shuffle(skewed.begin(), skewed.end(), random);
    cases.push_back({"skewed counts", skewed, {}, 1 << 20, 0.5});
    // Filtered rows of a drawn picture: runs and literals mixed.
    std::vector<uint8_t> mixed(200000);
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = random() % 4 == 0 ? uint8_t(i / 3) : 0;
    cases.push_back({"mixed", mixed, {50000, 50001, 120000}, 33333, 0.6});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> cuts = {0};
        cuts.insert(cuts.end(), c.cuts.begin(), c.cuts.end());
        cuts.push_back(c.data.size());
        const Joined joined = compressAndInflate(c.data, cuts, c.piece);
        EXPECT_EQ(joined.result, Z_STREAM_END);
        EXPECT_TRUE(joined.inflated == c.data);
        EXPECT_LE(double(joined.stream.size()), c.mostRatio * double(c.data.size()));
    }
}

TEST(RunDeflater, AStretchEndsOnAByteBoundaryAndOnlyTheLastEndsTheStream) {  // [Engine][Render]
    // A stretch that does not end the stream, alone: it inflates to its bytes and leaves the
    // stream open (zlib wants more), ending with the empty stored block of a sync flush.
    const std::vector<uint8_t> data(1000, 7);
    std::vector<uint8_t> out(RunDeflater::bound(data.size(), 1));
    RunDeflater deflater;
    deflater.start(out.data());
    deflater.add(data.data(), data.size(), false, false);
    out.resize(size_t(deflater.finish() - out.data()));
    ASSERT_GE(out.size(), 4u);
    EXPECT_TRUE(std::equal(out.end() - 4, out.end(), std::vector<uint8_t>{0, 0, 0xFF, 0xFF}.begin()));
    std::vector<uint8_t> back(2000);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = out.data();
    z.avail_in = uInt(out.size());
    z.next_out = back.data();
    z.avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&z, Z_SYNC_FLUSH), Z_OK);  // not Z_STREAM_END
    EXPECT_EQ(z.total_out, data.size());
    EXPECT_EQ(z.avail_in, 0u);
    inflateEnd(&z);
    back.resize(data.size());
    EXPECT_TRUE(back == data);
}
