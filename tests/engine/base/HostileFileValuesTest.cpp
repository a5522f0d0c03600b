// Files from outside the game ask for too much or hold numbers that do not fit: armatures,
// particle definitions, bitmap fonts and property-list values are refused or kept in range,
// never a crash, an overflow or gigabytes of memory.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/Armature.h"
#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Ref.h"
#include "engine/Value.h"
#include "text/BMFont.h"

namespace {

using namespace engine;

// Feeds extreme or malformed values to the armature, particle, font and property-list readers and
// checks that each is refused, clamped or replaced by a default. The helper here builds armature
// JSON with bones b0, b1 and so on and movements m0, m1 and so on, where each movement has one key
// for b0. The text of z goes in unquoted, so "1e30" arrives as a number. The other tests write
// their input in place and share no state with one another.
std::string armatureWithBones(int bones, int movements, const std::string& z = "0") {
    std::string json = R"({"armatures":{"a":{"bones":[)";
    for (int i = 0; i < bones; ++i) json += std::string(i ? "," : "") + R"({"name":"b)" + std::to_string(i) + R"(","z":)" + z + "}";
    json += R"(],"movements":{)";
    for (int i = 0; i < movements; ++i) {
        // An x of 1e300 is valid as a double but far beyond the largest float, about 3.4e38, so
        // narrowing it unchecked would not give a finite value.
        json += std::string(i ? "," : "") + R"("m)" + std::to_string(i) + R"(":{"duration":1,"keys":{"b0":[{"t":0,"x":1e300}]}})";
    }
    // Closes, from the inside out, the movements, the armature "a", the armatures and the root
    // object.
    return json + "}}}}";
}

TEST(HostileFileValues, ArmatureFilesAreBounded) {
    // 200,000 nested arrays: parsed without recursion, refused as no armature.
    std::string deep = R"({"armatures":{"a":{"bones":)" + std::string(200000, '[') + std::string(200000, ']') + "}}}";
    EXPECT_TRUE(ArmatureDataManager::parse(deep, "deep").empty());
    // As long as the nested text above, but no bracket is ever closed, so the input ends at full
    // depth.
    std::string unclosed(400000, '[');
    EXPECT_TRUE(ArmatureDataManager::parse(unclosed, "unclosed").empty());

    // Only one count is too high in each of these two files, so each limit is tested by itself.
    // With the 256 accepted below, both limits lie from 256 to 299.
    EXPECT_TRUE(ArmatureDataManager::parse(armatureWithBones(300, 1), "bones").empty()) << "300 bones";
    EXPECT_TRUE(ArmatureDataManager::parse(armatureWithBones(2, 300), "movements").empty()) << "300 movements";
    auto fine = ArmatureDataManager::parse(armatureWithBones(256, 256, "1e30"), "fine");
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine[0]->bones.size(), 256u);
    EXPECT_EQ(fine[0]->bones[0].z, 1000000) << "a z of 1e30 is kept to a drawing order an int holds";
    float x = fine[0]->movements.at("m0").bones[0][0].front().value;
    EXPECT_TRUE(std::isfinite(x)) << "1e300 becomes a finite float";
}

TEST(HostileFileValues, ParticleDefinitionsAreBounded) {
    struct Case { const char* maxParticles; unsigned expected; };
    // 4294967296 is 2 to the power of 32 and would wrap to 0 in a 32-bit unsigned; the expected
    // 10000 shows that the value is clamped before it is narrowed.
    for (Case c : {Case{"100000000", 10000u}, Case{"4294967296", 10000u}, Case{"1e30", 10000u}, Case{"-5", 0u},
                   Case{"nan", 0u}, Case{"250", 250u}}) {
        ValueMap map;
        // strtod also reads "nan", so the table can hold that case as text like the others.
        map["maxParticles"] = Value(std::strtod(c.maxParticles, nullptr));
        map["startColorRed"] = Value(std::nan(""));
        map["particleLifespan"] = Value(HUGE_VAL);
        ParticleSystemQuad* system = ParticleSystemQuad::create(map);
        ASSERT_NE(system, nullptr) << c.maxParticles;
        EXPECT_EQ(system->getTotalParticles(), c.expected) << c.maxParticles;
        EXPECT_EQ(system->getStartColor().r, 0.0f) << "a NaN colour takes the default";
        EXPECT_EQ(system->getLife(), 0.0f) << "an infinite life takes the default";
    }
    AutoreleasePool::getInstance().clear();
}

TEST(HostileFileValues, GlyphMetricsStayFarFromIntLimits) {
    text::BMFontData font;
    ASSERT_TRUE(text::parseBMFont("common lineHeight=2147483647 base=-2147483648 scaleW=64 scaleH=64\n"
                                  "char id=65 x=0 y=0 width=99999999999 height=8 xoffset=2147483647 "
                                  "yoffset=-2147483648 xadvance=2147483647 page=0\n"
                                  "kerning first=65 second=65 amount=-2147483648\n",
                                  font));
    // Character id 65 in the text is the letter A.
    const text::BMGlyph* glyph = font.glyph(U'A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->xoffset, 65536);
    EXPECT_EQ(glyph->yoffset, -65536);
    EXPECT_EQ(glyph->xadvance, 65536);
    // 99999999999 does not fit an int and gives 0, whereas 2147483647 does fit, is read, and is
    // then clamped to 65536.
    EXPECT_EQ(glyph->width, 0) << "a width that does not parse reads as 0";
    EXPECT_EQ(font.lineHeight, 65536);
    EXPECT_EQ(font.kerningAmount(U'A', U'A'), -65536);
}

TEST(HostileFileValues, NumbersBecomeIntsWithoutOverflow) {
    struct Case { Value value; int expected; };
    // 2147483648.0 is one more than INT_MAX, the first whole number that has to be clamped.
    // Fractions are cut towards zero, so -7.9 gives -7, and text counts up to its first non-digit,
    // so "42abc" gives 42.
    const Case cases[] = {
        {Value(std::nan("")), 0},          {Value(1e30), INT_MAX},          {Value(-1e30), INT_MIN},
        {Value(1e30f), INT_MAX},           {Value(2147483648.0), INT_MAX},  {Value(-7.9), -7},
        {Value("99999999999"), INT_MAX},   {Value("-99999999999"), INT_MIN}, {Value("42abc"), 42},
        {Value("abc"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.asInt(), c.expected) << c.value.asString();
}

TEST(HostileFileValues, PropertyListsRoundTripEveryString) {
    const std::string strings[] = {
        std::string("\0", 1), std::string("a\0b", 3), "\v", "\f", "\v\f", " \v ", "\x01\x7f", "\t", " ", "\r\n",
        "plain & <text>", "", std::string("\xff\xfe", 2), "=", "QUJD",
    };
    for (const std::string& text : strings) {
        ValueMap map;
        map["value"] = Value(text);
        // The same text is also used in a key, because keys have to survive writing and reading
        // just as values do.
        map[text.empty() ? std::string("empty") : text + "key"] = Value(1);
        std::string written = plist::write(Value(map));
        auto read = plist::parse(written);
        ASSERT_TRUE(read.has_value()) << "unreadable: " << written;
        const ValueMap& back = read->asValueMap();
        EXPECT_EQ(valueForKey(back, "value").asString(), text) << written;
        EXPECT_EQ(back.count(text.empty() ? std::string("empty") : text + "key"), 1u) << written;
    }
    // Base64 is only taken where the writer put it: other strings read as written.
    auto foreign = plist::parse("<plist><array><string>QUJD</string><data>QUJD</data>"
                                "<string encoding=\"base64\">QUJD</string></array></plist>");
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(foreign->asValueVector()[0].asString(), "QUJD");
    // Data elements keep their base64 text undecoded; only the encoding attribute on a string, as
    // in the next check, turns QUJD into ABC.
    EXPECT_EQ(foreign->asValueVector()[1].asString(), "QUJD");
    EXPECT_EQ(foreign->asValueVector()[2].asString(), "ABC");
    // Marked text that is not valid base64 fails the whole parse and is not passed through as it
    // stands.
    EXPECT_FALSE(plist::parse("<plist><string encoding=\"base64\">*not*</string></plist>").has_value());
}

} // namespace
