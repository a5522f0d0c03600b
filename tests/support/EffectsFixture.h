/*
 * Loads a sprite sheet into the shared frame cache before each test and removes it afterwards, so
 * that tests can fetch its frames by name.
 */
#pragma once
// The engine fixture with the content scale of the game (0.5) and the small effects sheet loaded.

#include <string>

#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "support/EngineFixture.h"

namespace bq::test {

inline std::string effectsFixture(const std::string& name) { return std::string(BQ_FIXTURES_DIR) + "/effects/" + name; }

class EffectsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Has to come after the base SetUp, which sets the scale to 1.
        director->setContentScaleFactor(0.5f);
        // If loading fails, googletest skips the test body but still runs TearDown.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(effectsFixture("fxtest_sheet.plist")));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(effectsFixture("fxtest_sheet.plist"));
    }

    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

} // namespace bq::test
