/*
 * Drops a board into view that shows either the level's goal or the mission-completed picture,
 * then takes it away by itself. init builds both sets of content once, with the goal read from
 * LevelManager's map data, so the map has to be in place before create is called. Show picks the
 * set by isComplete, which must therefore be set beforehand, and starts a sequence that ends in
 * Hide; Hide starts a second one that ends in finishHiding.
 */
#include "screens/PopupTarget.h"

#include <array>
#include <cstdio>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/Pet.h"

using namespace engine;

namespace {
constexpr int kTargetZ = 4;
constexpr float kDropSeconds = 1.4f;
constexpr float kStillSeconds = 1.5f;
constexpr float kElasticPeriod = 0.4f;
}

PopupTarget* PopupTarget::create() { return createAndInit<PopupTarget>(); }

bool PopupTarget::init() {
    if (!BasePopup::init("targetpopup.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;

    titleSprite = Sprite::createWithSpriteFrameName("lb_targetpopup.png");
    // An empty sprite stands in for a missing frame, because Show and the lines below use the
    // pointer without a test.
    if (!titleSprite) titleSprite = Sprite::create();
    titleSprite->setPosition(bw / 2, bh / 2 + titleSprite->getContentSize().height - 20);
    background->addChild(titleSprite);

    targetNode = Node::create();
    background->addChild(targetNode);
    completedNode = Node::create();
    background->addChild(completedNode);
    completedSprite = Sprite::createWithSpriteFrameName("lb_missioncompleted.png");
    if (!completedSprite) completedSprite = Sprite::create();
    completedSprite->setPosition(bw / 2, bh / 2 - completedSprite->getContentSize().height / 2 - 10);
    completedNode->addChild(completedSprite);

    setPopCloseType(kCloseControlsOnlyLevelEnd);
    buildTarget();
    return true;
}

void PopupTarget::buildTarget() {
    const float bw = backgroundSize.width, bh = backgroundSize.height;
    const float W = Director::getInstance()->getVisibleSize().width;
    strMapData map = LevelManager::getInstance()->getMapData();
    char text[32];
    if (map.maptype == 1) {
        // Up to three colour targets spread across the window's width.
        const int n = map.totalneededpetcolor;
        std::array<Vec2, 3> at{};
        if (n == 1) at = {Vec2(W / 2, 0), Vec2::ZERO, Vec2::ZERO};
        else if (n == 2) at = {Vec2(W / 3, 0), Vec2(2 * W / 3, 0), Vec2::ZERO};
        else if (n == 3) at = {Vec2(W / 4, 0), Vec2(W / 2, 0), Vec2(3 * W / 4, 0)};
        for (int i = 0; i < n && i < 3; ++i) {
            std::snprintf(text, sizeof text, "%d", map.neededcolor[i]);
            if (Label* count = Label::createWithBMFont("font_white.fnt", text)) {
                // For two colours in a window 1080 wide the anchors are x 360 and 720; the first
                // pet then stands at 260 with its count at 400, the second at 620 with its count
                // at 760.
                count->setPosition(at[i].x + 40, bh / 3 + at[i].y);
                targetNode->addChild(count, kTargetZ, i);
            }
            if (Armature* pet = Armature::create(Pet::armatureNameFor(static_cast<ePetColor>(map.petcolor[i])))) {
                pet->getAnimation()->play("normal", -1, 1);
                pet->setScale(0.5f);
                pet->setPosition(at[i].x - 100, bh / 3 + at[i].y);
                targetNode->addChild(pet, kTargetZ);
            }
        }
    } else {
        // At most 17 characters, counting a minus sign and ten digits, so the 32 bytes suffice.
        std::snprintf(text, sizeof text, "SCORE %d", map.neededscore);
        if (Label* score = Label::createWithBMFont("font_white.fnt", text)) {
            score->setPosition(bw / 2, bh / 3);
            targetNode->addChild(score, kTargetZ);
        }
    }
}

void PopupTarget::Show() {
    // No banner and no open report: the board's start is timed on its own.
    titleSprite->setVisible(!isComplete);
    targetNode->setVisible(!isComplete);
    completedNode->setVisible(isComplete);
    GameManager::getInstance()->playEffect("sounds/target_board.mp3");
    // The base Show isn't called, so the flag, the touch listener and the visibility are set here
    // by hand.
    showing = true;
    registerTouchListener();

    Size win = Director::getInstance()->getVisibleSize();
    const float bh = backgroundSize.height;
    background->setVisible(true);
    backdrop->setVisible(true);
    setVisible(true);
    // Starts above the window. With a window 1920 high and a board 600 high, y goes from 2520 to
    // 1160, and Hide later sends it to -600. Drop, pause and exit take 1.4 + 1.5 + 1.4 = 4.3
    // seconds.
    background->setPosition(win.width / 2, win.height + bh);
    background->runAction(Sequence::create(
        {EaseElasticInOut::create(MoveTo::create(kDropSeconds, {win.width / 2, win.height / 2 + bh / 3}), kElasticPeriod),
         DelayTime::create(kStillSeconds), CallFunc::create([this] { Hide(); })}));
}

void PopupTarget::Hide() {
    GameManager::getInstance()->playEffect("sounds/target_board_gone.mp3");
    Size win = Director::getInstance()->getVisibleSize();
    const float bh = backgroundSize.height;
    // finishHiding comes after the move in the sequence, so that hiding is completed only once the
    // board has left the window.
    background->runAction(Sequence::create(
        {EaseElasticInOut::create(MoveTo::create(kDropSeconds, {win.width / 2, -bh}), kElasticPeriod),
         CallFunc::create([this] { finishHiding(); })}));
}
