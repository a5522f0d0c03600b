// [Game][Chain] one blocked-link rule for every use: chain links, a colour pet's links, power
// mode's extras, the hints' search and the bot's planner, each seen through its own caller.
#include <cmath>

#include "bot/ChainPlanner.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

enum Use { kChainUse, kColourPetUse, kExtraUse, kHintUse, kPlannerUse, kUseCount };
const char* const kUseNames[kUseCount] = {"chain", "colour pet", "power extra", "hint", "planner"};

class LinkBlocking : public GameplayFixture {
protected:
    // Whether `use` links a pet at `from` to one at `to` (window points) with `blockerOffset`
    // (in the blocker's nearDistance) between them: a frog beside the middle of the line, none
    // when NAN. With `obstacle` the level has its log at (300, 650).
    bool links(Use use, engine::Vec2 from, engine::Vec2 to, float blockerOffset, bool obstacle) {
        strMapData map = level(0, 1, 20);
        if (obstacle) {
            map.traptype = 1;
            map.trapcount = 1;
        }
        startLevel(map, 3, true, false);
        const bool otherColour = use == kExtraUse;
        Pet* a = placePet(from.x, from.y, kPetColorPig, use == kColourPetUse ? kPetTypeColor : kPetTypeNormal);
        Pet* b = placePet(to.x, to.y, otherColour ? kPetColorDog : kPetColorPig);
        if (!std::isnan(blockerOffset)) {
            Pet* blocker = placePet(0, 0, kPetColorFrog);
            blocker->setPosition((from + to) * 0.5f + engine::Vec2(0, blockerOffset * static_cast<float>(blocker->nearDistance)));
        }
        switch (use) {
        case kChainUse:
        case kColourPetUse:
            layer->checkNear(a);
            return b->getPetState() == kPetStatePreselected;
        case kExtraUse:
            layer->checkExNear(a);
            return b->getIsExPet();
        case kHintUse: {
            std::vector<Pet*> group = layer->tutSearchAllNearPoint({a});
            return std::find(group.begin(), group.end(), b) != group.end();
        }
        case kPlannerUse: return ChainPlanner::canLink(*layer, a, b);
        default: return false;
        }
    }
};

TEST_F(LinkBlocking, EachUseFollowsTheOneRuleWithItsOwnDifferences) {
    struct Case {
        const char* what;
        float blockerOffset;
        bool obstacle;
        bool blocked[kUseCount];  // chain, colour pet, power extra, hint, planner
    };
    const Case cases[] = {
        {"nothing between", NAN, false, {false, false, false, false, false}},
        {"a pet 0.7 of its reach from the line", 0.7f, false, {true, true, true, true, true}},
        // A colour pet's links and the extras take a pet's whole reach; the others 0.8 of it.
        {"a pet 0.9 of its reach from the line", 0.9f, false, {false, true, true, false, false}},
        {"a pet 1.2 of its reach from the line", 1.2f, false, {false, false, false, false, false}},
        // The log blocks chains and extras; a colour pet and the hints reach over it.
        {"the log on the line", NAN, true, {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        for (int use = 0; use < kUseCount; ++use) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << kUseNames[use]);
            // Extras reach 199 points, the others 349; the line crosses the log's centre.
            const float span = use == kExtraUse ? 190.0f : 300.0f;
            const float y = c.obstacle ? 650.0f : 800.0f;
            const engine::Vec2 from(300 - span / 2, y), to(300 + span / 2, y);
            EXPECT_EQ(links(static_cast<Use>(use), from, to, c.blockerOffset, c.obstacle), !c.blocked[use]);
        }
    }
}

} // namespace
} // namespace bq::test
