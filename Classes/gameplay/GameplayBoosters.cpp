// Boosters dragged from the HUD onto the board, and the shuffle button.
#include <cstdlib>

#include "GameManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"

using namespace engine;

namespace {
b2Vec2 toMetres(Vec2 point) { return b2Vec2(point.x / kPixelsPerMetre, point.y / kPixelsPerMetre); }
}

// Follows a booster being dragged. The pet under it becomes the target, held in chainHead with its
// item flag set, and the pets it would take are preselected: those near it for index 0, those of
// its colour for index 1. As chainHead is set, onTouchBegan refuses new touches meanwhile.
void GameplayLayer::onItemMove(int index, Vec2 point) {
    bool hitBody = false;
    Pet* pet = petAtPoint(toMetres(point), &hitBody);
    auto dropTarget = [this] {
        if (chainHead) chainHead->setIsItem(false);
    };
    if (!hitBody) {
        markers.removeRing(0);
        dropTarget();
        chainHead = nullptr;
        clearNear();
        return;
    }
    // Resting on the current target changes nothing, so the sound is not repeated with every move.
    if (!pet || pet->getIsItem()) return;
    if (index == 0) {
        GameManager::getInstance()->playEffect("sounds/move_to_bomb.mp3");
        clearNear();
        dropTarget();
        // The flag has to be set before checkNear, which reads it to choose the booster's reach.
        pet->setIsItem(true);
        checkNear(pet);
        chainHead = pet;
    } else if (index == 1) {
        clearNear();
        dropTarget();
        if (pet->getPetType() == kPetTypeBomb) {
            chainHead = nullptr;
            return;
        }
        GameManager::getInstance()->playEffect("sounds/move_to_bomb.mp3");
        pet->setIsItem(true);
        checkSameColor(pet);
        chainHead = pet;
    }
}

bool GameplayLayer::onUseItem(int index, Vec2 point) {
    Pet* pet = petAtPoint(toMetres(point));
    if (!pet) return false;
    if (index == 0) {
        // Preselected, the target itself is caught by the loop in onDestroyWinPet along with its
        // neighbours.
        pet->setPetState(kPetStatePreselected);
        onDestroyWinPet(pet);
    } else if (index == 1) {
        if (pet->getPetType() == kPetTypeBomb) {
            clearNear();
            return false;
        }
        onDestroyColor(pet);
    } else {
        return false;
    }
    // The booster's ring flies to the power meter as a chain's energy does.
    if (hud)
        markers.flyEnergy(0, !pet->nextSelected, 0, hud->getProcessPos(), [this](Node* token) { onMoveEndEnergy(token); });
    chainHead = nullptr;
    return true;
}

void GameplayLayer::onItemUp() {
    clearNear();
    if (chainHead) chainHead->setIsItem(false);
}

void GameplayLayer::onReOrder() {
    // The shuffle hint has been followed: no hint for another idle period from now.
    restartHintIdle();
    for (auto& pet : pets) {
        // About half of the pets are pushed at each press.
        if (lrand48() % 2 == 0) continue;
        b2Body* body = pet->getBody();
        long sideways = lrand48();
        long spin = lrand48();
        if (!body || body->GetType() != b2_dynamicBody) continue;
        // lrand48 is never negative, so the sideways factor is 0 to 4 and the spin factor -3 to 3:
        // draws of 13 and 9 give 3 * 750 = 2250 and (2 - 3) * 1500 = -1500.
        body->ApplyLinearImpulseToCenter(b2Vec2(750.0f * static_cast<float>(sideways % 5), 40000), true);
        body->ApplyAngularImpulse(1500.0f * static_cast<float>(spin % 7 - 3), true);
    }
}
