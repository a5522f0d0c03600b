/*
 * Implements a one-line text field whose typed text arrives through insertText, deleteBackward and
 * sendReturn rather than from key events. At most one box is being edited, held in the static
 * focused_; a touch released on the field opens it, and a touch elsewhere, hiding or leaving the
 * scene closes it. Text passes through filtered() before it is stored in text_, and refreshLabels
 * then brings the two labels into line with it. The caret is no node: update() blinks it and
 * draw() paints it after the text.
 */
#include "engine/EditBox.h"

#include <cctype>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "text/Utf8.h"

namespace engine {

EditBox* EditBox::focused_ = nullptr;

namespace {

// One hook serves every box. Keeping it inside a function means it is constructed on first use,
// even when that happens during static initialisation.
std::function<void(bool)>& keyboardHook() {
    static std::function<void(bool)> hook;
    return hook;
}

constexpr float kPadding = 12;  // points between the field's left edge and the text
constexpr float kCaretBlinkSeconds = 0.5f;

// Takes `old` off `box` and puts a new empty label of `fontFile` at `size` in its place: at the
// left padding, centred on the field's height. Null when the font gives no label.
Label* replaceLabel(Node* box, Label* old, const std::string& fontFile, float size) {
    // The old label goes even when the new one cannot be made, so callers must store the result,
    // null included.
    if (old) box->removeChild(old);
    Label* label = Label::createWithSystemFont("", fontFile, size);
    if (label) {
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(kPadding, box->getContentSize().height / 2);
        box->addChild(label);
    }
    return label;
}

} // namespace

void EditBox::setKeyboardHook(std::function<void(bool)> hook) { keyboardHook() = std::move(hook); }

EditBox::~EditBox() {
    // focused_ is a plain pointer, so it must not outlive the box it points to.
    if (focused_ == this) focused_ = nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    return createWith<EditBox>([&](EditBox& box) { return box.initWithSize(size, background); });
}

EditBox* EditBox::create(const Size& size, const std::string& background) {
    Scale9Sprite* sprite = nullptr;
    if (!background.empty()) {
        // A name known to the sprite frame cache wins over an image file of the same name.
        sprite = SpriteFrameCache::getInstance()->getSpriteFrameByName(background)
                     ? Scale9Sprite::createWithSpriteFrameName(background)
                     : Scale9Sprite::create(background);
    }
    return create(size, sprite);
}

bool EditBox::initWithSize(const Size& size, Scale9Sprite* background) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    background_ = background;
    if (background_) {
        background_->setAnchorPoint(Vec2::ZERO);
        background_->setPosition(Vec2::ZERO);
        // The negative z keeps the background beneath the labels.
        addChild(background_, -1);
    }
    label_ = Label::createWithSystemFont("", "", fontSize_);
    placeholderLabel_ = Label::createWithSystemFont("", "", placeholderFontSize_);
    for (Label* label : {label_, placeholderLabel_}) {
        if (!label) continue;
        label->setAnchorPoint({0, 0.5f});
        addChild(label);
    }
    // Comes after the labels and background exist, because setContentSize() is what places the
    // former and stretches the latter.
    setContentSize(size);
    refreshLabels();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    for (Label* label : {label_, placeholderLabel_}) {
        if (label) label->setPosition(kPadding, size.height / 2);
    }
}

void EditBox::setText(const std::string& text) {
    text_ = filtered(text);
    refreshLabels();
}

std::string EditBox::getDisplayedText() const {
    if (inputFlag_ != InputFlag::PASSWORD) return text_;
    // One star stands for each code point, not each byte, so a two-byte letter shows as a single
    // star.
    return std::string(text::decodeUtf8(text_).size(), '*');
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabels();
}

void EditBox::setFont(const std::string& fontFile, float size) {
    fontFile_ = fontFile;
    fontSize_ = size;
    label_ = replaceLabel(this, label_, fontFile, size);
    // The new label starts out empty, so its text, colour and visibility have to be set again. The
    // same holds in setPlaceholderFont().
    refreshLabels();
}

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    refreshLabels();
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float size) {
    placeholderFontFile_ = fontFile;
    placeholderFontSize_ = size;
    placeholderLabel_ = replaceLabel(this, placeholderLabel_, fontFile, size);
    refreshLabels();
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderColor_ = color;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabels();
}

void EditBox::refreshLabels() {
    // Emptiness of the real text decides which label shows, so text and placeholder are not
    // visible together.
    bool empty = text_.empty();
    if (label_) {
        label_->setString(getDisplayedText());
        label_->setTextColor(fontColor_);
        label_->setVisible(!empty);
    }
    if (placeholderLabel_) {
        placeholderLabel_->setString(placeholder_);
        placeholderLabel_->setTextColor(placeholderColor_);
        placeholderLabel_->setVisible(empty);
    }
}

// Drops characters the input mode refuses, then cuts to maxLength_ code points; a limit of zero or
// less means none. In NUMERIC mode with a limit of 3, "1a2 34" first becomes "1234" and then
// "123". Refused characters therefore do not use up the limit.
std::string EditBox::filtered(const std::string& utf8) const {
    std::u32string chars = text::decodeUtf8(utf8), kept;
    for (char32_t c : chars) {
        if (c == U'\n' || c == U'\r' || c == U'\t') continue;  // one line only
        bool digit = c >= U'0' && c <= U'9';
        switch (inputMode_) {
        // Here `continue` leaves the switch and moves on to the next character, while `break`
        // keeps this one.
        case InputMode::NUMERIC: if (!digit) continue; break;
        case InputMode::DECIMAL: if (!digit && c != U'.' && c != U'-') continue; break;
        case InputMode::PHONE_NUMBER: if (!digit && c != U'+' && c != U'-' && c != U' ' && c != U'(' && c != U')') continue; break;
        case InputMode::EMAIL_ADDRESS: case InputMode::URL: if (c == U' ') continue; break;
        default: break;
        }
        // Only ASCII goes to std::toupper, whose argument must fit an unsigned char; other letters
        // stay as typed.
        if (inputFlag_ == InputFlag::INITIAL_CAPS_ALL_CHARACTERS && c < 128) c = char32_t(std::toupper(int(c)));
        kept.push_back(c);
    }
    if (maxLength_ > 0 && kept.size() > size_t(maxLength_)) kept.resize(size_t(maxLength_));
    return text::encodeUtf8(kept);
}

void EditBox::openKeyboard() {
    if (focused_ == this) return;
    // The previous box closes first, so its hook(false) and end call-back come before this box's
    // hook(true) and begin call-back.
    if (focused_) focused_->closeKeyboard();
    focused_ = this;
    caretClock_ = 0;
    caretShown_ = true;
    scheduleUpdate();
    if (keyboardHook()) keyboardHook()(true);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (focused_ != this) return;
    // State is cleared before the hook and delegate run, so a call back into closeKeyboard() from
    // either returns at once.
    focused_ = nullptr;
    caretShown_ = false;
    unscheduleUpdate();
    if (keyboardHook()) keyboardHook()(false);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& utf8) {
    if (!isEditing()) return;
    size_t before = text::decodeUtf8(text_).size();
    // Old and new text are filtered together so that the length limit covers the whole.
    std::string next = filtered(text_ + utf8);
    // Nothing is reported when the filter refused the addition. Text is also left alone if the
    // filter would shorten it: five characters under a limit of 3 stay five.
    if (next == text_ || text::decodeUtf8(next).size() < before) return;
    text_ = next;
    refreshLabels();
    // Restarting the blink keeps the caret visible while typing goes on.
    caretClock_ = 0;
    caretShown_ = true;
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!isEditing() || text_.empty()) return;
    std::u32string chars = text::decodeUtf8(text_);
    // Removes one whole code point; cutting a byte from text_ could leave a broken sequence.
    chars.pop_back();
    text_ = text::encodeUtf8(chars);
    refreshLabels();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::sendReturn() {
    if (!isEditing()) return;
    // closeKeyboard() calls the delegate, which may drop the last reference to this box, yet
    // delegate_ is read again afterwards.
    RefPtr<EditBox> keepAlive(this);
    closeKeyboard();
    if (delegate_) delegate_->editBoxReturn(this);
}

bool EditBox::isOnField(const Vec2& worldPoint) const {
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(convertToNodeSpace(worldPoint));
}

bool EditBox::ancestorsVisible() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (ancestorsVisible() && isOnField(touch->getLocation())) return true;
    // A touch elsewhere takes the focus away (and goes on to whatever is there).
    if (isEditing()) closeKeyboard();
    return false;
}

void EditBox::onTouchEnded(Touch* touch) {
    // The touch must also end on the field, so sliding off before release does not start editing.
    // Visibility is tested again because it may have changed since the touch began.
    if (isOnField(touch->getLocation()) && ancestorsVisible()) openKeyboard();
}

void EditBox::setVisible(bool visible) {
    Node::setVisible(visible);
    // Closes at once for the box itself; a hidden ancestor is noticed by update().
    if (!visible) closeKeyboard();
}

void EditBox::onExit() {
    closeKeyboard();
    Node::onExit();
}

void EditBox::update(float dt) {
    if (!isEditing()) return;
    // Hidden with an ancestor: stop editing, as a field that cannot be seen cannot be typed in.
    if (!ancestorsVisible()) {
        closeKeyboard();
        return;
    }
    caretClock_ += dt;
    // A long frame may cover several blinks: from 0, a dt of 1.2 s flips twice and leaves about
    // 0.2 s on the clock.
    while (caretClock_ >= kCaretBlinkSeconds) {
        caretClock_ -= kCaretBlinkSeconds;
        caretShown_ = !caretShown_;
    }
}

void EditBox::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!isEditing() || !caretShown_) return;
    // The caret: a bar of the font's colour just after the text, 70 % of the line's height.
    const Label* shown = label_ && label_->isVisible() ? label_ : nullptr;
    // With no visible text the caret stands at 12 + 0 + 2 = 14 points from the left edge.
    float x = kPadding + (shown ? shown->getContentSize().width : 0) + 2;
    float lineHeight = label_ ? std::max(label_->getLineHeight(), fontSize_) : fontSize_;
    // A line height of 20 gives half = 7, so a bar 14 high. The width is 2 until the font size
    // passes 24; size 36 gives 3.
    float half = lineHeight * 0.35f, mid = getContentSize().height / 2, width = std::max(2.0f, fontSize_ / 12);
    Color4B color(fontColor_.r, fontColor_.g, fontColor_.b, uint8_t(fontColor_.a * getDisplayedOpacity() / 255));
    Vertex quad[4] = {{transform.apply({x, mid - half}), color, {0, 0}},
                      {transform.apply({x + width, mid - half}), color, {0, 0}},
                      {transform.apply({x, mid + half}), color, {0, 0}},
                      {transform.apply({x + width, mid + half}), color, {0, 0}}};
    renderer.drawQuad(nullptr, quad, BlendMode::NORMAL);
}

} // namespace engine
