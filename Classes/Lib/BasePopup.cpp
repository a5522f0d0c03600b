/*
 * Runs a dialog's cycle of opening and closing and supplies the helpers that fill it with buttons.
 * Show takes the touches and scales the background up; Hide scales it down, and the last step of
 * that animation calls finishHiding, which does the actual hiding. Both work on the background and
 * backdrop made by init, so init has to succeed first. The button helpers place their nodes in the
 * background's space, so the content scales with it.
 */
#include "Lib/BasePopup.h"

#include "engine/Label.h"

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "Lib/EventPopup.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
// Out of 255, so the black layer covers what lies below by about 70 percent.
constexpr uint8_t kBackdropOpacity = 180;
constexpr float kOpenSeconds = 0.5f;
}

BasePopup::BasePopup() = default;

// The listener's lambdas hold a bare `this`, so it must not outlive the popup.
BasePopup::~BasePopup() { removeTouchListener(); }

bool BasePopup::init(const char* frameName) {
    // Clears the name of an earlier call, so that a null frameName gives the empty background.
    backgroundFrameName.reset();
    if (frameName) backgroundFrameName = std::string(frameName);
    // The base's own set-up: a dialog's init() is what called us.
    return BasePopup::init();
}

bool BasePopup::init() {
    if (!Layer::init()) return false;
    backdrop = LayerColor::create(Color4B(0, 0, 0, kBackdropOpacity));
    // Added before the background so that it is drawn beneath it.
    addChild(backdrop);

    showing = false;
    backgroundSize = Size::ZERO;
    background = backgroundFrameName ? Sprite::createWithSpriteFrameName(*backgroundFrameName) : nullptr;
    // A frame missing from the sheets leaves an empty dialog rather than none at all.
    if (!background) background = Sprite::create();
    Size win = Director::getInstance()->getVisibleSize();
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);
    // The content size does not change with the scale, so controls can be laid out by it while the
    // background is scaled to 0.
    backgroundSize = background->getContentSize();

    background->setVisible(false);
    popListener = nullptr;
    popCloseType = kCloseTouchOutside;
    setVisible(false);
    return true;
}

void BasePopup::Show() {
    closing = false;
    NativeUtils::showAd();
    showing = true;
    // Registered before the animation starts, so touches are already held back from the screen
    // below while the dialog grows.
    registerTouchListener();
    background->setScale(0);
    background->setVisible(true);
    setVisible(true);
    backdrop->setVisible(true);
    background->runAction(Sequence::create({EaseExponentialOut::create(ScaleTo::create(kOpenSeconds, 1)),
                                            CallFunc::create([this] {
                                                if (popListener) popListener->onPopupOpen(this);
                                                todoAfterShow();
                                            })}));
}

// Only `closing` changes at once. `showing` stays true until finishHiding, so for the half second
// of the animation isShow() and isClosing() are both true.
void BasePopup::Hide() {
    closing = true;
    background->runAction(Sequence::create({EaseExponentialIn::create(ScaleTo::create(kOpenSeconds, 0)),
                                            CallFunc::create([this] { finishHiding(); })}));
}

void BasePopup::finishHiding() {
    // The state is settled before the owner is told: an onPopupClose handler that asks isShow()
    // gets false.
    showing = false;
    closing = false;
    backdrop->setVisible(false);
    setVisible(false);
    background->setVisible(false);
    if (popListener) popListener->onPopupClose(this);
    removeTouchListener();
}

void BasePopup::registerTouchListener() {
    // Show may run again while a listener is still registered; dropping it first keeps the popup
    // at one listener.
    removeTouchListener();
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    // The lambdas call the virtual handlers, so a dialog that overrides one of them is reached
    // without registering anything itself.
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
}

void BasePopup::removeTouchListener() {
    if (!touchListener) return;
    getEventDispatcher()->removeEventListener(touchListener);
    touchListener = nullptr;
}

// Returns true on every path, so the listener claims each touch it is offered, inside the
// background or outside; only the decision to close depends on the place.
bool BasePopup::onTouchBegan(Touch* touch, Event*) {
    if (popCloseType == kCloseControlsOnly || popCloseType == kCloseControlsOnlyLevelEnd) return true;
    // The background's box is in this layer's space.
    Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!background->getBoundingBox().containsPoint(point)) Hide();
    return true;
}

void BasePopup::onTouchMoved(Touch*, Event*) {}

void BasePopup::onTouchEnded(Touch*, Event*) {}

void BasePopup::trackButton(const char* category, const char* action, const char* label) {
    GAManager::trackingEvent(category, action, label, 1);
    // Flurry receives the action alone; the category and label go only to GAManager.
    FlurryHelper::trackingEvent(action);
}

Label* BasePopup::addCaption(Node* button, const char* font, const char* text, Vec2 at, float maxWidth, float scale) {
    if (!button) return nullptr;
    Label* caption = Label::createWithBMFont(font, text);
    if (!caption) return nullptr;
    const float width = caption->getContentSize().width;
    // The caption shrinks only when its scaled width exceeds the limit. With a width of 300, a
    // scale of 1 and a limit of 240 it gets 240 / 300 = 0.8; with a width of 200 it keeps 1. The
    // test for a positive width rules out a division by zero.
    caption->setScale(width * scale > maxWidth && width > 0 ? maxWidth / width : scale);
    caption->setPosition(at);
    button->addChild(caption);
    return caption;
}

MenuItemSprite* BasePopup::makeButton(const char* normal, const char* pressed, MenuItem::Callback callback) {
    Sprite* up = Sprite::createWithSpriteFrameName(normal);
    if (!up) return nullptr;
    return MenuItemSprite::create(up, Sprite::createWithSpriteFrameName(pressed), std::move(callback));
}

Menu* BasePopup::addMenu(int z) {
    Menu* menu = Menu::create();
    // At the origin, item positions equal positions in the background.
    menu->setPosition(0, 0);
    background->addChild(menu, z);
    return menu;
}

MenuItemSprite* BasePopup::addCloseButton(Menu* menu, MenuItem::Callback callback, const char* name, int z) {
    MenuItemSprite* close = makeButton("btn_close_0.png", "btn_close_1.png", std::move(callback));
    if (!close) return nullptr;
    // Measured from the top right corner: a background of 900 by 1200 puts the button at (750,
    // 1050). backgroundSize is set by init, so this has to run after it.
    close->setPosition(backgroundSize.width - 150, backgroundSize.height - 150);
    menu->addChild(close, z, name);
    return close;
}
