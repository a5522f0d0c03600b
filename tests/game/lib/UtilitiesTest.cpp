// Number and text conversions, the hash, the shared generator and the splitting helpers.
#include <gtest/gtest.h>

#include <cstdint>

#include "Lib/Random.h"
#include "Lib/SplitStringLib.h"
#include "Lib/Utilities.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "support/EngineFixture.h"
#include "support/SavedResourcePaths.h"

namespace bq::test {
namespace {

using Fields = std::vector<std::string>;

// Each value is the previous one times 1103515245 plus 12345, cut to 32 bits and then to the low
// 31. From seed 1 that gives 1103515245 + 12345 = 1103527590, which is below 2^31 and so is not
// changed by the mask. The sum is done in 64 bits, where the product of two 31-bit numbers cannot
// overflow.
TEST(RandomTest, SeededWithOneFollowsTheCongruence) {
    Random random(1);
    uint64_t expected = 1;
    for (int i = 0; i < 8; ++i) {
        expected = (expected * 1103515245ull + 12345ull) % (1ull << 32) & 0x7FFFFFFFull;
        EXPECT_EQ(random.next(), expected) << i;
    }
    EXPECT_EQ(Random(1).next(), 1103527590u);
}

// The state belongs to the class, not to the object. Constructing any Random restarts the sequence
// for all of them, so first continues from seed 99 and code that makes a new instance disturbs
// whoever is drawing at the time.
TEST(RandomTest, OneSeedIsSharedByEveryInstance) {
    Random first(1);
    Random second(99);  // reseeds the one generator
    uint32_t fromFirst = first.next();
    EXPECT_EQ(fromFirst, Random(99).next());
    // Only the low 31 bits of a seed count.
    Random high(0x80000001L);
    // 0x80000001 loses its top bit and becomes 1, so first now yields the first value of seed 1.
    EXPECT_EQ(first.next(), 1103527590u);
    // The temporary is gone at the end of this line but its seed stays, and Utilities::random
    // draws from the same generator.
    Random(5).setSeed(5);
    uint32_t fromUtilities = Utilities::random();
    EXPECT_EQ(fromUtilities, Random(5).next());
}

// The hash starts at 0, and for each byte multiplies by 16777619 and then applies the exclusive
// or. Letters are folded to upper case: the expected value is computed from "ABC" and compared
// with the hash of "aBc".
TEST(UtilitiesTest, HashIgnoresAsciiCase) {
    EXPECT_EQ(Utilities::getHashCodeByString(""), 0u);
    EXPECT_EQ(Utilities::getHashCodeByString("abc"), Utilities::getHashCodeByString("ABC"));
    uint32_t expected = 0;
    for (char c : std::string("ABC")) expected = (expected * 16777619u) ^ static_cast<uint32_t>(c);
    EXPECT_EQ(Utilities::getHashCodeByString("aBc"), expected);
    EXPECT_NE(Utilities::getHashCodeByString("abd"), expected);
    // Bytes from 128 on are taken as they are.
    EXPECT_EQ(Utilities::getHashCodeByString("\xE9"), 0xE9u);
    // These two bytes differ by 0x20, just as ASCII upper and lower case do, but folding stops at
    // ASCII.
    EXPECT_NE(Utilities::getHashCodeByString("\xE9"), Utilities::getHashCodeByString("\xC9"));
}

TEST(UtilitiesTest, IntegerText) {
    struct Case { const char* text; int value; };
    // An optional minus is followed by digits up to the first other character; a plus or a leading
    // space already ends the number, giving 0. Values too large wrap at 32 bits instead of
    // stopping at the limit: 4294967297 is 2^32 + 1 and becomes 1. The same results are expected
    // from atol, even where long has 64 bits.
    const Case cases[] = {
        {"-12x", -12}, {"x12", 0}, {"", 0}, {"-", 0}, {"007", 7}, {"+5", 0}, {" 5", 0},
        {"2147483647", 2147483647}, {"2147483648", INT32_MIN}, {"4294967297", 1}, {"-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utilities::atoi(c.text), c.value) << c.text;
        EXPECT_EQ(Utilities::atol(c.text), c.value) << c.text;
    }
    // This is 2^53 + 1, which a double cannot hold, so a conversion that went through floating
    // point would be caught.
    EXPECT_EQ(Utilities::atoll("9007199254740993"), 9007199254740993LL);
    EXPECT_EQ(Utilities::atoll("-42"), -42);
    EXPECT_EQ(Utilities::atoll(""), 0);
}

TEST(UtilitiesTest, DecimalText) {
    struct Case { const char* text; float value; };
    // Reading stops at a second point, so "1.5.5" is 1.5, and digits may be absent on either side
    // of the point: "-.5" and "7.x" are both numbers. Text that does not start as a number gives
    // 0.
    const Case cases[] = {
        {"3.25", 3.25f}, {"-.5", -0.5f}, {"12", 12.0f}, {"1.5.5", 1.5f}, {"7.x", 7.0f},
        {"x1", 0.0f},    {"-0", -0.0f},  {"0.125", 0.125f}, {"100.75abc", 100.75f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Utilities::atof(c.text), c.value) << c.text;
}

// The shared object keeps the text of the latest conversion, which getString and getCString read
// back. Each result is therefore compared before the next conversion runs.
TEST(UtilitiesTest, ConversionsShareOneBuffer) {
    Utilities* shared = Utilities::shareUtilities();
    EXPECT_EQ(Utilities::shareUtilities(), shared);
    EXPECT_STREQ(shared->itoa(-305), "-305");
    EXPECT_STREQ(shared->ltoa(1234567890L), "1234567890");
    EXPECT_EQ(shared->getString(), "1234567890");
    struct Case { float value; const char* text; };
    // Trailing zeros are cut when there is a fraction, so 2.5 becomes "2.5", but a whole number
    // keeps all six decimals: 3 becomes "3.000000".
    const Case cases[] = {
        {2.5f, "2.5"}, {3.0f, "3.000000"}, {0.1f, "0.1"}, {10.0f, "10.000000"},
        {-0.75f, "-0.75"}, {100.25f, "100.25"}, {0.0f, "0.000000"},
    };
    for (const Case& c : cases) EXPECT_STREQ(shared->ftoa(c.value), c.text) << c.value;
    // Left by the last case of the loop, 0.0.
    EXPECT_STREQ(shared->getCString(), "0.000000");
}

// The result is the nearest integer at or below the value: 1.9 gives 1 and -1.5 gives -2. Cutting
// off the fraction would turn -0.1 into 0 instead of -1.
TEST(UtilitiesTest, RoundGoesDown) {
    struct Case { float value; int rounded; };
    for (Case c : {Case{-1.5f, -2}, Case{-2.0f, -2}, Case{1.9f, 1}, Case{0.0f, 0}, Case{-0.1f, -1}, Case{7.0f, 7}}) {
        EXPECT_EQ(Utilities::round(c.value), c.rounded) << c.value;
    }
}

TEST(UtilitiesTest, ClockReadings) {
    // The value counts milliseconds: divided by 1000 it has to agree with the seconds reading. One
    // second either way is allowed because the clock may pass a full second between the two calls.
    int64_t millis = Utilities::getCurrentMicroseconds();
    long seconds = Utilities::getCurrentSeconds();
    EXPECT_GT(seconds, 1600000000L);
    EXPECT_LE(millis / 1000 - seconds, 1);
    EXPECT_GE(millis / 1000 - seconds, -1);
}

TEST(SplitTest, MeSplit) {
    struct Case { const char* text; bool keepEmpty; Fields fields; };
    // With keepEmpty a separator at either end yields an empty field, so "," gives two. The empty
    // text is the exception: it gives no field at all, even with keepEmpty.
    const Case cases[] = {
        {"a,,b", false, {"a", "b"}},
        {"a,,b", true, {"a", "", "b"}},
        {"a,a", false, {"a", "a"}},
        {"", true, {}},
        {",", true, {"", ""}},
        {",", false, {}},
        {"a,", true, {"a", ""}},
        {",b", false, {"b"}},
        {"abc", false, {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(meSplit(c.text, ',', c.keepEmpty), c.fields) << c.text << " " << c.keepEmpty;
    // Empty fields are dropped here, as meSplit does without keepEmpty.
    EXPECT_EQ(Utilities::explodeStringToArr("x;;y;", ';'), (Fields{"x", "y"}));
}

TEST(SplitTest, ExplodeStringToMap) {
    using Map = std::map<std::string, std::string>;
    struct Case { const char* text; Map map; };
    // A part without '=' is skipped, and of two equal keys the first one wins. Text after a second
    // '=' is dropped, so "a=1=2" stores "1". An empty key or an empty value is kept as long as the
    // '=' is there.
    const Case cases[] = {
        {"a=1;b=2;c", {{"a", "1"}, {"b", "2"}}},
        {"a=1;a=2", {{"a", "1"}}},
        {"a=1=2;b=;=c", {{"b", ""}, {"", "c"}}},
        {";;k=v;;", {{"k", "v"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Utilities::explodeStringToMap(c.text, ';', '='), c.map) << c.text;

    // Parts are split at '|', pairs at ',' and each pair at '='. "junk" has no '=' and would give
    // an empty map; it is left out like the empty part, which leaves two of the four.
    auto list = Utilities::explodeStringToArrMap("a=1,b=2|junk||c=3", '|', ',');
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Map{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(list[1], (Map{{"c", "3"}}));
}

TEST(SplitTest, SplitStringLib) {
    struct Case { const char* text; Fields fields; };
    // Unlike meSplit, this one drops a single empty field at the very end and keeps the others:
    // "a,," gives "a" and one empty field, while ",a" keeps the empty one in front.
    for (const Case& c : {Case{"a,,b", {"a", "", "b"}}, Case{"a,b,", {"a", "b"}}, Case{"", {}},
                          Case{",a", {"", "a"}}, Case{"a,,", {"a", ""}}}) {
        EXPECT_EQ(SplitStringLib::splitString(c.text, ','), c.fields) << c.text;
    }
    EXPECT_EQ(SplitStringLib::getColor4B("255,77,30,128", ','), engine::Color4B(255, 77, 30, 128));
    // Channels wrap at 256 instead of being clamped: 256 becomes 0, while -1 and 511 both become
    // 255.
    EXPECT_EQ(SplitStringLib::getColor4B("256 -1 511 0", ' '), engine::Color4B(0, 255, 255, 0));
    // Without a fourth number the colour is opaque; in the same way a vector without a second
    // number gets y = 0.
    EXPECT_EQ(SplitStringLib::getColor4B("10,20,30", ','), engine::Color4B(10, 20, 30, 255));
    EXPECT_EQ(SplitStringLib::getVec2("1.5;-2.25", ';'), engine::Vec2(1.5f, -2.25f));
    EXPECT_EQ(SplitStringLib::getVec2("4", ';'), engine::Vec2(4, 0));
    // Only the exact text "True" is expected to count; another case or a trailing space gives
    // false.
    EXPECT_TRUE(SplitStringLib::getBoolValue("True"));
    EXPECT_FALSE(SplitStringLib::getBoolValue("true"));
    EXPECT_FALSE(SplitStringLib::getBoolValue("True "));
}

// Records the order in which a tree is paused and resumed.
class OrderNode : public engine::Node {
public:
    // The node keeps a plain pointer to the log, so the log has to outlive each call to pause and
    // resume.
    static OrderNode* make(std::string name, std::vector<std::string>* log) {
        OrderNode* node = engine::createAndInit<OrderNode>();
        node->label = std::move(name);
        node->log = log;
        return node;
    }
    void pause() override {
        Node::pause();
        log->push_back("pause " + label);
    }
    void resume() override {
        Node::resume();
        log->push_back("resume " + label);
    }
    std::string label;
    std::vector<std::string>* log = nullptr;
};

TEST(UtilitiesTest, PauseAndResumeATreeChildrenFirst) {
    std::vector<std::string> log;
    // The root has no parent to hold it, so the test keeps the reference; the other nodes are held
    // by their parents.
    engine::RefPtr<OrderNode> root = OrderNode::make("root", &log);
    OrderNode* a = OrderNode::make("a", &log);
    OrderNode* b = OrderNode::make("b", &log);
    root->addChild(a);
    root->addChild(b);
    a->addChild(OrderNode::make("a1", &log));
    Utilities::pauseAllInNode(root);
    EXPECT_EQ(log, (Fields{"pause a1", "pause a", "pause b", "pause root"}));
    log.clear();
    Utilities::resumeAllInNode(root);
    // Resuming uses the same order as pausing, not the reverse: a node comes after its whole
    // subtree.
    EXPECT_EQ(log, (Fields{"resume a1", "resume a", "resume b", "resume root"}));
    // A null node is accepted and does nothing.
    Utilities::pauseAllInNode(nullptr);
}

} // namespace
} // namespace bq::test

namespace bq::test {
namespace {

// The fixture changes the shared resource root, so TearDown puts the saved paths back for the
// tests that follow.
class PushLogTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        files = engine::FileUtils::getInstance();
        files->setResourceRoot(BQ_RESOURCES_DIR);
    }
    void TearDown() override {
        savedPaths.restore();
        EngineFixture::TearDown();
    }
    // Looks at the scene's direct children alone, which is where a message is attached. The
    // pointers hold no reference: once a message has gone, an earlier result must not be used.
    std::vector<engine::Label*> labels() const {
        std::vector<engine::Label*> found;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) found.push_back(label);
        }
        return found;
    }
    engine::FileUtils* files = nullptr;
    SavedResourcePaths savedPaths;
};

TEST_F(PushLogTest, MessageFlashesAtTheBottomForAboutTwoSeconds) {
    Utilities::pushLog("Wrong password");
    std::vector<engine::Label*> shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    engine::Label* label = shown[0];
    EXPECT_EQ(label->getString(), "Wrong password");
    EXPECT_FLOAT_EQ(label->getTTFFontSize(), 60);
    EXPECT_EQ(label->getOutlineSize(), 2);
    EXPECT_EQ(label->getOutlineColor(), engine::Color4B::BLACK);
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), -2);
    EXPECT_EQ(label->getColor(), (engine::Color3B{255, 77, 30}));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(label->getPosition(), engine::Vec2(director->getVisibleSize().width / 2, 20));
    // The message starts invisible and at 1.6 times its size; in the first quarter of a second it
    // fades in while shrinking to its normal size.
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_FLOAT_EQ(label->getScale(), 1.6f);

    stepFor(0.25f);
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
    stepFor(1.75f);  // 2.0 s: still shown
    // The label is looked up again before the old pointer is used, since it would be dangling if
    // the message had already been removed.
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(label->getOpacity(), 255);
    stepFor(0.3f);  // 2.3 s: faded out and gone
    EXPECT_TRUE(labels().empty());
}

// A message wider than the screen is made smaller until it fits, then flashes like any other.
TEST_F(PushLogTest, ALongMessageIsScaledToFitTheScreen) {
    Utilities::pushLog("level 100 cannot be played: colour target 3 asks for -2147483648 pets (not negative)");
    std::vector<engine::Label*> shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    const float width = director->getVisibleSize().width;
    // The content size leaves out the node's own scale, so the width drawn is this times getScale.
    // A text twice as wide as the screen would have to settle at 0.96 / 2 = 0.48 instead of the
    // usual 1.
    const float textWidth = shown[0]->getContentSize().width;
    ASSERT_GT(textWidth, width) << "the case needs a message wider than the screen";
    stepFor(0.25f);
    EXPECT_NEAR(shown[0]->getScale() * textWidth, width * 0.96f, 1.0f);
}

// The desktop host draws its banner advert at the bottom of the scene, where messages appear.
TEST_F(PushLogTest, MessageIsDrawnOverABannerAtTheBottom) {
    engine::Node* banner = engine::Node::create();
    // The order 1 << 20 is 1048576, and the message has to be strictly above it; an equal order
    // would leave the result to the order of adding.
    scene->addChild(banner, 1 << 20);
    Utilities::pushLog("Welcome");
    std::vector<engine::Label*> shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GT(shown[0]->getLocalZOrder(), banner->getLocalZOrder());
}

TEST_F(PushLogTest, CloseMessagesOverlap) {
    Utilities::pushLog("first");
    stepFor(0.5f);
    Utilities::pushLog("second");
    std::vector<engine::Label*> shown = labels();
    ASSERT_EQ(shown.size(), 2u);
    // A new message neither removes nor moves the one before it.
    EXPECT_EQ(shown[0]->getPosition(), shown[1]->getPosition());
    // The first message is now 0.5 + 1.9 = 2.4 s old, past its end at about 2.3 s, while the
    // second is 1.9 s old and not yet fading.
    stepFor(1.9f);  // the first is gone, the second still shown
    shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getString(), "second");
}

} // namespace
} // namespace bq::test
