/*
 * Builds the tutorial bubble and slides it in and out of the window. Bubble, pet and label are all
 * children of the popup's background, so moving that one node carries them together. setTutType
 * supplies the sentence, while Show and Hide only move and reveal what init laid out.
 */
#include "gameplay/PopTutorial.h"

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
constexpr float kSlideSeconds = 1.0f;
}

PopTutorial* PopTutorial::create() { return createAndInit<PopTutorial>(); }

const char* PopTutorial::textFor(eTutorial step) {
    switch (step) {
    case kTutLink: return "Link the 3 pets to eliminate them";
    case kTutCoinsAndBigPet: return "Link over 3 pets will produce coins and over 8 pets will produce the bigger pet";
    case kTutBigPetBonus: return "Eliminate the big pet will produce the bonus";
    case kTutBomb: return "Tap this to trigger the bomb";
    case kTutShuffle: return "Click here to shuffle all pets";
    default: return "";
    }
}

bool PopTutorial::init() {
    if (!BasePopup::init()) return false;
    const float W = Director::getInstance()->getVisibleSize().width;
    // The board stays in full view under the hint.
    backdrop->setOpacity(0);

    Sprite* bubble = Sprite::createWithSpriteFrameName("quote_box.png");
    // The layout below reads the bubble's size and position, so a missing frame is replaced by an
    // empty sprite. The pet is only decoration and is simply left out.
    if (!bubble) bubble = Sprite::create();
    // Show brings the background half a window to the right, so this offset ends at the window's
    // left edge.
    bubble->setPosition(-W / 2, 400);
    bubble->setScale(2, 1.5f);
    bubble->setAnchorPoint({0, 0.5f});
    bubble->setFlippedX(true);
    background->addChild(bubble, 2);

    if (Sprite* pet = Sprite::createWithSpriteFrameName("pet_dog_0.png")) {
        pet->setPosition(-W / 2 - 50, 30);
        pet->setRotation(30);
        pet->setScale(1.5f);
        pet->setAnchorPoint({0, 0.5f});
        background->addChild(pet, 2);
    }

    // This size is unscaled, while the bubble is drawn 2 times as wide and 1.5 times as high. For
    // a width of 300 it spans 600 from its left anchor, so its middle lies 300 to the right, and
    // the text box is 500 wide before the label's own scale.
    const Size bubbleSize = bubble->getContentSize();
    tipLabel = Label::createWithBMFont("font_button.fnt", "", TextHAlignment::CENTER);
    if (tipLabel) {
        tipLabel->setScale(0.7f);
        tipLabel->setDimensions(bubbleSize.width * 2 - 100, bubbleSize.height * 1.5f);
        tipLabel->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        tipLabel->setPosition(bubble->getPosition() + Vec2(bubbleSize.width, 0));
        background->addChild(tipLabel, 3);
    }
    setPopCloseType(kCloseTouchOutside);
    return true;
}

void PopTutorial::setTutType(eTutorial step) {
    tutType = step;
    if (tipLabel) tipLabel->setString(textFor(step));
}

void PopTutorial::Show() {
    NativeUtils::hideAd();
    showing = true;
    Size win = Director::getInstance()->getVisibleSize();
    // At the window's left edge the bubble is still off screen to the left.
    background->setPositionX(0);
    background->setVisible(true);
    setVisible(true);
    backdrop->setVisible(true);
    // The listener hears of the opening only when the slide has ended, although showing is true
    // from its start.
    background->runAction(Sequence::create({EaseExponentialOut::create(MoveTo::create(kSlideSeconds, {win.width / 2, win.height / 2})),
                                            CallFunc::create([this] {
                                                if (popListener) popListener->onPopupOpen(this);
                                                todoAfterShow();
                                            })}));
}

void PopTutorial::Hide() {
    Size win = Director::getInstance()->getVisibleSize();
    // Ends a full window width left of the resting place: for a width of 720, x goes from 360 to
    // -360. finishHiding waits for the end of the slide.
    background->runAction(Sequence::create({EaseExponentialIn::create(MoveTo::create(kSlideSeconds, {-win.width / 2, win.height / 2})),
                                            CallFunc::create([this] { finishHiding(); })}));
}
