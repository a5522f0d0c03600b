// [Game][Field] the play field's walls: a pet pushed against either side stays whole on screen.
#include <cmath>

#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

class Field : public GameplayFixture {};

TEST_F(Field, PetsPressedAgainstASideWallKeepTheirArtInsideTheWindow) {
    const float width = director->getVisibleSize().width;
    struct Case {
        const char* what;
        float gravityX, x;
        ePetType type;
    };
    const Case cases[] = {
        {"a pet on the left", -40, 300, kPetTypeNormal},
        {"a pet on the right", 40, width - 300, kPetTypeNormal},
        {"a big pet on the left", -40, 300, kPetTypeBig},
        {"a big pet on the right", 40, width - 300, kPetTypeBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel(level(0, 1, 20));
        layer->getworld()->SetGravity(b2Vec2(c.gravityX, 0));
        startTicking();
        // A stack pressed sideways: the pets behind push the first one into the wall.
        std::vector<Pet*> pets;
        for (int i = 0; i < 3; ++i) pets.push_back(placePet(c.x + (c.gravityX < 0 ? 1 : -1) * 260.0f * static_cast<float>(i), 1000, kPetColorPig, c.type));
        stepFor(2);
        const float reach = 1.125f * static_cast<float>(Pet::radiusFor(c.type, levels->getMapData().totalpet));  // art 2.25 radii wide
        const Pet* first = pets.front();
        if (c.gravityX < 0) EXPECT_GE(first->getPositionX() - reach, 0) << "it touches the wall";
        else EXPECT_LE(first->getPositionX() + reach, width);
        EXPECT_LT(std::abs(first->getPositionX() - (c.gravityX < 0 ? 0 : width)), reach + 30) << "it lies at the wall";
    }
}

} // namespace
} // namespace bq::test
