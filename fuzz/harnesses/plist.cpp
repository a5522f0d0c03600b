// Property lists: whatever parses writes out and reads back as the same value, and every value
// the game can build (strings of any bytes, keys of any bytes, numbers, nesting) survives the
// writer and the reader unchanged. The first input byte picks the mode.
#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/PropertyList.h"

using engine::Value;

namespace {

// A value tree from the input, at most `depth` levels deep.
Value buildValue(bq::fuzz::Input& in, int depth) {
    switch (in.byte() % (depth > 0 ? 7 : 5)) {
    case 0: return Value(in.flag());
    case 1: return Value(in.intIn(INT32_MIN, INT32_MAX));
    case 2: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | in.byte();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isnan(d)) d = 0;  // NaN is equal to nothing, not even itself
        return Value(d);
    }
    case 3:
    case 4: return Value(in.string(64));
    case 5: {
        engine::ValueVector items;
        for (int n = in.intIn(0, 6); n > 0; --n) items.push_back(buildValue(in, depth - 1));
        return Value(std::move(items));
    }
    default: {
        engine::ValueMap map;
        for (int n = in.intIn(0, 6); n > 0; --n) {
            std::string key = in.string(24);
            map[key] = buildValue(in, depth - 1);
        }
        return Value(std::move(map));
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::quietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    if (in.byte() % 4 == 0) {
        Value built = buildValue(in, 4);
        std::string text = engine::plist::write(built);
        auto reread = engine::plist::parse(text);
        BQ_FUZZ_CHECK(reread.has_value());
        BQ_FUZZ_CHECK(*reread == built);
        return 0;
    }
    auto parsed = engine::plist::parse(in.rest());
    if (!parsed) return 0;
    // Null values have no form in the file: compare what the writer makes of both.
    std::string once = engine::plist::write(*parsed);
    auto reread = engine::plist::parse(once);
    BQ_FUZZ_CHECK(reread.has_value());
    BQ_FUZZ_CHECK(engine::plist::write(*reread) == once);
    return 0;
}
