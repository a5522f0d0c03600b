// [Engine][Plist] reading every value type, rejecting malformed documents, writing and reading back.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/SaxParser.h"
#include "support/ScratchDirectory.h"

using namespace engine;

namespace {

// Property-list text is parsed into a tree of values, written out and parsed again, and the tests
// compare whole trees, single types and the exact text. Any malformed input must give no value at
// all, never part of one. The SAX tests look at the event level instead: a recorder turns each
// callback into a string, so a document becomes a list that can be compared in order. This first
// document holds every element kind the parser accepts, along with a comment, entities, CDATA and
// loose spacing.
const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <!-- a comment between entries is fine -->
    <key>name</key>        <string>Meadow &amp; Pond &lt;3&gt;</string>
    <key>empty</key>       <string/>
    <key>cdata</key>       <string><![CDATA[<raw> & text]]></string>
    <key>moves</key>       <integer>25</integer>
    <key>debt</key>        <integer> -7 </integer>
    <key>wide</key>        <integer>4294967296</integer>
    <key>gravity</key>     <real>-9.81</real>
    <key>tiny</key>        <real>1e-3</real>
    <key>on</key>          <true/>
    <key>off</key>         <false/>
    <key>when</key>        <date>2024-05-01T10:00:00Z</date>
    <key>blob</key>        <data>AAEC</data>
    <key>goals</key>
    <array>
        <integer>1</integer>
        <string>two</string>
        <array><real>3.5</real></array>
        <dict><key>k</key><false/></dict>
        <array/>
        <dict/>
    </array>
    <key>nested</key>
    <dict><key>inner</key><dict><key>deep</key><string>yes</string></dict></dict>
</dict>
</plist>
)";

TEST(EnginePlist, ReadsEveryValueType) {
    auto root = plist::parse(kEveryType);
    ASSERT_TRUE(root.has_value());
    ASSERT_EQ(root->getType(), Value::Type::MAP);
    const ValueMap& map = root->asValueMap();
    // Counts the outermost keys only; k, inner and deep belong to dicts further in.
    EXPECT_EQ(map.size(), 14u);

    auto typeOf = [&](const char* key) { return valueForKey(map, key).getType(); };
    EXPECT_EQ(valueForKey(map, "name").asString(), "Meadow & Pond <3>");
    // A self-closed <string/> is an empty string, not a null value, which is why the type is
    // checked as well as the text.
    EXPECT_EQ(typeOf("empty"), Value::Type::STRING);
    EXPECT_EQ(valueForKey(map, "empty").asString(), "");
    // Inside CDATA the markup characters are plain text, so nothing is decoded or treated as an
    // element.
    EXPECT_EQ(valueForKey(map, "cdata").asString(), "<raw> & text");
    EXPECT_EQ(typeOf("moves"), Value::Type::INTEGER);
    EXPECT_EQ(valueForKey(map, "moves").asInt(), 25);
    // The spaces around -7 in the document are allowed and dropped.
    EXPECT_EQ(valueForKey(map, "debt").asInt(), -7);
    // 4294967296 does not fit a 32-bit int, whose largest value is 2147483647, so it is held as a
    // double, which represents it exactly.
    EXPECT_EQ(typeOf("wide"), Value::Type::DOUBLE);
    EXPECT_EQ(valueForKey(map, "wide").asDouble(), 4294967296.0);
    EXPECT_EQ(typeOf("gravity"), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(valueForKey(map, "gravity").asDouble(), -9.81);
    EXPECT_DOUBLE_EQ(valueForKey(map, "tiny").asDouble(), 0.001);
    EXPECT_EQ(valueForKey(map, "on"), Value(true));
    EXPECT_EQ(valueForKey(map, "off"), Value(false));
    // Dates and data blocks have no type of their own here: their text is kept as a string, and
    // the data is not decoded.
    EXPECT_EQ(valueForKey(map, "when"), Value("2024-05-01T10:00:00Z"));
    EXPECT_EQ(valueForKey(map, "blob"), Value("AAEC"));

    const ValueVector& goals = valueForKey(map, "goals").asValueVector();
    ASSERT_EQ(goals.size(), 6u);
    EXPECT_EQ(goals[0], Value(1));
    EXPECT_EQ(goals[1], Value("two"));
    // Comparison goes down through nested containers, so one line checks the inner array and its
    // element.
    EXPECT_EQ(goals[2], Value(ValueVector{Value(3.5)}));
    EXPECT_EQ(goals[3], Value(ValueMap{{"k", Value(false)}}));
    // An empty array and an empty dict must keep their separate types even though both hold
    // nothing.
    EXPECT_EQ(goals[4], Value(ValueVector{}));
    EXPECT_EQ(goals[5], Value(ValueMap{}));

    const ValueMap& inner = valueForKey(valueForKey(map, "nested").asValueMap(), "inner").asValueMap();
    EXPECT_EQ(valueForKey(inner, "deep").asString(), "yes");
}

// The parser keeps the type the document states and does not guess that "25" is a number;
// conversion happens when the value is asked for as one.
TEST(EnginePlist, StringTypedNumbersConvertLeniently) {
    auto root = plist::parse("<plist><dict><key>level</key><string>25</string>"
                             "<key>speed</key><string>1.5</string><key>junk</key><string>abc</string></dict></plist>");
    ASSERT_TRUE(root.has_value());
    const Value& level = valueForKey(root->asValueMap(), "level");
    EXPECT_EQ(level.getType(), Value::Type::STRING);
    EXPECT_EQ(level.asInt(), 25);
    EXPECT_FLOAT_EQ(valueForKey(root->asValueMap(), "speed").asFloat(), 1.5f);
    // Text that is no number converts to 0 without an error, so the caller cannot tell it from a
    // stored "0".
    EXPECT_EQ(valueForKey(root->asValueMap(), "junk").asInt(), 0);
}

TEST(EnginePlist, RootMayBeAnyValueOrNothing) {
    auto array = plist::parse("<plist version=\"1.0\"><array><true/><integer>3</integer></array></plist>");
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(*array, Value(ValueVector{Value(true), Value(3)}));

    // The <plist> wrapper is optional: a dict on its own is a full document.
    auto bare = plist::parse("<dict><key>a</key><integer>1</integer></dict>");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(valueForKey(bare->asValueMap(), "a"), Value(1));

    // An empty plist parses successfully to a null value. The optional is set, unlike for
    // malformed text, where it has no value.
    auto empty = plist::parse("<plist version=\"1.0\"/>");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isNull());
}

TEST(EnginePlist, MalformedDocumentsGiveNothing) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The first few texts are not well-formed XML; most of the rest are, but break the rules of a
    // property list, such as keys and values having to alternate. The 23-digit integer is refused
    // outright, whereas 4294967296 above, too wide for an int but within 64 bits, becomes a
    // double.
    const Case cases[] = {
        {"empty text", ""},
        {"not XML", "hello, world"},
        {"cut off", "<plist><dict><key>a</key><integer>1</integer>"},
        {"mismatched tags", "<plist><dict></array></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><integer>1</integer></dict></plist>"},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><colour>red</colour></dict></plist>"},
        {"unknown root", "<settings/>"},
        {"integer with letters", "<plist><integer>12abc</integer></plist>"},
        {"empty integer", "<plist><integer/></plist>"},
        {"integer beyond 64 bits", "<plist><integer>99999999999999999999999</integer></plist>"},
        {"real that is not a number", "<plist><real>fast</real></plist>"},
        {"text inside a dict", "<plist><dict>loose<key>a</key><true/></dict></plist>"},
        {"text inside an array", "<plist><array>loose</array></plist>"},
        {"element inside a string", "<plist><string>a<b/>c</string></plist>"},
        {"element inside a key", "<plist><dict><key><b/></key><true/></dict></plist>"},
        {"two values in one plist", "<plist><true/><false/></plist>"},
        {"bad value deep inside", "<plist><dict><key>a</key><array><dict><key>b</key><real>x</real></dict></array></dict></plist>"},
    };
    // One fault rejects the whole document, however deep it lies: the bad real in the last case
    // sits in a dict inside an array inside a dict.
    for (const Case& c : cases) {
        EXPECT_FALSE(plist::parse(c.text).has_value()) << c.what;
    }
}

TEST(EnginePlist, WrittenDocumentReadsBackTheSameValue) {
    // Each entry is a value that a careless writer would change. An XML reader turns a raw "\r\n"
    // or "\r" into "\n", so carriage returns survive only if they are written in escaped form.
    // Strings must keep their outer spaces, unlike integers, and 1.0 / 3.0 must be written with
    // enough digits to give the same double back. The last entry puts markup characters in a key,
    // which needs the same escaping as a value.
    ValueMap record{
        {"text", Value("a & b < c > d \"quoted\" 'single'")},
        {"spaces only", Value("  \t ")},
        {"line ends", Value("one\r\ntwo\rthree\n")},
        {"padded", Value("  keep my spaces  ")},
        {"unicode", Value("h\xc3\xa9llo \xf0\x9f\x90\xb8")},
        {"empty", Value("")},
        {"int max", Value(INT_MAX)},
        {"int min", Value(INT_MIN)},
        {"third", Value(1.0 / 3.0)},
        {"huge", Value(1.5e300)},
        {"whole real", Value(2.0)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"list", Value(ValueVector{Value(1), Value("x"), Value(ValueVector{}), Value(ValueMap{})})},
        {"nested", Value(ValueMap{{"deeper", Value(ValueMap{{"leaf", Value(-0.25)}})}})},
        {"key & <odd>", Value(7)},
    };
    std::string text = plist::write(Value(record));
    auto back = plist::parse(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Compares the whole record at once and prints the written text on failure, since that shows
    // which entry was altered.
    EXPECT_EQ(*back, Value(record)) << text;
}

TEST(EnginePlist, WriterKeepsFloatsExactAndKeysSorted) {
    // The keys are given out of order at both levels. 0.1f widened to double is about
    // 0.10000000149, so the short form expected below requires the writer to use float precision.
    ValueMap map{{"zeta", Value(0.1f)}, {"alpha", Value(1)}, {"mid", Value(ValueMap{{"b", Value(2)}, {"a", Value(1)}})},
                 {"gone", Value()}};
    std::string text = plist::write(Value(map));

    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the declaration and the doctype.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist ", 0), 0u) << text;
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos) << text;
    size_t alpha = text.find("<key>alpha</key>"), mid = text.find("<key>mid</key>"), zeta = text.find("<key>zeta</key>");
    // Checking zeta alone is enough: npos is the largest size_t, so if alpha or mid were missing,
    // one of the two comparisons that follow would fail.
    ASSERT_NE(zeta, std::string::npos);
    EXPECT_LT(alpha, mid);
    EXPECT_LT(mid, zeta);
    // The order also holds inside the nested dict, where b was given before a.
    EXPECT_LT(text.find("<key>a</key>"), text.find("<key>b</key>"));
    EXPECT_EQ(text.find("gone"), std::string::npos) << "null values have no form in the file";

    auto back = plist::parse(text);
    ASSERT_TRUE(back.has_value());
    // Parsing gives a double, and narrowing it to float returns the very value that was written.
    EXPECT_EQ(valueForKey(back->asValueMap(), "zeta").asFloat(), 0.1f);
    // The tree read back differs from the first in having no "gone" entry, yet it must produce
    // identical text.
    EXPECT_EQ(plist::write(*back), text) << "output is stable";
}

// --- SAX ---------------------------------------------------------------------------------------

class Recorder : public SaxDelegator {
public:
    // Puts an element and its attributes into one entry without quotes, in the order the
    // attributes are handed over: loop="true" speed="1" on animation becomes "<animation loop=true
    // speed=1>".
    void startElement(const std::string& name, const Attributes& attributes) override {
        std::string line = "<" + name;
        for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
        events.push_back(line + ">");
    }
    void endElement(const std::string& name) override { events.push_back("</" + name + ">"); }
    // The quotes mark text apart from tags; without them the CDATA text <c>.png would look much
    // like an element in the list.
    void textHandler(const std::string& text) override { events.push_back("'" + text + "'"); }
    // All three callbacks append to the same list, which is what preserves the document's order
    // between tags and text.
    std::vector<std::string> events;
};

TEST(EngineSax, ReportsElementsAttributesAndTextInDocumentOrder) {
    Recorder recorder;
    SaxParser parser;
    // The parser is given the recorder's address, so the recorder has to stay alive while parsing
    // runs.
    parser.setDelegator(&recorder);
    ASSERT_TRUE(parser.parseText(R"(<?xml version="1.0"?>
<animations version="2">
  <plist>pets.plist</plist>
  <!-- ignored -->
  <animation loop="true" speed="1">
    <name>blink</name><delay>0.1</delay>
    <spriteFrame>a&amp;b.png</spriteFrame><spriteFrame><![CDATA[<c>.png]]></spriteFrame>
    <flipX/>
  </animation>
</animations>)"));
    // The declaration, the comment and the white space between elements produce no events. Text
    // arrives decoded and in one piece, so a&amp;b.png is the single entry 'a&b.png', and the
    // self-closed flipX still gives both a start and an end.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "<animations version=2>",
                                   "<plist>", "'pets.plist'", "</plist>",
                                   "<animation loop=true speed=1>",
                                   "<name>", "'blink'", "</name>",
                                   "<delay>", "'0.1'", "</delay>",
                                   "<spriteFrame>", "'a&b.png'", "</spriteFrame>",
                                   "<spriteFrame>", "'<c>.png'", "</spriteFrame>",
                                   "<flipX>", "</flipX>",
                                   "</animation>",
                                   "</animations>",
                               }));
}

TEST(EngineSax, MalformedTextDeliversNothing) {
    Recorder recorder;
    SaxParser parser;
    parser.setDelegator(&recorder);
    // Two elements and some text come before the mismatched tag. Reporting them as they are read
    // would leave events in the recorder, so the text has to be found well-formed before the first
    // callback.
    EXPECT_FALSE(parser.parseText("<a><b>text</a>"));
    EXPECT_FALSE(parser.parseText(""));
    EXPECT_TRUE(recorder.events.empty());
}

// Adds nothing to the base; it gives the file-based SAX test a suite name of its own along with
// the scratch directory and `files`.
class EngineSaxFiles : public bq::test::ScratchFixture {};

TEST_F(EngineSaxFiles, ParsesAResourceFoundThroughTheSearchPaths) {
    bq::test::writeTextFile(scratch / "resources/anim/pets.xml", "<a x=\"1\">hi</a>");
    // parse() takes a resource name rather than a path, and pets.xml lies only in anim/, so it can
    // be found solely through this entry.
    files->addSearchPath("anim");
    Recorder recorder;
    SaxParser parser;
    parser.setDelegator(&recorder);
    ASSERT_TRUE(parser.parse("pets.xml"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"<a x=1>", "'hi'", "</a>"}));
    // A name that is found nowhere fails like malformed text does, by returning false.
    EXPECT_FALSE(parser.parse("missing.xml"));
}

} // namespace
