/*
 * Builds a button's look from one or two pictures, adds captions and animates the press. A style
 * method comes first: it sets `background`, `highlight` and the button's size, by which captions
 * are then placed. At each draw beforeVisit reads the base class's `touchInside` and sets scale,
 * visibility and glow opacity from it, so no touch handler is overridden here. A countdown caption
 * runs on its own one-second timer and ends in processClick.
 */
#include "Lib/KeloButtonUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Lib/Scale9SpriteEx.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

const char* const kFont = "fonts/myriadprobold.ttf";
const char* const kGlowFile = "common/particles1.png";
const char* const kCountdown = "KeloButtonUI::textandaction";
const Rect kGlowInsets(31, 31, 2, 2);
constexpr float kGlowMargin = 30;        // points the glow reaches past the picture, both sides together
constexpr float kCaptionDrop = 6;        // points below the middle
constexpr float kScaleSnap = 0.01f;      // closer than this to the target, the press scale snaps to it
constexpr float kScaleStepShare = 0.2f;  // share of the remaining distance covered each frame
constexpr uint8_t kLightOpacity = 120;

void centreIn(Node* child, const Size& box) {
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(box.width / 2, box.height / 2);
}

} // namespace

KeloButtonUI* KeloButtonUI::create() { return createAndInit<KeloButtonUI>(); }

// `background` must already have its final size, since the glow is centred on it; as its child,
// the glow also shrinks with it. A 100 × 40 button gets a 130 × 70 glow, 15 points past each edge.
// If the glow picture cannot be made, an empty node takes its place and the style still succeeds.
void KeloButtonUI::addGlow(const Size& size) {
    Scale9SpriteEx* glow = Scale9SpriteEx::create(kGlowFile, Rect::ZERO, kGlowInsets);
    highlight = glow ? static_cast<Node*>(glow) : Node::create();
    highlight->setContentSize(Size(size.width + kGlowMargin, size.height + kGlowMargin));
    centreIn(highlight, background->getContentSize());
    highlight->setVisible(false);
    background->addChild(highlight, -1);
}

bool KeloButtonUI::initWithOneSprite(const std::string& file) {
    if (background) return false;
    setTouchEnable(true);
    Sprite* picture = Sprite::create(file);
    if (!picture) return false;
    background = picture;
    setContentSize(picture->getContentSize());
    centreIn(background, getContentSize());
    addChild(background);
    addGlow(getContentSize());
    return true;
}

bool KeloButtonUI::initWith9Sprite(const std::string& file, const Rect& capInsets, const Size& size) {
    if (background) return false;
    setTouchEnable(true);
    Scale9SpriteEx* picture = Scale9SpriteEx::create(file, Rect::ZERO, capInsets);
    if (!picture) return false;
    picture->setContentSize(size);
    background = picture;
    setContentSize(size);
    centreIn(background, size);
    addChild(background);
    addGlow(size);
    return true;
}

// The other two-picture styles end here and may pass null for a picture that failed, so the null
// check below serves them too. The button takes its size from `normal`; a `pressed` of another
// size only shares its centre.
bool KeloButtonUI::initWithTwoPath(Node* normal, Node* pressed) {
    if (background) return false;
    setTouchEnable(true);
    if (!normal || !pressed) return false;
    setContentSize(normal->getContentSize());
    background = normal;
    highlight = pressed;
    centreIn(background, getContentSize());
    centreIn(highlight, getContentSize());
    addChild(background, 0);
    addChild(highlight, -1);
    highlight->setVisible(false);
    swapMode = true;
    // The pictures are swapped whole, so the shrink and the opacity fade in beforeVisit are
    // switched off.
    pressScale = 1.0f;
    return true;
}

bool KeloButtonUI::initWithTwoPath(const std::string& normalFile, const std::string& highlightFile) {
    if (background) return false;
    return initWithTwoPath(Sprite::create(normalFile), Sprite::create(highlightFile));
}

bool KeloButtonUI::initWithTwo9Sprite(const std::string& normalFile, const Rect& normalInsets,
                                      const std::string& highlightFile, const Rect& highlightInsets,
                                      const Size& size) {
    if (background) return false;
    Scale9SpriteEx* normal = Scale9SpriteEx::create(normalFile, Rect::ZERO, normalInsets);
    Scale9SpriteEx* pressed = Scale9SpriteEx::create(highlightFile, Rect::ZERO, highlightInsets);
    for (Scale9SpriteEx* picture : {normal, pressed})
        if (picture) picture->setContentSize(size);
    return initWithTwoPath(normal, pressed);
}

bool KeloButtonUI::initWithLightFromSpriteFrame(const std::string& frameName) {
    if (background) return false;
    Sprite* normal = Sprite::createWithSpriteFrameName(frameName);
    Sprite* lit = Sprite::createWithSpriteFrameName(frameName);
    // The same frame is laid exactly over `lit`, and additive blending brightens it. Without the
    // overlay `lit` stays a plain copy; a null `lit` is refused by initWithTwoPath.
    if (Sprite* light = lit ? Sprite::createWithSpriteFrameName(frameName) : nullptr) {
        light->setAnchorPoint(Vec2::ZERO);
        light->setPosition(0, 0);
        light->setBlendMode(BlendMode::ADDITIVE);
        light->setOpacity(kLightOpacity);
        lit->addChild(light);
    }
    return initWithTwoPath(normal, lit);
}

// --- captions --------------------------------------------------------------------------------

Label* KeloButtonUI::addText(const std::string& text, float fontSize, const Color3B& color, int outline) {
    // In swap mode the picture is hidden during a press and would take the caption with it, so the
    // caption goes on the button; otherwise it sits on the picture and shrinks with it.
    Node* parent = swapMode || !background ? static_cast<Node*>(this) : background;
    Label* label = Label::createWithTTF(text, kFont, fontSize);
    if (!label) return nullptr;
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    label->setPosition(parent->getContentSize().width / 2, parent->getContentSize().height / 2 - kCaptionDrop);
    if (outline != 0) {
        label->enableOutline(Color4B(0, 0, 0, 255), outline);
        label->setAdditionalKerning(-2.0f * float(outline));
    }
    label->setTextColor(Color4B(color, 255));
    parent->addChild(label, 1);
    return label;
}

Label* KeloButtonUI::addTextQuibStyle(const std::string& text, const std::string& iconFrame) {
    const Size& box = getContentSize();
    if (Sprite* icon = Sprite::createWithSpriteFrameName(iconFrame)) {
        icon->setPosition(65, box.height / 2 + 2);
        addChild(icon, 1);
    }
    Label* label = addText(text, 32, Color3B{255, 255, 255}, 0);
    if (!label) return nullptr;
    label->enableOutline(Color4B(50, 50, 50, 255), 2);
    label->setAdditionalKerning(-4);
    label->setPositionX(box.width / 2 + 28);
    return label;
}

std::string KeloButtonUI::countdownCaption() const {
    // The longest int, -2147483648, gives 14 characters plus the terminator, so 16 bytes are
    // enough.
    char number[16];
    std::snprintf(number, sizeof number, " (%d)", countdown);
    return countdownText + number;
}

Label* KeloButtonUI::addTextAndClickAffterTime(const std::string& text, int seconds, float fontSize,
                                               const Color3B& color, int outline) {
    countdownText = text;
    countdown = seconds;
    countdownLabel = addText(countdownCaption(), fontSize, color, outline);
    schedule([this](float dt) { textandaction(dt); }, 1.0f, kCountdown);
    return countdownLabel;
}

// Started at 5, the caption goes 4, 3, 2, 1, 0, and the fifth tick stops the timer and clicks; a
// start of 1 or less clicks on the first tick. The count runs on even when the label could not be
// made.
void KeloButtonUI::textandaction(float) {
    --countdown;
    if (countdownLabel) countdownLabel->setString(countdownCaption());
    if (countdown < 1) {
        unschedule(kCountdown);
        // Queued as an action, so that a click handler that removes the button does not run inside
        // this timer callback.
        runAction(CallFunc::create([this] { processClick(); }));
    }
}

// --- press feedback --------------------------------------------------------------------------

void KeloButtonUI::beforeVisit() {
    if (!background) return;
    if (pressScale != 1.0f) {
        float target = touchInside ? pressScale : 1.0f;
        float scale = background->getScale();
        // With pressScale 0.96 a press takes the scale from 1 to 0.992, then 0.9856, and the
        // eighth frame snaps to 0.96; without the snap it would only creep towards the target.
        // Release runs back to 1 in the same way.
        background->setScale(std::fabs(target - scale) > kScaleSnap ? scale + kScaleStepShare * (target - scale) : target);
    }
    if (swapMode) background->setVisible(!touchInside);
    if (!highlight) return;
    highlight->setVisible(touchInside);
    if (pressScale != 1.0f && touchInside) {
        // The share of the shrink already done: scale 0.992 gives 0.2, an opacity of about 51. The
        // test on pressScale keeps the divisor from being zero, and the clamp keeps the cast
        // within uint8_t.
        float pressed = (1 - background->getScale()) / (1 - pressScale);
        highlight->setOpacity(uint8_t(std::clamp(pressed, 0.0f, 1.0f) * 255));
    }
}
