// Popping marked pets: scores, what big pets leave behind, coins and energy, bombs.
#include <cstdio>
#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"

using namespace engine;

// Later rules override earlier ones, so their order matters. Tag 4 gives 40, a big pet with it
// 140, and the booster makes that 210. A big extra pet gets 10 + 100 = 110, while the item flag
// replaces everything before it with 100. A tag of 0 or less still gives 10.
int GameplayLayer::scoreFor(const Pet* pet, bool scoreBooster) {
    int chainNumber = pet->getTag();
    int points = 10 * chainNumber;
    if (points <= 9) points = 10;
    if (pet->getIsExPet()) points = 10;
    if (pet->getPetType() == kPetTypeBig) points += 100;
    if (pet->getIsItem()) points = 100;
    else if (pet->getIsExItem()) points = 10;
    if (scoreBooster) points = static_cast<int>(points * 1.5);
    return points;
}

GameplayLayer::RemovedCounts GameplayLayer::destroyMarkedPets() {
    RemovedCounts removed;
    bool scoreBooster = LevelManager::getInstance()->getItemSelecteds()[2];
    // The index moves on only past pets that stay, since erasing shifts the next pet into the
    // current slot.
    for (size_t i = 0; i < pets.size();) {
        // This reference keeps the pet valid after it has been erased from the list below.
        RefPtr<Pet> pet = pets[i];
        if (!pet->getIsDelete()) {
            ++i;
            continue;
        }
        // Pets pop in the order they were taken: tag 1 at once, tag 3 after 0.3 s. A tag of 0
        // would give -0.15 and is raised to 0.
        float delay = std::max(0.0f, (pet->getTag() - 1) * 0.15f);
        pet->setScore(scoreFor(pet, scoreBooster));
        Pet* raw = pet.get();
        // Counts the pets that have left the list but whose pop is still to come.
        ++popsWaiting;
        pet->runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([this, raw] {
                                             --popsWaiting;
                                             onDestroyPet(raw);
                                         })}));
        // The pet leaves the list at once though it is still shown, so checkNear and the other
        // loops over `pets` pass it over during its delay.
        pets.erase(pets.begin() + static_cast<long>(i));
        if (pet->getPetType() == kPetTypeNormal) ++removed.normal;
        else if (pet->getPetType() == kPetTypeBig) ++removed.big;
    }
    return removed;
}

void GameplayLayer::onDestroyPet(Pet* pet) {
    RefPtr<Pet> keep(pet);  // removing it from the layer below would otherwise free it mid-way
    // A chain held during the delay may contain this pet, so it is let go before the body and the
    // node disappear.
    releaseChainHolding(pet);
    pet->nearPets.clear();
    if (b2Body* body = pet->getBody()) {
        // Box2D does not allow this while the world is stepping, so pops have to run outside the
        // step. The body is freed here, and the pet must then forget its pointer.
        world->DestroyBody(body);
        pet->clearBody();
    }
    LevelManager* levels = LevelManager::getInstance();
    Vec2 position = pet->getPosition();
    if (pet->getPetType() == kPetTypeBig) {
        // On map 1 a big pet leaves a bomb every time. Elsewhere a bomb, a colour pet and nothing
        // are about equally likely, and once the game is over or won the bomb's share becomes
        // nothing too.
        if (levels->getCurrMapId() == 1) {
            createPet(kPetTypeBomb, position);
        } else {
            long r = lrand48() % 3;
            if (r == 0 && !isGameOverOrWin()) createPet(kPetTypeBomb, position);
            else if (r == 1) createPet(kPetTypeColor, position);
        }
    }
    // Bombs and colour pets do not count towards the pets collected by colour.
    if (pet->getPetType() != kPetTypeBomb && pet->getPetType() != kPetTypeColor)
        levels->countUpPet(pet->getPetColor());
    pet->removeFromParent();

    char text[16];
    std::snprintf(text, sizeof text, "+%d", pet->getScore());
    if (Label* label = Label::createWithBMFont("font_button.fnt", text)) {
        label->setPosition(position);
        label->setScale(0);
        // Just below the HUD (2000): at its z, a later label would cover the HUD's popups.
        addChild(label, 1999);
        label->runAction(Sequence::create({EaseBounceOut::create(ScaleTo::create(0.5f, 1)), DelayTime::create(0.5f),
                                           engine::FadeOut::create(0.15f), RemoveSelf::create()}));
    }
    if (pet->getIsEffPar()) {
        GameManager::getInstance()->playEffect("sounds/blast.mp3");
        if (ParticleSystemQuad* burst = ParticleSystemQuad::create("example1.plist")) {
            burst->setPosition(position);
            burst->setAutoRemoveOnFinish(true);
            addChild(burst, 999);
        }
    }
    if (pet->getIsEffCircle()) {
        if (Sprite* ring = Sprite::createWithSpriteFrameName("last.png")) {
            ring->setPosition(position);
            ring->setScale(0);
            addChild(ring, 999);
            ring->runAction(Spawn::create({EaseExponentialOut::create(ScaleTo::create(0.5f, 3)),
                                           Sequence::create({DelayTime::create(0.2f), engine::FadeOut::create(0.3f),
                                                             DelayTime::create(1), RemoveSelf::create()})}));
        }
    }
    levels->countUpScore(pet->getScore());
}

// Relies on the preselection made while the booster was dragged; a pet of the same colour without
// that mark is left alone. The pets are only marked here, and destroyMarkedPets pops them.
void GameplayLayer::onDestroyColor(Pet* pet) {
    for (auto& p : pets) {
        if (p->getPetState() == kPetStatePreselected && p->getPetColor() == pet->getPetColor()) {
            p->setPetState(kPetStateNormal);
            p->setIsDelete(true);
            p->setIsEffCircle(true);
            p->setIsEffPar(true);
        }
    }
}

// Serves a real bomb as well as a pet hit by the bomb booster: checkNear chooses the pets by the
// head's type and item flag, and those preselected are marked for deletion. Pets with the bomb
// effect flag are left to go off by themselves.
void GameplayLayer::onDestroyWinPet(Pet* bomb) {
    checkNear(bomb);
    for (auto& p : pets) {
        if (p->getPetState() == kPetStatePreselected && !p->getIsBombEffect()) {
            p->setPetState(kPetStateNormal);
            p->setIsDelete(true);
            p->setIsEffCircle(false);
            p->setIsEffPar(false);
        }
    }
    if (bomb->getPetType() == kPetTypeBomb || bomb->getIsItem()) {
        bomb->setIsDelete(true);
        // A new normal pet is created for the bomb or target used up.
        createPet(kPetTypeNormal, Vec2::ZERO);
        addBlast(bomb->getPosition());
    }
}

// Replaces the pet with a bomb that goes off without a touch: it shrinks from 3 times its size for
// 1 s, waits 0.5 s and then calls onDestroyWinPet.
void GameplayLayer::onPetTransform(Pet* pet) {
    RefPtr<Pet> keep(pet);
    releaseChainHolding(pet);
    pet->nearPets.clear();
    pet->setScale(0.5f);
    if (b2Body* body = pet->getBody()) {
        world->DestroyBody(body);
        pet->clearBody();
    }
    if (Pet* bomb = createPet(kPetTypeBomb, pet->getPosition())) {
        // The item flag gives the bomb the booster's reach in checkNear and 100 points in
        // scoreFor.
        bomb->setIsItem(true);
        bomb->setIsBombEffect(true);
        bomb->FadeIn(1);
        bomb->setScale(3);
        bomb->runAction(Sequence::create({EaseBounceOut::create(ScaleTo::create(1, 1)), DelayTime::create(0.5f),
                                          CallFunc::create([this, bomb] { onDestroyWinPet(bomb); })}));
    }
    removeFromPets(pet);
    pet->removeFromParent();
}

std::vector<Pet*> GameplayLayer::getBombPets() const {
    std::vector<Pet*> bombs;
    for (const auto& p : pets)
        if (p->getPetType() == kPetTypeBomb) bombs.push_back(p.get());
    return bombs;
}

void GameplayLayer::onMoveEndEnergy(Node* marker) {
    LevelManager* levels = LevelManager::getInstance();
    bool won = levels->IsGameWin(), over = levels->IsGameOver();
    // The game over panel waits for the energy that ends a chain and for the last pending pop, and
    // appears only once. In levels of another time type this landing does not open it.
    if (over && !won && ChainMarkers::endsChain(marker) && hud && !hud->getIsShowGameOver() &&
        levels->getMapData().timetype == 1 && !isPopPending()) {
        onShowGameover();
    } else if (over && won) {
        isBonusRunning = false;
    }
    // Energy counts towards power whatever the outcome. The marker goes last, since endsChain
    // above still reads its tag.
    levels->countUpPower();
    marker->removeFromParent();
}

void GameplayLayer::onMoveEndCoin(Node* coin) {
    GameManager::getInstance()->playEffect("sounds/coin_0.mp3");
    LevelManager::getInstance()->countUpCoin();
    // Position and parent are read before the removal, which may free the coin. The burst then
    // goes to the same parent, where the position still holds.
    Vec2 position = coin->getPosition();
    Node* parent = coin->getParent();
    coin->removeFromParent();
    if (!parent) return;
    if (ParticleSystemQuad* burst = ParticleSystemQuad::create("example1.plist")) {
        burst->setPosition(position);
        burst->setAutoRemoveOnFinish(true);
        parent->addChild(burst, 999);
    }
}
