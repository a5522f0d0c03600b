// [Game][Toolkit][TextBox] the text box inside popups: its field goes with a hidden ancestor and
// comes back when drawn; every edit event reaches the owner's delegate.
#include <string>
#include <vector>

#include "Lib/TextBoxEx.h"
#include "ToolkitFixture.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"

namespace bq::test {
namespace {

using Events = std::vector<std::string>;

// Turns each call into one string, so a single comparison checks the events, their order and the
// text they carried.
struct Recorder : engine::EditBoxDelegate {
    Events events;
    void editBoxEditingDidBegin(engine::EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(engine::EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(engine::EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(engine::EditBox*) override { events.push_back("return"); }
};

// The sign-in popup's arrangement: a dialog layer, a group inside it, the box in the group, the
// box's centre at (768, 1024).
class TextBoxExTest : public ToolkitFixture {
protected:
    // The box gets the address of recorder, a fixture member that is still there when TearDown
    // runs. The closing step runs one frame with the whole tree in the scene before a test begins.
    void SetUp() override {
        ToolkitFixture::SetUp();
        popup = engine::Layer::create();
        group = engine::Node::create();
        box = TextBoxEx::create(engine::Size(840, 110), 35);
        ASSERT_NE(box, nullptr);
        box->setPosition(768, 1024);
        box->setDelegate(&recorder);
        group->addChild(box);
        popup->addChild(group);
        scene->addChild(popup);
        engine::EditBox::setKeyboardHook([this](bool shown) { keyboard.push_back(shown); });
        step();
    }
    // The hook is shared by all edit boxes and captures this fixture, so it is taken out before
    // the fixture goes away.
    void TearDown() override {
        engine::EditBox::setKeyboardHook(nullptr);
        ToolkitFixture::TearDown();
    }

    engine::Layer* popup = nullptr;
    engine::Node* group = nullptr;
    TextBoxEx* box = nullptr;
    Recorder recorder;
    std::vector<bool> keyboard;
};

// The size passed to create is the slot's, not the field's: 840 x 110 becomes 756 x 99.
TEST_F(TextBoxExTest, FieldIsTheSlotPictureAtNineTenthsOfTheSize) {
    EXPECT_FLOAT_EQ(box->getContentSize().width, 756);
    EXPECT_FLOAT_EQ(box->getContentSize().height, 99);
    engine::Scale9Sprite* slot = box->getBackground();
    ASSERT_NE(slot, nullptr) << "the slot frame of the sign-in sheet";
    EXPECT_FLOAT_EQ(slot->getScaleX(), 1.07f);
    EXPECT_FLOAT_EQ(slot->getScaleY(), 1.07f);
    // Scaled about its centre: the picture overhangs the field equally on both sides.
    engine::Rect shown = slot->getBoundingBox();
    // The centre is half the field, 756 / 2 = 378 and 99 / 2 = 49.5. The picture is 808.92 wide,
    // so about 26.5 points stick out on the left and on the right. A picture scaled from its
    // corner would fail here.
    EXPECT_NEAR(shown.getMidX(), 378, 0.01);
    EXPECT_NEAR(shown.getMidY(), 49.5, 0.01);
    EXPECT_NEAR(shown.size.width, 756 * 1.07, 0.01);
    EXPECT_FLOAT_EQ(box->getTextLabel()->getTTFFontSize(), 35);
    EXPECT_FLOAT_EQ(box->getPlaceholderLabel()->getTTFFontSize(), 10);
    EXPECT_EQ(box->getPlaceholderLabel()->getTextColor(), engine::Color4B(200, 200, 200, 255));
    EXPECT_EQ(box->getDelegate(), box) << "the edit box reports to the text box, which passes it on";
}

TEST_F(TextBoxExTest, FieldHidesWithItsPopupAndComesBackWhenDrawnAgain) {
    // The same sequence runs with the box's grandparent and then its parent, since the field has
    // to notice a hidden node at either level. The cast gives both list entries one type.
    for (engine::Node* hidden : {static_cast<engine::Node*>(popup), group}) {
        SCOPED_TRACE(hidden == popup ? "the popup hides" : "the box's group hides");
        // Closing the keyboard at the end of the first pass may add to the record, so each pass
        // starts from an empty one.
        keyboard.clear();
        tap(768, 1024);
        ASSERT_TRUE(box->isEditing());

        hidden->setVisible(false);
        step();
        EXPECT_FALSE(box->isVisible()) << "the field goes as soon as an ancestor is hidden";
        EXPECT_FALSE(box->isEditing());
        // The tap opened the keyboard and hiding the ancestor closed it, without any call from the
        // owner.
        EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
        EXPECT_FALSE(box->isWatchingAncestors()) << "nothing watches a field that cannot be seen";
        // With nothing watching, further frames must not bring the field back while its ancestor
        // is still hidden.
        step(3);
        EXPECT_FALSE(box->isVisible());
        tap(768, 1024);
        EXPECT_FALSE(box->isEditing()) << "a hidden field takes no taps";

        hidden->setVisible(true);
        // The box is made visible again by being drawn, so one frame has to pass after the
        // ancestor is shown.
        step();
        EXPECT_TRUE(box->isVisible()) << "drawn again, the field is back";
        EXPECT_TRUE(box->isWatchingAncestors());
        tap(768, 1024);
        EXPECT_TRUE(box->isEditing());
        // Ends the edit so that the second pass starts with a box that is not being edited.
        box->closeKeyboard();
    }
}

// The box has to tell its owner's setVisible(false) from its own hiding on account of an ancestor.
// If both were kept as one state, the returning popup would show a box that the owner wanted
// hidden.
TEST_F(TextBoxExTest, ABoxItsOwnerHidStaysHiddenWhenThePopupReturns) {
    box->setVisible(false);
    step();
    EXPECT_FALSE(box->isVisible());
    popup->setVisible(false);
    step();
    popup->setVisible(true);
    step(2);
    EXPECT_FALSE(box->isVisible());
    box->setVisible(true);
    step();
    EXPECT_TRUE(box->isVisible());
}

TEST_F(TextBoxExTest, EveryEditEventReachesTheOwnersDelegate) {
    tap(768, 1024);
    box->insertText("kelo");
    box->deleteBackward();
    box->sendReturn();
    // An insertion is reported once with the whole text, not letter by letter, and a deletion
    // reports what is left. Return ends the edit first, so "end" comes before "return".
    EXPECT_EQ(recorder.events, (Events{"begin", "changed:kelo", "changed:kel", "end", "return"}));
    EXPECT_EQ(box->getText(), "kel");

    // Set through the edit box's own interface, the owner's delegate is still the one replaced.
    Recorder other;
    // Called through the base type, as code that knows just an EditBox would do. The text box must
    // still keep its own place as the edit box's delegate and store the new one behind it,
    // otherwise it would stop seeing the events.
    static_cast<engine::EditBox*>(box)->setDelegate(&other);
    EXPECT_EQ(box->getUserDelegate(), &other);
    EXPECT_EQ(box->getDelegate(), box);

    // Also drops the pointer to other, a local that is gone before the box is.
    box->setDelegate(nullptr);
    tap(768, 1024);
    box->insertText("x");
    box->sendReturn();
    EXPECT_EQ(box->getText(), "kelx") << "without a delegate the box still edits";
    EXPECT_TRUE(other.events.empty());
}

} // namespace
} // namespace bq::test
