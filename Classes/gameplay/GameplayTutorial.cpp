// Hints of the first three levels: when each may show, the demonstration chain and the hand.
#include <algorithm>
#include <cstdlib>

#include "LevelManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"

using namespace engine;

namespace {
constexpr int kHandZ = 100;
const char* const kHandName = "tutorialsprite";

bool contains(const std::vector<Pet*>& list, const Pet* pet) {
    return std::find(list.begin(), list.end(), pet) != list.end();
}

// The group search can meet one link from both of its ends; the second meeting must not list the
// neighbour again.
void addOnce(std::vector<RefPtr<Pet>>& list, Pet* pet) {
    for (auto& p : list)
        if (p.get() == pet) return;
    list.emplace_back(pet);
}
} // namespace

// Tells whether the board as it stands can illustrate the hint. Linking and shuffling ask nothing
// of the board.
bool GameplayLayer::isTutCondition(eTutorial step) const {
    switch (step) {
    case kTutLink:
    case kTutShuffle: return true;
    // Looks only at the colour of the first pet in the list and wants exactly 8 of it, whatever
    // their type; 7 or 9 give false.
    case kTutCoinsAndBigPet: {
        if (pets.empty()) return false;
        ePetColor colour = pets.front()->getPetColor();
        return std::count_if(pets.begin(), pets.end(), [colour](const auto& p) { return p->getPetColor() == colour; }) == 8;
    }
    case kTutBigPetBonus:
        return std::any_of(pets.begin(), pets.end(), [](const auto& p) { return p->getPetType() == kPetTypeBig; });
    case kTutBomb:
        return std::any_of(pets.begin(), pets.end(), [](const auto& p) { return p->getPetType() == kPetTypeBomb; });
    default: return false;
    }
}

void GameplayLayer::tutTouchBegan(Touch*) {
    if (!hud) return;
    hud->removeChildByName(kHandName);
    if (hud->isTutorialOpen()) hud->hideTut();
    restartHintIdle();
}

// The HUD test belongs to the condition of the choice, so without a HUD the value is 5.
void GameplayLayer::restartHintIdle() {
    tutTimer = hud && hud->getCurrTutType() == kTutShuffle ? 10 : 5;
}

// Plays the hand's demonstration of one step and sets tutTimer to outlast it. For kTutBomb the
// timer is left alone when no bomb is on the board.
void GameplayLayer::tutShowTutorial(eTutorial step) {
    if (!hud) return;
    auto pointHand = [this](Vec2 from, Vec2 to) {
        Sprite* hand = Sprite::createWithSpriteFrameName("hand_2.png");
        if (!hand) return;
        // The anchor makes the given point the picture's top left corner, which also stays in
        // place while the hand is scaled.
        hand->setAnchorPoint({0, 1});
        hand->setPosition(from);
        hud->addChild(hand, kHandZ, kHandName);
        // Takes 0.5 + 0.5 + 1 + 1 = 3 seconds, then the hand removes itself.
        hand->runAction(Sequence::create({ScaleTo::create(0.5f, 0.5f), ScaleTo::create(0.5f, 1), MoveTo::create(1, to),
                                          engine::FadeOut::create(1), RemoveSelf::create()}));
    };
    switch (step) {
    case kTutLink:
    case kTutCoinsAndBigPet:
    case kTutBigPetBonus: {
        std::vector<Pet*> path;
        // A random pet may have no chain of three around it, so up to 7 are drawn. A failed draw
        // adds no hand, and an empty board passes null, which gives an empty path.
        for (int attempt = 0; attempt < 7 && path.size() < 3; ++attempt) {
            Pet* start = pets.empty() ? nullptr : pets[static_cast<size_t>(lrand48()) % pets.size()].get();
            path = tutShowTutLinkWithPet(start);
        }
        // A path of 4 gives 7, while its hand needs 2.5 seconds: 0.5 to appear, three moves of 0.5
        // and 0.5 to fade.
        tutTimer = 0.5f * static_cast<float>(path.size()) + 5;
        break;
    }
    case kTutBomb:
        for (auto& p : pets) {
            if (p->getPetType() != kPetTypeBomb) continue;
            pointHand(p->getPosition(), p->getPosition() + Vec2(0, static_cast<float>(-p->nearDistance)));
            tutTimer = 4;
            break;
        }
        break;
    case kTutShuffle: {
        float w = Director::getInstance()->getVisibleSize().width;
        pointHand({w - 190, 90}, {w - 190, -60});
        tutTimer = 10;
        break;
    }
    default: break;
    }
}

// Collects the linked group around the pet, then tries paths only from its least linked members,
// as a long chain tends to end there. Of equally long paths the first found stays. Fewer than
// three pets return an empty list; without a HUD the path is returned but no hand is shown.
std::vector<Pet*> GameplayLayer::tutShowTutLinkWithPet(Pet* pet) {
    if (!pet) return {};
    // Links found earlier may no longer exist: search the board as it is now.
    for (auto& p : pets) p->nearPets.clear();
    std::vector<Pet*> group = tutSearchAllNearPoint({pet});
    std::vector<Pet*> path;
    size_t best = 0;
    for (Pet* end : tutFindLowestLevelPets(group)) {
        std::vector<Pet*> candidate = tutFindLongestPath({end}, group);
        if (candidate.size() > best) {
            best = candidate.size();
            path = std::move(candidate);
        }
    }
    if (path.size() < 3 || !hud) return path.size() < 3 ? std::vector<Pet*>{} : path;

    // Puts the hand right of and below the pet: a nearDistance of 45 gives 45 right and, by
    // integer division, 22 down.
    auto offset = [](const Pet* p) {
        int r = p->nearDistance;
        return p->getPosition() + Vec2(static_cast<float>(r), static_cast<float>(-(r / 2)));
    };
    Sprite* hand = Sprite::createWithSpriteFrameName("hand_2.png");
    if (!hand) return path;
    hand->setScale(1.4f);
    hand->setRotation(320);
    hand->setPosition(offset(path.front()));
    hand->setOpacity(0);
    hud->addChild(hand, kHandZ, kHandName);
    std::vector<FiniteTimeAction*> steps{engine::FadeIn::create(0.5f)};
    // Starts at 1 because the hand already stands at the first pet.
    for (size_t k = 1; k < path.size(); ++k) steps.push_back(MoveTo::create(0.5f, offset(path[k])));
    steps.push_back(engine::FadeOut::create(0.5f));
    steps.push_back(RemoveSelf::create());
    hand->runAction(Sequence::create(steps));
    return path;
}

// The list is both queue and result: it grows while the index walks it, and the search ends when
// no pet brings a new neighbour. An index is used since push_back may move the elements. The
// starting pet itself is not tested for type or state.
std::vector<Pet*> GameplayLayer::tutSearchAllNearPoint(std::vector<Pet*> list) {
    for (size_t index = 0; index < list.size(); ++index) {
        Pet* a = list[index];
        for (auto& ref : pets) {
            Pet* b = ref.get();
            if (b == a || b->getPetType() == kPetTypeBomb || b->getPetType() == kPetTypeColor) continue;
            if (static_cast<int>(a->getPosition().distance(b->getPosition())) >= 350) continue;
            if (b->getPetColor() != a->getPetColor()) continue;
            if (isBlocked(a, b, link_rule::kHint) || b->getPetState() != kPetStateNormal) continue;
            // The link is recorded even when the pet is already listed, so that rings in the group
            // keep all their links.
            if (!contains(list, b)) list.push_back(b);
            addOnce(a->nearPets, b);
            addOnce(b->nearPets, a);
        }
    }
    return list;
}

// In a chain A-B-C the link counts are 1, 2, 1, so A and C are returned. A lone pet has no links,
// low stays 999 and the result is empty.
std::vector<Pet*> GameplayLayer::tutFindLowestLevelPets(const std::vector<Pet*>& group) const {
    size_t low = 999;
    for (Pet* p : group)
        if (!p->nearPets.empty() && p->nearPets.size() < low) low = p->nearPets.size();
    std::vector<Pet*> ends;
    for (Pet* p : group)
        if (p->nearPets.size() == low) ends.push_back(p);
    return ends;
}

// Depth first: each neighbour of the last pet not yet on the path extends a copy of it, and the
// longest outcome wins. The path must hold at least one pet. The work climbs steeply in a densely
// linked group, as every way through it is walked.
std::vector<Pet*> GameplayLayer::tutFindLongestPath(const std::vector<Pet*>& path, const std::vector<Pet*>& group) const {
    std::vector<Pet*> result = path;
    Pet* last = path.back();
    for (auto& q : last->nearPets) {
        if (contains(path, q.get())) continue;
        std::vector<Pet*> next = path;
        next.push_back(q.get());
        std::vector<Pet*> candidate = tutFindLongestPath(next, group);
        if (candidate.size() > result.size()) result = std::move(candidate);
    }
    return result;
}
