// The screenshot writer's run-only compressor: any bytes, cut into stretches compressed apart and
// each fed in pieces (as the writer's threads do with bands of rows), join into one raw deflate
// stream that zlib inflates back to exactly those bytes, each stretch within its bound.
// The last input bytes steer: how many stretches, where they are cut, the size of the pieces.
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "render/RunDeflater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const int stretches = 1 + in.byte() % 4;
    const size_t piece = 1 + size_t(in.intIn(0, 1 << 18));
    std::vector<size_t> cuts;
    for (int i = 1; i < stretches; ++i) cuts.push_back(size_t(in.intIn(0, 1 << 20)));
    const std::string bytes = in.rest();
    for (size_t& cut : cuts) cut = bytes.empty() ? 0 : cut % (bytes.size() + 1);
    cuts.push_back(0);
    cuts.push_back(bytes.size());
    std::sort(cuts.begin(), cuts.end());

    const auto* input = reinterpret_cast<const uint8_t*>(bytes.data());
    std::vector<uint8_t> stream;
    engine::RunDeflater deflater;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const size_t from = cuts[i], to = cuts[i + 1];
        const size_t adds = std::max<size_t>(1, (to - from + piece - 1) / piece);
        const size_t room = engine::RunDeflater::bound(to - from, adds);
        const size_t at = stream.size();
        stream.resize(at + room);
        deflater.start(stream.data() + at);
        const bool last = i + 2 == cuts.size();
        for (size_t p = from;; p += piece) {
            const size_t part = std::min(piece, to - p);
            deflater.add(input + p, part, p > from, last && p + part == to);
            if (p + part >= to) break;
        }
        const size_t written = size_t(deflater.finish() - (stream.data() + at));
        BQ_FUZZ_CHECK(written <= room);
        stream.resize(at + written);
    }

    std::vector<uint8_t> inflated(bytes.size() + 1);
    z_stream z{};
    BQ_FUZZ_CHECK(inflateInit2(&z, -15) == Z_OK);
    z.next_in = stream.data();
    z.avail_in = uInt(stream.size());
    z.next_out = inflated.data();
    z.avail_out = uInt(inflated.size());
    const int result = inflate(&z, Z_FINISH);
    const size_t out = z.total_out, left = z.avail_in;
    inflateEnd(&z);
    BQ_FUZZ_CHECK(result == Z_STREAM_END);
    BQ_FUZZ_CHECK(left == 0);
    BQ_FUZZ_CHECK(out == bytes.size());
    BQ_FUZZ_CHECK(std::equal(input, input + bytes.size(), inflated.begin()));
    return 0;
}
