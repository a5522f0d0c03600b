/*
 * Lays out a dialog on one picture and decides which touches it takes. The picture sets the
 * frame's size at creation, and the title, text, buttons and backdrop are all placed from that
 * size. Button clicks reach the caller through a wrapper that passes the frame. Blocking touches
 * and removal by an outside tap share the single `touchListener`, so whichever is set up first
 * stays and a later request for the other does nothing.
 */
#include "Lib/KeloFrame.h"

#include <algorithm>
#include <cmath>

#include "Lib/KeloButtonUI.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"

using namespace engine;

namespace {

const char* const kFont = "fonts/myriadprobold.ttf";
const char* const kPicture = "common/dialog_back_02.png";
const char* const kButtonNormal = "common/dialog_bt_01.png";
const char* const kButtonPressed = "common/dialog_bt_02.png";
constexpr float kLabelWidth = 440;       // points
constexpr float kTitleBelowTop = 36;     // points from the top edge to the title's centre
constexpr float kButtonY = 18;           // points from the bottom edge to the buttons' centres
constexpr int kBackdropZ = -2;

} // namespace

KeloFrame* KeloFrame::create() { return createAndInit<KeloFrame>(); }

// The listener's callbacks hold a bare `this`, so it must leave the dispatcher before the frame is
// gone.
KeloFrame::~KeloFrame() {
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener.get());
}

bool KeloFrame::init() { return Node::init() && initWith(); }

bool KeloFrame::initWith() {
    Sprite* picture = Sprite::create(kPicture);
    if (!picture) return false;
    setContentSize(picture->getContentSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(picture);
    return true;
}

// The position is in the parent's space, so the result is the screen's centre only under a parent
// that is itself unshifted and unscaled.
void KeloFrame::setCenter() {
    Director* director = Director::getInstance();
    Vec2 origin = director->getVisibleOrigin();
    Size visible = director->getVisibleSize();
    setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
}

void KeloFrame::setTile(const std::string& text) {
    if (titleLabel) {
        titleLabel->setString(text);
        return;
    }
    titleLabel = Label::createWithTTF(text, kFont, 26, Size(kLabelWidth, 0), TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (!titleLabel) return;
    titleLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    titleLabel->setPosition(getContentSize().width / 2, getContentSize().height - kTitleBelowTop);
    titleLabel->enableOutline(Color4B(0, 0, 0, 80), 2);
    titleLabel->setAdditionalKerning(-4);
    addChild(titleLabel);
}

// Only the call that creates the label uses `heightFraction`; later calls change the string and
// leave the place as it was. On a frame 300 points high, 0.55 puts the text's centre at 165.
void KeloFrame::setText(const std::string& text, float heightFraction) {
    if (textLabel) {
        textLabel->setString(text);
        return;
    }
    textLabel = Label::createWithTTF(text, kFont, 22, Size(kLabelWidth, 0), TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (!textLabel) return;
    textLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    textLabel->setPosition(getContentSize().width / 2, heightFraction * getContentSize().height);
    textLabel->setTextColor(Color4B(139, 139, 139, 255));
    addChild(textLabel);
}

KeloButtonUI* KeloFrame::createBt(const std::string& text, int type, Callback callback, int seconds) {
    KeloButtonUI* button = KeloButtonUI::create();
    // The style has to come before the caption, which is centred by the size the style gives the
    // button.
    if (!button || !button->initWithTwoPath(kButtonNormal, kButtonPressed)) return nullptr;
    float place = 0.5f;
    if (type == BT_TYPE_LEFT) {
        place = 0.28f;
        button->touchMarginRight = 0;
    } else if (type == BT_TYPE_RIGHT) {
        place = 0.72f;
        button->touchMarginLeft = 0;
    }
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    button->setPosition(place * getContentSize().width, kButtonY);
    if (seconds > 0) button->addTextAndClickAffterTime(text, seconds, 23, Color3B{185, 185, 185}, 2);
    else button->addText(text, 24, Color3B{255, 255, 255}, 0);
    // An empty `callback` is allowed, and the click then does nothing; calling an empty
    // std::function would throw. The frame is not used after the call, since the callback may
    // remove it.
    button->setClickCallback([this, callback = std::move(callback)](KeloButton*) {
        if (callback) callback(this);
    });
    addChild(button);
    return button;
}

// Hiding an ancestor leaves the frame's own visible flag set, so the whole chain up to the root is
// checked, afresh for each touch that begins.
bool KeloFrame::shownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Swallowing keeps a touch the frame takes from listeners further down. Scene graph priority asks
// nodes drawn on top first, so the frame's buttons get their touches before the frame does.
EventListenerTouchOneByOne* KeloFrame::makeListener() {
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    return touchListener.get();
}

void KeloFrame::createTouch() {
    if (touchListener) return;
    makeListener()->onTouchBegan = [this](Touch*, Event*) { return shownWithAncestors(); };
}

void KeloFrame::createTouchTouchOutToRemove() {
    if (touchListener) return;
    EventListenerTouchOneByOne* listener = makeListener();
    // The touch is converted to the frame's own space, so the test holds at whatever position or
    // scale the frame has. A touch that begins inside is not taken; for one that begins outside,
    // the place where it ends is not checked.
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!shownWithAncestors()) return false;
        return !Rect(Vec2::ZERO, getContentSize()).containsPoint(convertToNodeSpace(touch->getLocation()));
    };
    // Removed by an action, not from inside the touch handler that is being run.
    listener->onTouchEnded = [this](Touch*, Event*) { runAction(RemoveSelf::create()); };
}

void KeloFrame::setCenterDirectorAddBack(Texture2D* background, bool modal) {
    setCenter();
    if (background) {
        Sprite* picture = Sprite::createWithTexture(background);
        const Size& own = picture->getContentSize();
        Size visible = Director::getInstance()->getVisibleSize();
        // Covering the screen whatever the frame's own scale (a dialog shown larger than its picture).
        float frameScale = std::max(std::fabs(getScaleX()), std::fabs(getScaleY()));
        // The larger ratio covers both directions, and dividing by the frame's scale cancels what
        // the child inherits: a 480 × 320 picture on a 960 × 640 screen needs 2, so under a frame
        // scaled 1.25 it gets 1.6. Set the frame's scale before this call. A zero size or scale
        // skips the division.
        if (own.width > 0 && own.height > 0 && frameScale > 0)
            picture->setScale(std::max(visible.width / own.width, visible.height / own.height) / frameScale);
        picture->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(picture, kBackdropZ);
    }
    if (modal) createTouch();
}
