/*
 * An edit box that hides itself while an ancestor is hidden and returns when drawn again. A
 * scheduled check climbs the parents each frame; at a hidden one it stops itself and hides the
 * field. The next visit starts the check again and restores the field. Edit events arrive at the
 * box first and go on to userDelegate when one is set.
 */
#include "Lib/TextBoxEx.h"

#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

const char* const kFont = "fonts/myriadprobold.ttf";
const char* const kSlotFrame = "SLOT.PNG";
const char* const kVisibilityCheck = "TextBoxEx::checkVisible";
constexpr float kFieldShare = 0.9f;        // the field is this share of the size asked for
constexpr float kBackgroundScale = 1.07f;  // the slot picture reaches a little past the field
constexpr float kPlaceholderFontSize = 10;

} // namespace

TextBoxEx* TextBoxEx::create(const Size& size) {
    return engine::createWith<TextBoxEx>([&](TextBoxEx& box) { return box.initWith(size); });
}
TextBoxEx* TextBoxEx::create(const Size& size, float fontSize) {
    return engine::createWith<TextBoxEx>([&](TextBoxEx& box) { return box.initWith(size, fontSize); });
}

bool TextBoxEx::initWith(const Size& size) {
    Scale9Sprite* background = nullptr;
    // Without this frame in the cache background stays null, and the box is set up with no slot
    // picture.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(kSlotFrame))
        background = Scale9Sprite::createWithSpriteFrameName(kSlotFrame, Rect(40, 1, 100, 1));
    // A size of 200 by 50 gives a field of 180 by 45.
    if (!initWithSize(Size(size.width * kFieldShare, size.height * kFieldShare), background)) return false;
    if (background) {
        // The anchor comes before centreBackground, which leaves a background with another anchor
        // alone.
        background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        background->setScale(kBackgroundScale);
        centreBackground();
    }
    setPlaceholderFont(kFont, kPlaceholderFontSize);
    setFontName(kFont);
    setPlaceholderFontColor(Color3B{200, 200, 200});
    // The qualified call is needed: this class's own setDelegate only stores userDelegate, so the
    // engine would never be told to report to the box.
    EditBox::setDelegate(this);
    runCheckVisible();
    return true;
}

bool TextBoxEx::initWith(const Size& size, float fontSize) {
    if (!initWith(size)) return false;
    setFontSize(fontSize);
    return true;
}

void TextBoxEx::setContentSize(const Size& size) {
    EditBox::setContentSize(size);
    centreBackground();
}

void TextBoxEx::centreBackground() {
    // The edit box lays its background from the corner; the slot is scaled about its centre.
    if (Scale9Sprite* background = getBackground(); background && background->getAnchorPoint() == Vec2::ANCHOR_MIDDLE)
        background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void TextBoxEx::editBoxEditingDidBegin(EditBox* box) {
    if (userDelegate) userDelegate->editBoxEditingDidBegin(box);
}

void TextBoxEx::editBoxEditingDidEnd(EditBox* box) {
    if (userDelegate) userDelegate->editBoxEditingDidEnd(box);
}

void TextBoxEx::editBoxTextChanged(EditBox* box, const std::string& text) {
    if (userDelegate) userDelegate->editBoxTextChanged(box, text);
}

void TextBoxEx::editBoxReturn(EditBox* box) {
    if (userDelegate) userDelegate->editBoxReturn(box);
}

void TextBoxEx::enableKeyboard(bool enabled) {
    // visit calls this with true on each draw. Without the early return it would show a box that
    // its owner had hidden in the meantime.
    if (enabled == keyboardEnabled) return;
    keyboardEnabled = enabled;
    // Hiding also ends editing and lets the keyboard go. A box its owner had hidden stays hidden.
    if (!enabled) shownBeforeHiding = isVisible();
    EditBox::setVisible(enabled && shownBeforeHiding);
}

void TextBoxEx::runCheckVisible() {
    if (isCheckingVisible || isScheduled(kVisibilityCheck)) return;
    isCheckingVisible = true;
    schedule([this](float dt) { checkVisible(dt); }, kVisibilityCheck);
}

void TextBoxEx::checkVisible(float) {
    // The climb starts at the parent, so the box's own visibility does not stop the watch.
    for (Node* node = getParent(); node; node = node->getParent()) {
        if (node->isVisible()) continue;
        unschedule(kVisibilityCheck);
        enableKeyboard(false);
        // While this flag is set runCheckVisible returns at once, so visit could not start the
        // watch again.
        isCheckingVisible = false;
        return;
    }
}

void TextBoxEx::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    runCheckVisible();
    // Comes before the base visit, so a field that returns is drawn in the same pass.
    enableKeyboard(true);
    EditBox::visit(renderer, parentTransform);
}
