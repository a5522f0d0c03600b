// Chain selection: touches become a chain of same-coloured pets, drawn with markers on the HUD.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"

using namespace engine;

namespace {

// Finds the first fixture of a dynamic body that contains the query point.
class QueryCallback : public b2QueryCallback {
public:
    explicit QueryCallback(const b2Vec2& p) : point(p) {}
    // Box2D reports fixtures whose bounding boxes meet the query box, so the exact shape is tested
    // here. Returning true goes on to the next fixture, false ends the query.
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->GetBody()->GetType() != b2_dynamicBody) return true;
        if (fixture->TestPoint(point)) {
            found = fixture;
            return false;
        }
        return true;
    }
    b2Vec2 point;
    b2Fixture* found = nullptr;
};

// The fraction is dropped, so 120.9 counts as 120 and still passes a limit of 120.
int truncatedDistance(const Node* a, const Node* b) {
    return static_cast<int>(a->getPosition().distance(b->getPosition()));
}

} // namespace

// `hitBody` tells two null results apart: no dynamic body at the point, or a body whose node is
// not a Pet.
Pet* GameplayLayer::petAtPoint(const b2Vec2& point, bool* hitBody) const {
    QueryCallback callback(point);
    b2AABB box;
    box.lowerBound = point - b2Vec2(0.001f, 0.001f);
    box.upperBound = point + b2Vec2(0.001f, 0.001f);
    world->QueryAABB(&callback, box);
    if (hitBody) *hitBody = callback.found != nullptr;
    if (!callback.found) return nullptr;
    return dynamic_cast<Pet*>(nodeOfBody(callback.found->GetBody()));
}

// --- touches ------------------------------------------------------------------------------

bool GameplayLayer::onTouchBegan(Touch* touch, Event*) {
    // The head is also set while a booster has a target, so neither a second finger nor a booster
    // drag can start another chain.
    if (isInputLocked || chainHead) return false;
    if (hud && hud->isTutorialShowingStep(kTutShuffle)) return false;
    tutTouchBegan(touch);
    LevelManager* levels = LevelManager::getInstance();
    if (levels->IsGameWin() || levels->IsGameOver()) return false;
    Vec2 p = convertTouchToNodeSpace(touch);
    isFingerDown = MouseDown(b2Vec2(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre));
    return isFingerDown;
}

void GameplayLayer::onTouchMoved(Touch* touch, Event*) {
    if (LevelManager::getInstance()->IsGameWin()) return;
    Vec2 p = convertTouchToNodeSpace(touch);
    MouseMove(b2Vec2(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre));
}

void GameplayLayer::onTouchEnded(Touch* touch, Event*) {
    isFingerDown = false;
    restartHintIdle();
    if (LevelManager::getInstance()->IsGameWin()) return;
    Vec2 p = convertTouchToNodeSpace(touch);
    MouseUp(b2Vec2(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre));
}

// --- chain operations ---------------------------------------------------------------------

bool GameplayLayer::MouseDown(const b2Vec2& point) {
    if (hud && hud->isItemUsing()) return false;
    bool hitBody = false;
    Pet* pet = petAtPoint(point, &hitBody);
    if (!hitBody) return false;
    if (!pet || !containsPet(pet)) return true;
    pet->setPetState(kPetStateSelected);
    // Old links have to go before the pet becomes the head: countSelectedPet and checkExist follow
    // prevSelected, and a leftover link would make the new chain longer than one.
    pet->nextSelected = nullptr;
    pet->prevSelected = nullptr;
    chainHead = pet;
    checkNear(pet);
    displayCountPet(pet);
    if (LevelManager::getInstance()->getCurrentData().powerFull) checkExNear(pet);
    return true;
}

// Handles one step of the finger. Going back onto the pet before the head takes the head off, any
// other pet of the chain is ignored, and a pet that may follow becomes the new head. A bomb as
// head takes no followers; it waits for the release.
void GameplayLayer::MouseMove(const b2Vec2& point) {
    if ((hud && hud->isItemUsing()) || !chainHead || chainHead->getPetType() == kPetTypeBomb) return;
    Pet* pet = petAtPoint(point);
    if (!pet) return;

    auto unselectPreselected = [this] {
        for (auto& p : pets)
            if (p->getPetState() == kPetStatePreselected) p->setPetState(kPetStateNormal);
    };

    if (checkExist(pet)) {
        if (pet == chainHead->prevSelected) {
            // Backtracking: the chain's last position goes, with the link that reached it.
            int length = countSelectedPet();
            markers.removeAt(length - 1);
            markers.removeLink(length - 2);
            // These marks were worked out from the old head; checkNear sets them anew from the pet
            // that takes its place.
            unselectPreselected();
            chainHead->setPetState(kPetStateNormal);
            pet->nextSelected = nullptr;
            chainHead = pet;
            pet->setPetState(kPetStateSelected);
            checkNear(pet);
            displayCountPet(pet);
        }
        return;
    }

    // A colour pet can join without having been preselected; other pets need the mark that
    // checkNear gives.
    if (pet->getPetState() != kPetStatePreselected && pet->getPetType() != kPetTypeColor) return;
    unselectPreselected();
    pet->setPetState(kPetStateSelected);
    pet->nextSelected = nullptr;
    pet->prevSelected = chainHead;
    chainHead->nextSelected = pet;
    chainHead = pet;
    checkNear(pet);
    displayCountPet(pet);
    if (LevelManager::getInstance()->getCurrentData().powerFull) checkExNear(pet);
}

// A pet outside the chain returns to normal from whatever state it is in, while a pet of the chain
// keeps its selection and loses only a preselection.
void GameplayLayer::unmark(Pet* q) {
    if (!checkExist(q)) q->setPetState(kPetStateNormal);
    if (q->getPetState() == kPetStatePreselected) q->setPetState(kPetStateNormal);
}

bool GameplayLayer::isBlocked(const Pet* head, const Pet* q, const LinkBlockRule& rule) const {
    return isLinkBlocked(*world, trapSprite, head, q, rule);
}

// Marks the pets that could follow `head`, or that it would take with it, by moving them between
// normal and preselected. The head's type decides the reach and whether colour and obstacles
// count. Only normal pets become preselected, so pets already selected in the chain keep their
// state. Bombs are passed over as candidates.
void GameplayLayer::checkNear(Pet* head) {
    for (auto& ref : pets) {
        Pet* q = ref.get();
        if (q == head || q->getPetType() == kPetTypeBomb) continue;
        int d = truncatedDistance(head, q);
        switch (head->getPetType()) {
        case kPetTypeBomb: {
            // With the item flag the larger of the two limits counts, without it kBombReach alone.
            bool inReach = d <= kBombReach || (d <= kBoosterBombReach && head->getIsItem());
            if (!inReach) {
                unmark(q);
            } else if (q->getPetState() == kPetStateNormal) {
                q->setPetState(kPetStatePreselected);
                if (head->getIsItem()) q->setIsExItem(true);
            }
            break;
        }
        case kPetTypeColor:
            if (d > kColorPetReach) {
                unmark(q);
            } else if (isBlocked(head, q, link_rule::kFromColourPet)) {
                // An obstacle takes the mark away again, but a pet already in the chain stays in
                // it.
                if (!checkExist(q)) q->setPetState(kPetStateNormal);
            } else if (q->getPetState() == kPetStateNormal) {
                q->setPetState(kPetStatePreselected);
            }
            break;
        default:
            // For a booster's target distance alone counts, not colour or obstacles. Pets out of
            // reach are not unmarked in this branch, so onItemMove has to call clearNear before
            // it.
            if (head->getIsItem()) {
                if (q->getPetState() == kPetStateNormal && d <= kBoosterBombReach) {
                    q->setPetState(kPetStatePreselected);
                    q->setIsExItem(true);
                }
                break;
            }
            if (d > kLinkDistance) {
                unmark(q);
                break;
            }
            // A colour pet matches every head. A pet of another colour within reach keeps the
            // state it had.
            if (q->getPetColor() != head->getPetColor() && q->getPetType() != kPetTypeColor) break;
            if (isBlocked(head, q, link_rule::kChain)) {
                if (!checkExist(q)) q->setPetState(kPetStateNormal);
            } else if (q->getPetState() == kPetStateNormal) {
                q->setPetState(kPetStatePreselected);
            }
            break;
        }
    }
}

// With full power the chain also takes pets near it that its colour would not link. They are
// gathered in exPets at each new head, and MouseUp marks them for deletion if the chain reaches
// three pets.
void GameplayLayer::checkExNear(Pet* head) {
    if (head->getPetType() != kPetTypeNormal && head->getPetType() != kPetTypeBig) return;
    for (auto& ref : pets) {
        Pet* q = ref.get();
        if (q == head || q->getPetType() == kPetTypeBomb) continue;
        if (q->getPetType() != kPetTypeColor && q->getPetColor() == head->getPetColor()) continue;
        int d = truncatedDistance(head, q);
        if (d <= kExtraReach) {
            if (!isBlocked(head, q, checkExExist(q) ? link_rule::kPowerExtraTaken : link_rule::kPowerExtra)) {
                // The extra pet pops together with the head it stood near, because the delay comes
                // from the tag. displayCountPet must therefore have tagged the head before this
                // runs.
                q->setTag(head->getTag());
                q->setIsExPet(true);
                // A pet near two heads is listed twice, and MouseUp then just sets its delete flag
                // twice.
                exPets.emplace_back(q);
            }
        } else {
            unmark(q);
        }
    }
}

// Distance plays no part here. The target itself is not left out: if its state is normal it is
// preselected too, and so onDestroyColor finds it with the others.
void GameplayLayer::checkSameColor(Pet* pet) {
    for (auto& ref : pets) {
        Pet* q = ref.get();
        if (q->getPetColor() == pet->getPetColor() && q->getPetState() == kPetStateNormal) {
            q->setPetState(kPetStatePreselected);
            q->setIsExItem(true);
        }
    }
}

double GameplayLayer::countDistanceFromPointToLine(Vec2 p, Vec2 a, Vec2 b) { return distanceToSegment(p, a, b); }

bool GameplayLayer::checkExist(Pet* pet) const {
    for (Pet* p = chainHead; p; p = p->prevSelected)
        if (p == pet) return true;
    return false;
}

bool GameplayLayer::checkExExist(Pet* pet) const {
    return std::any_of(exPets.begin(), exPets.end(), [pet](const auto& p) { return p.get() == pet; });
}

int GameplayLayer::countSelectedPet() const {
    int count = 0;
    for (Pet* p = chainHead; p; p = p->prevSelected) ++count;
    return count;
}

// `k` counts from the first pet taken, while the links run from the head. In a chain of 5, k = 1
// gives chain[3], the second pet taken. A chain of fewer than two pets or a `k` outside it gives
// null.
Pet* GameplayLayer::getReverseNodeFromPosition(Pet* head, int k) const {
    std::vector<Pet*> chain;
    for (Pet* p = head; p; p = p->prevSelected) chain.push_back(p);
    if (chain.size() < 2 || k < 0 || static_cast<size_t>(k) >= chain.size()) return nullptr;
    return chain[chain.size() - 1 - k];
}

// Flags are reset only on preselected pets, so onItemMove clears the flag of a target in another
// state itself.
void GameplayLayer::clearNear() {
    for (auto& p : pets) {
        if (p->getPetState() == kPetStatePreselected) {
            p->setPetState(kPetStateNormal);
            p->setIsItem(false);
            p->setIsExItem(false);
        }
    }
}

void GameplayLayer::clearExNear() { exPets.clear(); }

void GameplayLayer::displayCountPet(Pet* pet) {
    if (pet->getPetType() == kPetTypeBomb) return;
    int length = countSelectedPet();
    // The tag is the pet's place in the chain, 1 for the first taken. It later sets both the score
    // in scoreFor and the delay in destroyMarkedPets, so it is written even without a HUD.
    pet->setTag(length);
    if (!hud) return;
    if (Node* old = hud->getChildByTag(kChainLengthLabelTag)) {
        old->stopAllActions();
        hud->removeChild(old);
    }
    char sound[32];
    // Lengths above 7 share the last sound: a chain of 9 plays select_7.
    std::snprintf(sound, sizeof sound, "sounds/select_%d.mp3", std::clamp(length, 1, 7));
    GameManager::getInstance()->playEffect(sound);
    char text[16];
    std::snprintf(text, sizeof text, "%d", length);
    if (Label* label = Label::createWithBMFont("font_yellow.fnt", text)) {
        label->setPosition(pet->getPosition() + Vec2(0, 60));
        hud->addChild(label, 2001, kChainLengthLabelTag);
        label->runAction(Sequence::create({EaseSineOut::create(MoveBy::create(0.8f, {0, 50})), RemoveSelf::create()}));
    }
}

// --- chain markers, drawn every frame -----------------------------------------------------

void GameplayLayer::drawChain() {
    int i = 0;
    for (Pet* pet = chainHead; pet; pet = pet->prevSelected, ++i) {
        if (Pet* prev = pet->prevSelected) markers.placeLink(i, pet->getPosition(), prev->getPosition());
        markers.placeRing(i, pet->getPosition());
        // Coins are numbered from the other end, so those already shown stay over their pets as
        // the chain grows. In a chain of 4, coin 2 lies over the third pet taken and coin 3 over
        // the head.
        if (i >= 2)
            if (Pet* carrier = getReverseNodeFromPosition(chainHead, i)) markers.placeCoin(i, carrier->getPosition());
    }
}

// --- release ------------------------------------------------------------------------------

void GameplayLayer::addBlast(Vec2 position) {
    GameManager::getInstance()->playEffect("sounds/bomb_0.mp3");
    if (Sprite* ring = Sprite::createWithSpriteFrameName("last.png")) {
        ring->setPosition(position);
        ring->setScale(1);
        addChild(ring, 999);
        ring->runAction(Spawn::create({EaseOut::create(ScaleTo::create(0.5f, 12), 0.7f),
                                       Sequence::create({DelayTime::create(0.3f), engine::FadeOut::create(0.25f),
                                                         DelayTime::create(1), RemoveSelf::create()})}));
    }
    // The flash starts fully transparent and lies above the ring. Both remove themselves at the
    // end of their sequences, so no pointer to them is kept.
    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 0));
    addChild(flash, 3000);
    flash->runAction(Sequence::create({engine::FadeIn::create(0.15f), engine::FadeOut::create(0.1f), RemoveSelf::create()}));
}

// Settles what the finger held. A bomb goes off if the finger is still on it and otherwise returns
// to normal. A chain of one or two pets is let go, and one of three or more is marked for
// deletion, which destroyMarkedPets carries out.
void GameplayLayer::MouseUp(const b2Vec2& point) {
    if ((hud && hud->isItemUsing()) || !chainHead || !containsPet(chainHead)) return;

    if (chainHead->getPetType() == kPetTypeBomb) {
        Pet* bomb = chainHead;
        bool inside = false;
        // A body may have several fixtures, and a hit on one of them is enough. Without a body the
        // bomb does not go off.
        for (b2Fixture* f = bomb->getBody() ? bomb->getBody()->GetFixtureList() : nullptr; f; f = f->GetNext())
            if (f->TestPoint(point)) inside = true;
        if (inside) {
            bomb->setIsItem(true);
            bomb->setIsDelete(true);
            // Tag 1 gives a delay of (1 - 1) * 0.15 = 0, so the bomb and the pets around it pop
            // together.
            bomb->setTag(1);
            bomb->setIsEffCircle(false);
            for (auto& p : pets) {
                if (p->getPetState() == kPetStatePreselected) {
                    p->setIsDelete(true);
                    p->setIsEffCircle(true);
                    p->setTag(1);
                }
            }
            addBlast(bomb->getPosition());
        } else {
            bomb->setPetState(kPetStateNormal);
        }
        markers.removeLink(0);
        markers.removeRing(0);
        // This has to follow the loop above, which finds the pets to take by their preselected
        // state.
        clearNear();
        clearExNear();
        chainHead = nullptr;
        return;
    }

    // Taken before the loop, which shortens the chain with every pass.
    int length = countSelectedPet();
    Size win = Director::getInstance()->getVisibleSize();
    int i = 0;
    // Goes from the head to the first pet, with `i` as the marker position. Energy leaves 0.1 s
    // apart, so a chain of 4 sends its rings after 0, 0.1, 0.2 and 0.3 s.
    while (chainHead) {
        Pet* pet = chainHead;
        Pet* previous = pet->prevSelected;  // becoming normal forgets the links
        if (length <= 2) {
            pet->setPetState(kPetStateNormal);
            markers.removeRing(i);
        } else {
            // The energy of the chain's first and last pets ends a move-limited level's last move.
            if (hud)
                markers.flyEnergy(i, !previous || i == 0, i * 0.1f, hud->getProcessPos(),
                                  [this](Node* marker) { onMoveEndEnergy(marker); });
            pet->setIsDelete(true);
            // Up to seven pets pop without the circle effect. In longer chains, and for big pets,
            // the flag stays as it was.
            if (length <= 7 && pet->getPetType() != kPetTypeBig) pet->setIsEffCircle(false);
        }
        chainHead = previous;
        markers.removeLink(i);
        // Positions 0 and 1 have no coin, so their negative delays are not used. Coin 2 leaves at
        // once, coin 3 after 0.2 s.
        markers.flyCoin(i, (i - 2) * 0.2f, {130, win.height - 90}, [this](Node* coin) { onMoveEndCoin(coin); });
        ++i;
    }
    // Only a chain of three or more counts as a step and takes the extra pets along.
    if (length >= 3) {
        ++chainCount;
        LevelManager::getInstance()->countUpStep();
        moveWheelIfDue();
        for (auto& p : exPets) p->setIsDelete(true);
    }
    chainHead = nullptr;
    clearNear();
    clearExNear();
}

// Drops the whole held chain when `pet`, one of its members, is about to leave the board.
// Otherwise chainHead or a link would go on pointing to a pet that may be freed.
void GameplayLayer::releaseChainHolding(Pet* pet) {
    if (!chainHead || !checkExist(pet)) return;
    // The length and the list are taken first, because setting a pet to normal forgets the links
    // that both walks follow.
    int length = countSelectedPet();
    std::vector<Pet*> chain;
    for (Pet* p = chainHead; p; p = p->prevSelected) chain.push_back(p);
    for (Pet* p : chain) p->setPetState(kPetStateNormal);
    markers.clear(length);
    chainHead = nullptr;
    clearNear();
    clearExNear();
}

// Every third scoring chain sends the wheel to the other side in 1 s, with two full turns on the
// way, and the count starts again. Other trap types leave both the trap and the count alone.
void GameplayLayer::moveWheelIfDue() {
    if (!trapSprite || chainCount <= 2 || LevelManager::getInstance()->getMapData().traptype != 2) return;
    trapSide = -trapSide;
    trapSprite->runAction(Spawn::create({MoveTo::create(1, getTrapPos(trapSide, 0)), RotateBy::create(1, 720)}));
    chainCount = 0;
}
