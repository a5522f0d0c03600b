// The HUD's interactive side: pause and shuffle buttons, dragging boosters, PLAY ON, and the
// popups of a level with the hints' popup.
#include <cmath>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"
#include "gameplay/PopTutorial.h"
#include "screens/PopupCoinShop.h"
#include "screens/PopupLose.h"
#include "screens/PopupPause.h"
#include "screens/PopupSaveMe.h"
#include "screens/PopupTarget.h"
#include "screens/PopupWin.h"

using namespace engine;

namespace {
constexpr float kPickUpReach = 30;
constexpr float kFlyBackSeconds = 1;

// Popups' z (their tags are in HudTags.h). Among equal z the later child is drawn on top, so the
// order of creation matters; the win popup, built when the level is won, lies above them all.
constexpr int kPausePopupZ = 899999;
constexpr int kPopupZ = 10000;
}

void HudLayer::createPopups() {
    // A popup that could not be built stays none, and every operation below leaves it alone.
    if ((pausePopup = PopupPause::create())) {
        pausePopup->setEventHud(this);
        addChild(pausePopup, kPausePopupZ, kPausePopupTag);
    }
    if ((losePopup = PopupLose::create())) addChild(losePopup, kPopupZ, kLosePopupTag);
    if ((saveMePopup = PopupSaveMe::create())) addChild(saveMePopup, kPopupZ, kSaveMePopupTag);
    if ((targetPopup = PopupTarget::create())) addChild(targetPopup, kPopupZ, kTargetPopupTag);
    if ((tutorialPopup = PopTutorial::create())) addChild(tutorialPopup, kPopupZ, kTutorialPopupTag);
    if ((coinShopPopup = PopupCoinShop::create())) addChild(coinShopPopup, kPopupZ, kCoinShopPopupTag);
}

void HudLayer::onSelected(Node* sender) {
    if (listener && listener->isGameOverOrWin()) return;
    if (sender->getTag() == kPauseButtonTag) {
        if (pausePopup) pausePopup->Show();
        // Pressed again after the popup was closed by a touch outside it: the level is still
        // paused, and pausing it twice would need two resumes.
        if (isPaused) return;
        pause();
        if (listener) listener->onPause();
        isPaused = true;
        return;
    }
    if (isTutorialOpen()) hideTut();
    if (listener) listener->onReOrder();
}

bool HudLayer::onTouchBegan(Touch* touch, Event*) {
    if (!menu || !menu->isEnabled() || (listener && listener->isGameOverOrWin())) return false;
    const int* uses = LevelManager::getInstance()->getCurrItems();
    Vec2 p = touch->getLocation();
    for (int index = 0; index < 2; ++index) {
        Node* icon = getChildByTag(kBoosterIconTagBase + index);
        if (!icon || uses[index] <= 0) continue;
        Vec2 d = p - icon->getPosition();
        if (std::fabs(d.x) < kPickUpReach && std::fabs(d.y) < kPickUpReach) {
            GameManager::getInstance()->playEffect("sounds/move_to_bomb.mp3");
            draggedItem = icon;
        }
    }
    // The icon taken, if still flying back from an earlier drop, follows the finger from here;
    // the other keeps flying home.
    if (draggedItem) draggedItem->stopAllActions();
    return true;
}

void HudLayer::onTouchMoved(Touch* touch, Event*) {
    if (!draggedItem) return;
    if (listener) listener->onItemMove(draggedItem->getTag() - kBoosterIconTagBase, touch->getLocation());
    draggedItem->setPosition(touch->getLocation());
}

void HudLayer::onTouchEnded(Touch* touch, Event*) {
    if (!draggedItem) return;
    Node* icon = draggedItem;
    draggedItem = nullptr;
    if (!listener) return;
    int index = icon->getTag() - kBoosterIconTagBase;
    bool used = listener->onUseItem(index, touch->getLocation());
    if (used) {
        LevelManager::getInstance()->useItem(index);
        icon->setPosition(getPosByTag(icon->getTag()));
    } else {
        icon->runAction(EaseExponentialOut::create(MoveTo::create(kFlyBackSeconds, getPosByTag(icon->getTag()))));
        listener->onItemUp();
    }
}

void HudLayer::onTouchCancelled(Touch*, Event*) {
    // A drag the system took away goes back to its slot as a drop that was not used.
    if (!draggedItem) return;
    Node* icon = draggedItem;
    draggedItem = nullptr;
    icon->runAction(EaseExponentialOut::create(MoveTo::create(kFlyBackSeconds, getPosByTag(icon->getTag()))));
    if (listener) listener->onItemUp();
}

void HudLayer::onContinue() {
    isShowGameOver = false;
    isPaused = false;
    LevelManager* levels = LevelManager::getInstance();
    if (levels->getMapData().timetype != 0) {
        levels->addStep(9);
    } else {
        clock = 15;
        levels->setPlayTime(15);
    }
}

void HudLayer::onResume() {
    resume();
    if (listener) listener->onResume();
    if (menu) menu->setEnabled(true);
    isPaused = false;
}

void HudLayer::onPause() {}

void HudLayer::onPopupOpen(Node*) {
    // Only the tutorial popup reports to the HUD, and it does so while isShowTut is already set:
    // a hint never pauses the board.
    if (!isShowTut && tutorialPopup && tutorialPopup->getTutType() != kTutShuffle) {
        pause();
        if (listener) listener->onPause();
    }
}

void HudLayer::onPopupClose(Node*) {
    isShowTut = false;
    // The hint's slide-out may end after the pause button or the end of the level stopped
    // everything: then nothing is resumed behind the pause or out-of-moves popup.
    if (isPaused) return;
    resume();
    if (listener) listener->onResume();
    if (menu) menu->setEnabled(true);
}

void HudLayer::showTarget() {
    if (!targetPopup) return;
    targetPopup->setIsComplete(false);
    targetPopup->Show();
}

void HudLayer::showTargetComplete() {
    isShowTargetComplete = true;
    if (!targetPopup) return;
    targetPopup->setIsComplete(true);
    targetPopup->Show();
}

void HudLayer::showSaveMePopup() {
    if (saveMePopup) saveMePopup->Show();
    isShowGameOver = true;
}

bool HudLayer::withdrawSaveMePopup() {
    if (!saveMePopup || !saveMePopup->isShow() || saveMePopup->isClosing()) return false;
    saveMePopup->Hide();
    isShowGameOver = false;
    return true;
}

void HudLayer::showShopPopup() {
    // Found by its tag, so that any dialog added as the coin shop opens here.
    if (auto* shop = dynamic_cast<BasePopup*>(getChildByTag(kCoinShopPopupTag))) shop->Show();
}

void HudLayer::showGameoverPopup() {
    if (losePopup) losePopup->Show();
    GameManager::getInstance()->stopSound("");
    GameManager::getInstance()->playEffect("sounds/level_lose.mp3");
}

void HudLayer::showGameWinPoup() {
    // Built now, so that it reads the finished level's score, stars and best score.
    if (!winPopup && (winPopup = PopupWin::create())) addChild(winPopup, kPopupZ, kWinPopupTag);
    if (winPopup) winPopup->Show();
    isShowGameWin = true;
}

void HudLayer::showTutorial(eTutorial step) {
    if (!tutorialPopup || LevelManager::getInstance()->getCurrMapId() > 2) return;
    tutorialPopup->setPopListener(this);
    tutorialPopup->setTutType(step);
    tutorialPopup->Show();
    isShowTut = true;
    currTutType = step;
}

void HudLayer::hideTut() {
    if (tutorialPopup) tutorialPopup->Hide();
}

bool HudLayer::isTutorialOpen() const { return tutorialPopup && tutorialPopup->isShow(); }

bool HudLayer::isTutorialShowingStep(eTutorial step) const {
    return isTutorialOpen() && tutorialPopup->getTutType() == step;
}
