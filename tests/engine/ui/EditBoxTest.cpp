// The edit box reports the same events whether the desktop keyboard or a test types into it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Drives an edit box through taps, typed text and frames, and compares the exact sequence of
// delegate events with the text it ends up holding. A recorder turns each callback into a string,
// and a keyboard hook logs each show and hide request. Text goes in through insertText,
// deleteBackward and sendReturn, which need the field to be focused first, by a tap or by
// openKeyboard. The fixture puts the field inside a holder node so that a test can hide an
// ancestor instead of the field itself.
const std::string kFont = std::string(BQ_FIXTURES_DIR) + "/demo/DejaVuSans-Bold.ttf";

// Keeps all callbacks in one list, so a single comparison checks their order, their number and the
// text they carried.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

using Events = std::vector<std::string>;

} // namespace

// A 400 × 80 field centred at (768, 1024) inside a holder node.
class EditBoxTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        holder = Node::create();
        scene->addChild(holder);
        box = EditBox::create(Size(400, 80), nullptr);
        ASSERT_NE(box, nullptr);
        box->setFont(kFont, 30);
        box->setPlaceholderFont(kFont, 30);
        box->setPosition(768, 1024);
        box->setDelegate(&recorder);
        holder->addChild(box);
        // The hook is static and captures this fixture, so TearDown has to clear it before the
        // fixture goes away.
        EditBox::setKeyboardHook([this](bool shown) { keyboard.push_back(shown); });
        step();
    }
    void TearDown() override {
        EditBox::setKeyboardHook(nullptr);
        EngineFixture::TearDown();
    }
    Node* holder = nullptr;
    EditBox* box = nullptr;
    Recorder recorder;
    std::vector<bool> keyboard;
};

TEST_F(EditBoxTest, TapFocusesTypingChangesReturnEnds) {  // [Engine][UI][EditBox]
    box->insertText("ignored");  // not being edited yet
    EXPECT_EQ(box->getText(), "");
    // The offset of (150, 30) is near a corner but within the half size of 200 by 40, so the whole
    // field must react, not just its middle.
    tap(768 + 150, 1024 + 30);
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getFocused(), box);
    box->insertText("ab");
    // This letter takes two bytes in UTF-8. The deletion that follows must remove both to get back
    // to "ab".
    box->insertText("ç");
    box->deleteBackward();
    box->sendReturn();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getText(), "ab");
    // Editing ends before the return is reported, so a delegate handling "return" sees a field
    // that is no longer being edited.
    EXPECT_EQ(recorder.events, (Events{"begin", "changed:ab", "changed:abç", "changed:ab", "end", "return"}));
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}

TEST_F(EditBoxTest, FocusEndsOnATouchElsewhereOrWhenHidden) {  // [Engine][UI][EditBox]
    box->openKeyboard();
    // Far outside the field, which spans 568 to 968 across and 984 to 1064 up.
    touchDown(100, 100);
    touchUp(100, 100);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(recorder.events, (Events{"begin", "end"}));

    recorder.events.clear();
    box->openKeyboard();
    // The field's own visible flag stays set, so focus has to depend on its ancestors too. The
    // result is checked after one frame.
    holder->setVisible(false);  // a popup holding the field hides
    step();
    EXPECT_FALSE(box->isEditing());
    tap(768, 1024);
    EXPECT_FALSE(box->isEditing()) << "a hidden field takes no taps";
    EXPECT_EQ(recorder.events, (Events{"begin", "end"}));
}

TEST_F(EditBoxTest, OnlyOneFieldIsEditedAtATime) {  // [Engine][UI][EditBox]
    Recorder otherRecorder;
    auto* other = EditBox::create(Size(400, 80), nullptr);
    other->setDelegate(&otherRecorder);
    other->setPosition(768, 600);
    scene->addChild(other);
    box->openKeyboard();
    // This tap lies inside the second field and outside the first, so one touch must both end the
    // old editing and begin the new.
    tap(768, 600);
    EXPECT_TRUE(other->isEditing());
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(recorder.events, (Events{"begin", "end"}));
    EXPECT_EQ(otherRecorder.events, (Events{"begin"}));
    // Also ends editing while otherRecorder, a local of this test, still exists to receive the
    // event.
    other->removeFromParent();
    EXPECT_EQ(EditBox::getFocused(), nullptr) << "leaving the scene ends editing";
}

TEST_F(EditBoxTest, MaxLengthModesAndPasswordMasking) {  // [Engine][UI][EditBox]
    // The changes field counts change events, one at most for each insertText call however many
    // characters it holds. A maxLength of 0 means no limit.
    struct Case {
        EditBox::InputMode mode;
        EditBox::InputFlag flag;
        int maxLength;
        std::vector<std::string> typed;
        std::string text, shown;
        size_t changes;
    };
    using Mode = EditBox::InputMode;
    using Flag = EditBox::InputFlag;
    // In the first case "def" is cut to "d" to fit four characters and still counts as a change.
    // In the numeric case "x" is filtered out completely and reports none. The password case shows
    // six stars for seven bytes, so masking goes by character.
    const Case cases[] = {
        {Mode::ANY, Flag::NONE, 4, {"abc", "def"}, "abcd", "abcd", 2},
        {Mode::ANY, Flag::NONE, 3, {"abc", "d"}, "abc", "abc", 1},  // full: the second press changes nothing
        {Mode::NUMERIC, Flag::NONE, 0, {"1a2", "x"}, "12", "12", 1},
        {Mode::ANY, Flag::PASSWORD, 0, {"sécret"}, "sécret", "******", 1},
        {Mode::ANY, Flag::INITIAL_CAPS_ALL_CHARACTERS, 0, {"ab1"}, "AB1", "AB1", 1},
        {Mode::EMAIL_ADDRESS, Flag::NONE, 0, {"a b@c"}, "ab@c", "ab@c", 1},
        {Mode::ANY, Flag::NONE, 0, {"line\none"}, "lineone", "lineone", 1},
    };
    for (const auto& c : cases) {
        // The old text is cleared before the new mode and limit apply, and the events after, so no
        // case inherits anything from the one before.
        box->setText("");
        box->setInputMode(c.mode);
        box->setInputFlag(c.flag);
        box->setMaxLength(c.maxLength);
        recorder.events.clear();
        box->openKeyboard();
        for (const auto& t : c.typed) box->insertText(t);
        box->closeKeyboard();
        EXPECT_EQ(box->getText(), c.text) << c.typed[0];
        EXPECT_EQ(box->getDisplayedText(), c.shown) << c.typed[0];
        EXPECT_EQ(box->getTextLabel()->getString(), c.shown) << c.typed[0];
        EXPECT_EQ(recorder.events.size(), c.changes + 2) << c.typed[0] << ": begin, changes, end";
    }
}

TEST_F(EditBoxTest, PlaceholderShowsWhileEmptyAndSetTextIsSilent) {  // [Engine][UI][EditBox]
    box->setPlaceHolder("Require");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "Require");
    // The labels must swap at once, without a frame in between, and text set by the program must
    // not reach the delegate.
    box->setText("kim");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EditBoxTest, CaretBlinksWhileEditing) {  // [Engine][UI][EditBox]
    EXPECT_FALSE(box->isCaretShown());
    box->openKeyboard();
    EXPECT_TRUE(box->isCaretShown());
    // The caret starts shown, so it must turn off within the first 0.55 s and on again by 1.1 s.
    stepFor(0.55f);
    EXPECT_FALSE(box->isCaretShown());
    stepFor(0.55f);
    EXPECT_TRUE(box->isCaretShown());
    // Closing happens while the caret is in its shown phase, so it must be hidden at once and not
    // left to the next blink.
    box->closeKeyboard();
    EXPECT_FALSE(box->isCaretShown());
}
