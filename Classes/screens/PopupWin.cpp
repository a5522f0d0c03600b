/*
 * Builds the complete win dialog in one go and lets delayed actions bring its parts in, then turns
 * a button tap into a stored result and a change to the level map. The stars, score and best score
 * are read from LevelManager once, during init, so the run's result must be in place before create
 * is called. A won star calls onParticle when it has grown, and the three buttons share
 * onSelected, which tells them apart by tag.
 */
#include "screens/PopupWin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
constexpr const char* kCategory = "UX_Win";
constexpr int kMenuTag = 1, kReplayTag = 2, kNextTag = 3;
constexpr int kFlashZ = 3000;
// This orders the burst among the background's children, above the buttons at 100. The flash is a
// child of the dialog itself, so its 3000 is not compared with this number.
constexpr int kBurstZ = 999;
// From this level index on a full-screen advert follows the dialog.
constexpr int kFirstLevelWithAdvert = 5;
}

PopupWin* PopupWin::create() { return createAndInit<PopupWin>(); }

bool PopupWin::init() {
    // The base init must run first: background and backgroundSize, used all through this method,
    // belong to the base class.
    if (!BasePopup::init("box_win.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;
    LevelManager* levels = LevelManager::getInstance();

    menu = Menu::create();
    menu->setPosition(0, 0);
    background->addChild(menu, 100);
    if (Sprite* pet = Sprite::createWithSpriteFrameName("pet_congrats.png")) {
        pet->setPosition(bw / 2 - 20, bh + 32);
        background->addChild(pet, 2);
    }

    // The first star is always won; the second needs two stars, the third three.
    const int stars = levels->getCurrStar();
    // k = 0, 1, 2 gives i = -1, 0, 1. The middle star stands upright at x 600; the outer two stand
    // bw / 3 - 20 to either side, 50 lower and turned by 20 degrees away from each other.
    for (int k = 0; k < 3; ++k) {
        const float i = static_cast<float>(k - 1);
        const Vec2 at(i * bw / 3 + 600 - 20 * i, bh - 300 - 50 * std::fabs(i));
        if (Sprite* empty = Sprite::createWithSpriteFrameName("icon_star_lose.png")) {
            empty->setPosition(at);
            empty->setRotation(20 * i);
            background->addChild(empty, 2);
        }
        // With 2 stars, k = 0 and 1 go on and k = 2 stops here, which leaves the empty star
        // already placed above and skips the flash as well.
        if (k != 0 && k >= stars) continue;
        const float landAt = static_cast<float>(k + 1);
        if (Sprite* won = Sprite::createWithSpriteFrameName("icon_star_win.png")) {
            won->setPosition(at + Vec2(-5, 7));
            won->setRotation(20 * i);
            won->setScale(0);
            background->addChild(won, 3);
            // The call-back comes after the growth, so the second star's burst and sound start at
            // 2.075 s.
            won->runAction(Sequence::create({DelayTime::create(landAt), ScaleTo::create(0.075f, 1),
                                             CallFunc::create([this, won] { onParticle(won); })}));
        }
        // The flash starts fully transparent, lasts 0.25 s and removes itself. It is outside the
        // star's null check, so it runs even when the star's picture is missing.
        LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 0));
        addChild(flash, kFlashZ);
        flash->runAction(Sequence::create({DelayTime::create(landAt), FadeIn::create(0.15f), FadeOut::create(0.1f),
                                           RemoveSelf::create()}));
    }

    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };
    struct Button { int tag; const char* normal; const char* pressed; float dx; float delay; };
    for (const Button& b : {Button{kMenuTag, "btn_menu_0.png", "btn_menu_1.png", -360, 1.0f},
                            Button{kReplayTag, "btn_replay_0.png", "btn_replay_1.png", 0, 1.2f},
                            Button{kNextTag, "btn_next_0.png", "btn_next_1.png", 360, 1.4f}}) {
        MenuItemSprite* item = makeButton(b.normal, b.pressed, select);
        if (!item) continue;
        item->setPosition(bw / 2 + b.dx, 300);
        // A button stays at scale 0 until its delay is over. The last one has its full size at 1.4
        // + 1.0 = 2.4 s, before a third star lands.
        item->setScale(0);
        menu->addChild(item, 1, b.tag);
        item->runAction(Sequence::create({DelayTime::create(b.delay), EaseElasticOut::create(ScaleTo::create(1.0f, 1))}));
    }

    // The best score is the one stored before this run, even when the run beats it.
    char score[32], best[32];
    std::snprintf(score, sizeof score, "%d", levels->getCurrentData().score);
    std::snprintf(best, sizeof best, "%d", levels->getHighScore());
    std::vector<Node*> fadeIn;
    // Both helpers place their node relative to the panel's middle and list it in fadeIn; a
    // missing picture or font just leaves that node out.
    auto caption = [&](const char* frame, float y) {
        if (Sprite* sprite = Sprite::createWithSpriteFrameName(frame)) {
            sprite->setPosition(bw / 2, bh / 2 + y);
            background->addChild(sprite, 5);
            fadeIn.push_back(sprite);
        }
    };
    auto number = [&](const char* text, float y, const char* name) {
        if (Label* label = Label::createWithBMFont("font_button.fnt", text)) {
            label->setAnchorPoint({0.5f, 0.5f});
            label->setPosition(bw / 2, bh / 2 + y);
            background->addChild(label, 5, name);
            fadeIn.push_back(label);
        }
    };
    caption("lb_winscore.png", 200);
    caption("lb_winbest.png", -100);
    number(score, 100, "score");
    number(best, -200, "best");
    for (Node* node : fadeIn) {
        // Without this the node would be visible during the one-second delay and then start its
        // fade from nothing.
        node->setOpacity(0);
        node->runAction(Sequence::create({DelayTime::create(1.0f), FadeIn::create(0.5f)}));
    }

    setPopCloseType(kCloseControlsOnlyLevelEnd);
    return true;
}

void PopupWin::Show() {
    GameManager::getInstance()->playEffect("sounds/level_pass.mp3");
    BasePopup::Show();
}

void PopupWin::todoAfterShow() {
    if (LevelManager::getInstance()->getCurrMapId() >= kFirstLevelWithAdvert) NativeUtils::showFullScreenAd();
}

void PopupWin::onParticle(Node* star) {
    GameManager::getInstance()->playEffect("sounds/star_award.mp3");
    if (ParticleSystemQuad* burst = ParticleSystemQuad::create("example1.plist")) {
        burst->setAutoRemoveOnFinish(true);
        // The star and the burst are both children of the background, so the position needs no
        // conversion.
        burst->setPosition(star->getPosition());
        background->addChild(burst, kBurstZ);
    }
}

void PopupWin::onSelected(Node* sender) {
    // A second tap while the dialog closes (paying twice, say) does nothing.
    if (isClosing()) return;
    LevelManager* levels = LevelManager::getInstance();
    GameManager* game = GameManager::getInstance();
    const int current = levels->getCurrMapId();
    const int tag = sender->getTag();
    // An unknown tag leaves before the menu is disabled, so it cannot lock the dialog.
    if (tag != kMenuTag && tag != kReplayTag && tag != kNextTag) return;
    // Each button records the finished level and leaves it: one of them acts, once. (Should the
    // scene change fail, a second NEXT would otherwise record and unlock level after level.)
    menu->setEnabled(false);
    switch (tag) {
    case kMenuTag:
        trackButton(kCategory, "goBackToLevel", "BackToLevel");
        levels->saveScore(true, false);
        break;
    case kReplayTag:
        trackButton(kCategory, "goReplayWin", "ReplayWin");
        levels->startLevelFromScreen(current, LevelManager::LeftLevel::Won);
        break;
    case kNextTag:
        // After the last level of the table the map shows that last level again.
        trackButton(kCategory, "goNextLevel", "NextLevel");
        // Finishing level index 4 asks for index 5. Like replay, this still ends on the map and
        // not in the level.
        levels->startLevelFromScreen(current + 1, LevelManager::LeftLevel::Won);
        break;
    default: return;
    }
    // The result is recorded before the scene changes, because the map reads the current level and
    // the marker's walk from LevelManager while it is built.
    game->runSceneWithID(kSceneSelectLevel);
}
