// The frame step: hints timer, physics, chain markers, popping, refill and the end of the level.
#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"

using namespace engine;

namespace {
// Most pets changed in one bonus round. What is left of the moves or time waits for later rounds,
// so 12 moves are taken as 5, 5 and 2.
constexpr int kMaxBonusPets = 5;
}

void GameplayLayer::ticked(float dt) {
    LevelManager* levels = LevelManager::getInstance();
    // Read before anything in this frame can spend a move; runBonusStep() needs the count from
    // before its own loop.
    int movesLeft = levels->getCurrentData().movesLeft;

    runTutorialTimer(dt);
    // The board freezes while the HUD shows a tutorial, but the rest of the frame still runs.
    if (!hud || !hud->getIsShowTut()) stepPhysics(dt);
    if (chainHead && containsPet(chainHead)) drawChain();
    // Popping comes before the refill, which needs its counts, and before the verdict below, so
    // that points scored in this frame count towards the win.
    RemovedCounts removed = destroyMarkedPets();
    refill(removed);
    if (trapBody && trapSprite) {
        Vec2 p = trapSprite->getPosition();
        // The obstacle's sprite leads and its body follows, so whatever moves the sprite also
        // moves what the pets collide with.
        trapBody->SetTransform(b2Vec2(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre), trapBody->GetAngle());
    }

    bool won = levels->IsGameWin(), over = levels->IsGameOver();
    // A win outranks running out: with both true, the level takes the win path.
    if (over && !won) {
        judgeOutOfMoves();
        return;
    }
    if (won) takeBackOutOfMoves();
    if (won && !(hud && hud->getIsShowGameWin())) {
        runBonusStep(dt, movesLeft);
        announceCompletion();
    } else {
        warnFiveMovesLeft(levels->getCurrentData().movesLeft);
    }
}

bool GameplayLayer::isLastEnergyInFlight() const { return markers.isChainEndInFlight(); }

bool GameplayLayer::isPopPending() const {
    // Covers both stages of a pop: pets marked but still in the list, and pets already off the
    // list whose pop is to come.
    return popsWaiting > 0 || std::any_of(pets.begin(), pets.end(), [](const auto& p) { return p->getIsDelete(); });
}

// Runs each frame while the level is over and not won, so an early return just means asking again
// next frame.
void GameplayLayer::judgeOutOfMoves() {
    if (hud && (hud->getIsShowGameOver() || hud->getIsShowGameWin())) return;
    // Time ran out under the finger: the held chain pops now and counts before the judgement.
    if (chainHead) MouseUp(b2Vec2(0, 0));
    // A long last chain still popping (0.15 s a pet) may yet reach the target.
    if (isPopPending()) return;
    // A move-limited level waits for the last chain's energy to land (onMoveEndEnergy); a chain
    // released before its markers were ever drawn sends none, so nothing is waited for.
    if (LevelManager::getInstance()->getMapData().timetype == 1 && isLastEnergyInFlight()) return;
    onShowGameover();
}

void GameplayLayer::takeBackOutOfMoves() {
    if (!hud || !hud->getIsShowGameOver() || hud->getIsShowGameWin()) return;
    // Input is unlocked only if the popup really went; otherwise the lock set by onShowGameover()
    // stays.
    if (!hud->withdrawSaveMePopup()) return;
    isInputLocked = false;
}

void GameplayLayer::runTutorialTimer(float dt) {
    if (!hud) return;
    if (hud->getIsShowGameOver() || hud->getIsShowTargetComplete()) {
        hud->removeChildByName("tutorialsprite");
        return;
    }
    int level = LevelManager::getInstance()->getCurrMapId();
    if (level < 0 || level > 2) return;
    // A hint never opens under a finger: its idle time counts from the release.
    if (isFingerDown) return;
    float old = tutTimer;
    tutTimer = old - dt;
    // The product is negative just on the frame where the timer crosses zero: 0.01 less a frame of
    // 0.016 gives -0.006 and the code goes on. Next frame both values are negative, the product is
    // positive and nothing happens until the timer is set again.
    if (old * tutTimer >= 0) return;
    if (!hud->getIsShowTut()) {
        eTutorial step = kTutNone;
        if (level == 0) {
            if (isTutCondition(kTutLink)) step = kTutLink;
        } else if (level == 1) {
            // The order is the priority: the first hint whose condition holds is taken and the
            // rest are not tried.
            for (eTutorial candidate : {kTutBomb, kTutBigPetBonus, kTutCoinsAndBigPet})
                if (isTutCondition(candidate)) { step = candidate; break; }
        } else {
            step = kTutShuffle;
        }
        if (step != kTutNone) hud->showTutorial(step);
    }
    // Asked again because showTutorial() above may just have opened one. A tutorial that was
    // already open has its hint shown too.
    if (hud->getIsShowTut()) tutShowTutorial(hud->getCurrTutType());
}

void GameplayLayer::refill(RemovedCounts removed) {
    // A big pet is worth four normal ones, and the refill returns exactly the units removed. Below
    // 8 units all are normal. From 8 up, 4 to 7 normal pets come back and the rest is big: 8 gives
    // 1 big and 4 normal, 11 gives 1 and 7, 12 gives 2 and 4.
    int units = 4 * removed.big + removed.normal;
    int bigPets = units >= 8 ? (units - 8) / 4 + 1 : 0;
    int normalPets = units - 4 * bigPets;
    for (int i = 0; i < normalPets; ++i) createPet(kPetTypeNormal, Vec2::ZERO);
    for (int i = 0; i < bigPets; ++i) createPet(kPetTypeBig, Vec2::ZERO);
}

void GameplayLayer::onShowGameover() {
    // The lock doubles as the sign that the popup has been opened: it is set at the end, so
    // further calls return here until something unlocks input.
    if (isInputLocked || (hud && hud->getIsShowGameWin())) return;
    MouseUp(b2Vec2(0, 0));
    GameManager::getInstance()->playEffect("sounds/target_board.mp3");
    if (hud) {
        hud->showSaveMePopup();
        hud->onGameOver(false);
    }
    isInputLocked = true;
}

void GameplayLayer::onShowGameWin() {
    // Several wins can be scheduled during the bonus. The first opens the popup and later ones
    // stop here.
    if (hud && (hud->getIsShowGameOver() || hud->getIsShowGameWin())) return;
    if (hud) hud->showGameWinPoup();
}

void GameplayLayer::restartEffect() {
    isBonusRunning = false;
    winTimer = 1.5f;
}

void GameplayLayer::runBonusStep(float dt, int movesLeftAtFrameStart) {
    winTimer -= dt;
    if (isBonusRunning || winTimer >= 0) return;
    LevelManager* levels = LevelManager::getInstance();
    bool moveLimited = levels->getMapData().timetype == 1;
    auto winPopupUp = [this] { return hud && hud->getIsShowGameWin(); };
    auto scheduleWin = [this](float delay) {
        runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([this] { onShowGameWin(); })}));
    };
    auto scheduleRestart = [this] {
        runAction(Sequence::create({DelayTime::create(3), CallFunc::create([this] { restartEffect(); })}));
    };

    std::vector<Pet*> bombs = getBombPets();
    if (!bombs.empty()) {
        if (hud) hud->showLamp();
        bool first = true;
        for (Pet* bomb : bombs) {
            // Bombs already set off are passed over. If that holds for all of them, isBonusRunning
            // stays false and the board is looked at again next frame.
            if (bomb->getIsBombEffect()) continue;
            bomb->FadeIn(1);
            bomb->setIsBombEffect(true);
            bomb->runAction(Sequence::create({ScaleTo::create(0.5f, 2), ScaleTo::create(0.5f, 1), DelayTime::create(0.5f),
                                              CallFunc::create([this, bomb] { onDestroyWinPet(bomb); })}));
            // One restart and at most one win per round, however many bombs there are. Each bomb
            // goes off after 1.5 seconds, well before either.
            if (first) {
                first = false;
                isBonusRunning = true;
                scheduleRestart();
                if (levels->getCurrentData().movesLeft <= 0 && !winPopupUp()) scheduleWin(3.8f);
            }
        }
        return;
    }

    strCurrentData current = levels->getCurrentData();
    if (current.movesLeft > 0 && hud) hud->showLamp();
    int bonus = 0;
    if (moveLimited) {
        bonus = current.movesLeft;
    } else {
        int totalstep = levels->getMapData().totalstep;
        int tenth = totalstep / 10;
        // Tenths of the level's time still left, rounded up while that is at most 4. With 25 of 60
        // seconds left q is 4, and 25 % 6 leaves 1, so the bonus is 5; with 12 left it is 2 and
        // nothing is added.
        int q = totalstep > 0 ? current.timeLeft * 10 / totalstep : 0;
        // With less than ten seconds in the level a tenth is nothing: no remainder to add.
        bool remainder = tenth > 0 && current.timeLeft % tenth != 0;
        bonus = q > 4 ? q : q + (remainder ? 1 : 0);
        // Time that is a whole tenth but less than a tenth of the level rounded down (85 s levels
        // with 8 s left) would give no bonus pet and never run out: take at least one.
        if (bonus <= 0 && current.timeLeft > 0) bonus = 1;
    }
    bonus = std::min(bonus, kMaxBonusPets);

    // Fetches the data afresh on each call, since `current` is a copy from before the loop began
    // counting.
    auto counterUsedUp = [levels, moveLimited] {
        strCurrentData now = levels->getCurrentData();
        return moveLimited ? now.movesLeft <= 0 : now.timeLeft <= 0;
    };
    Size win = Director::getInstance()->getVisibleSize();
    // A chosen pet changes type only after its delay, so within this loop its type cannot show
    // that it is taken.
    std::unordered_set<Pet*> picked;
    for (int k = 0; k < bonus; ++k) {
        std::vector<Pet*> eligible;
        for (auto& p : pets) {
            Pet* pet = p.get();
            if (picked.count(pet) || pet->getIsDelete() || pet->getPetType() == kPetTypeBomb) continue;
            if (checkExist(pet)) continue;  // under the player's finger: not taken from the chain
            if (pet->getPositionY() > win.height) continue;  // still falling in from above
            eligible.push_back(pet);
        }
        // Fewer pets than bonus steps: stop instead of searching for ever.
        if (eligible.empty()) break;
        Pet* pet = nullptr;
        // Draws from the whole list until an eligible pet turns up, which gives each the same
        // chance. It ends because `eligible` is not empty and holds only pets from that list.
        while (!pet) {
            Pet* candidate = pets[static_cast<size_t>(lrand48()) % pets.size()].get();
            if (std::find(eligible.begin(), eligible.end(), candidate) != eligible.end()) pet = candidate;
        }
        picked.insert(pet);
        pet->setIsBombEffect(true);
        // Timed to the galaxy below, which sets off after k * 0.15 seconds and flies for one: for
        // k = 2 it leaves at 0.3 and the pet changes at 1.3, as it lands.
        pet->runAction(Sequence::create({DelayTime::create(k * 0.15f + 1), CallFunc::create([this, pet] { onPetTransform(pet); })}));
        pet->setPetState(kPetStatePreselected);
        if (ParticleSystem* galaxy = ParticleGalaxy::create()) {
            galaxy->setPosition(win.width / 2, win.height);
            addChild(galaxy, 333);
            galaxy->runAction(Sequence::create({DelayTime::create(k * 0.15f),
                                                CallFunc::create([galaxy] { galaxy->resetSystem(); }),
                                                EaseExponentialOut::create(MoveTo::create(1, pet->getPosition())),
                                                RemoveSelf::create()}));
        }
        if (moveLimited) levels->countUpStep();
        else levels->countUpTime();
        // Leaves time for the whole round: with five pets the last changes at 1.6 seconds and the
        // popup is due at 4.25.
        if (counterUsedUp() && !winPopupUp()) scheduleWin(bonus * 0.15f + 3.5f);
    }
    // With nothing to spend the loop does not run, so the win has to be scheduled here.
    if (bonus <= 0 && counterUsedUp() && !winPopupUp()) scheduleWin(3.5f);
    isBonusRunning = true;
    // The loop has already counted its moves, hence the count from the start of the frame: 12 is
    // more than one round can take, so another follows, while 5 is used up in this one.
    bool moreToCome = moveLimited ? movesLeftAtFrameStart > 5 : levels->getCurrentData().timeLeft > 0;
    if (moreToCome) scheduleRestart();
}

void GameplayLayer::announceCompletion() {
    // Called on each frame of a won level; the tagged banner makes the announcement happen once.
    if (!hud || hud->getChildByTag(kCompletionMarkerTag) || hud->getIsShowGameOver()) return;
    GameManager::getInstance()->playEffect("sounds/game_complete_label.mp3");
    Size win = Director::getInstance()->getVisibleSize();
    Sprite* banner = Sprite::createWithSpriteFrameName("lb_missioncompleted.png");
    // An empty sprite stands in if the picture cannot be loaded, since without a tagged child the
    // sound and popup would start again every frame.
    if (!banner) banner = Sprite::create();
    banner->setPosition(win.width / 2, win.height / 2);
    banner->setScale(0);
    // Only a marker that the announcement was made: the target popup shows the completion.
    banner->setVisible(false);
    hud->addChild(banner, 3333, kCompletionMarkerTag);
    float offRight = win.width + banner->getContentSize().width;
    banner->runAction(Sequence::create({EaseBounceOut::create(ScaleTo::create(1, 1)), DelayTime::create(1),
                                        EaseExponentialIn::create(MoveTo::create(1, {offRight, win.height / 2}))}));
    hud->showTargetComplete();
    hud->onGameOver(false);
}

void GameplayLayer::warnFiveMovesLeft(int movesLeft) {
    LevelManager* levels = LevelManager::getInstance();
    // The label is not removed after it slides away, so finding it by name keeps the warning to
    // one showing per HUD.
    if (movesLeft != 5 || !hud || hud->getChildByName("lb5move") || levels->IsGameWin() || levels->IsGameOver() ||
        levels->getMapData().timetype != 1)
        return;
    Size win = Director::getInstance()->getVisibleSize();
    Label* label = Label::createWithBMFont("font_white.fnt", "5 MOVES LEFT!!!");
    if (!label) return;
    label->setPosition(win.width / 2, 2 * win.height / 3);
    label->setScale(0);
    hud->addChild(label, 3333, "lb5move");
    // Drawn at 1.5 times its size, the label reaches 0.75 of its plain width to each side of its
    // centre, so a full width past the edge takes it out of sight.
    float offRight = win.width + label->getContentSize().width;
    label->runAction(Sequence::create({EaseElasticOut::create(ScaleTo::create(1, 1.5f)), DelayTime::create(0.75f),
                                       EaseExponentialIn::create(MoveTo::create(0.5f, {offRight, 2 * win.height / 3}))}));
}
