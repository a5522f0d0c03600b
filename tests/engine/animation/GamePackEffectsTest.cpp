// The game's own effect files read as the engine expects them: every armature of the pack with
// its movements and bone frames, and the sparkle burst with its texture.

#include <gtest/gtest.h>

#include <string>

#include "support/EffectsFixture.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "support/SavedResourcePaths.h"

using namespace engine;

namespace {

// Loads the pack's armatures and its particle burst through the engine's own loaders and checks
// them against fixed expectations. SetUp sets the content scale and points the shared FileUtils at
// the resource directory, so both tests can name files without a path. TearDown undoes the sheet
// and path changes before the base fixture is taken down.
class GamePackEffects : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        files = FileUtils::getInstance();
        files->setResourceRoot(BQ_RESOURCES_DIR);
        files->setSearchPaths({"hd", "anims"});
    }
    void TearDown() override {
        // Leave the frame cache as other tests expect to find it.
        if (loadedSheet) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("main_ui_0.plist");
        savedPaths.restore();
        EngineFixture::TearDown();
    }
    FileUtils* files = nullptr;
    // True only when the armature test itself brought the sheet in. It stays false in the sparkle
    // test, whose teardown therefore leaves the frame cache alone.
    bool loadedSheet = false;
    // Constructed with the fixture, so before SetUp changes the root and search paths that it has
    // to bring back.
    bq::test::SavedResourcePaths savedPaths;
};

TEST_F(GamePackEffects, EveryArmatureLoadsWithItsMovementsAndFrames) {  // [Engine][Armature]
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Has to be asked before the next line, which would make the answer yes in every case.
    loadedSheet = !frames->isSpriteFramesWithFileLoaded("main_ui_0.plist");
    ASSERT_TRUE(frames->addSpriteFramesWithFile("main_ui_0.plist"));
    struct Pack { const char* name; Size size; bool preselected; };
    const Pack pack[] = {{"DogAnim", {300, 300}, true},     {"PandaAnim", {300, 300}, true},
                         {"PigAnim", {300, 300}, true},     {"SquirrelAnim", {300, 300}, true},
                         {"FrogAnim", {300, 300}, true},    {"PenguinAnim", {300, 300}, true},
                         {"BombAnim", {300, 300}, true},    {"ColorAnim", {300, 300}, true},
                         {"LineAnim", {200, 56}, false},    {"FocusAnim", {240, 240}, false}};
    for (const Pack& p : pack) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(std::string(p.name) + ".ExportJson"));
        Armature* armature = Armature::create(p.name);
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getContentSize(), p.size);
        EXPECT_GT(armature->getBoneCount(), 0u);
        for (const Bone& bone : armature->getBones())
            EXPECT_NE(bone.getDisplay(), nullptr) << bone.getName() << " shows " << bone.getData().frame;
        EXPECT_TRUE(armature->getAnimation()->hasMovement("normal"));
        EXPECT_TRUE(armature->getAnimation()->hasMovement("selected"));
        // Compared both ways, so a "preselected" movement that turns up in LineAnim or FocusAnim
        // fails as well.
        EXPECT_EQ(armature->getAnimation()->hasMovement("preselected"), p.preselected);
        armature->getAnimation()->play("normal");
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "normal");
    }
}

TEST_F(GamePackEffects, SparkleBurstLoadsWithItsTextureAndFinishes) {  // [Engine][Particles]
    RefPtr<ParticleSystemQuad> burst = ParticleSystemQuad::create("example1.plist");
    ASSERT_TRUE(burst);
    ASSERT_NE(burst->getTexture(), nullptr);
    // A texture that is not null proves little by itself, because the default one would pass that
    // check too.
    EXPECT_NE(burst->getTexture(), ParticleSystem::getDefaultTexture()) << "example1.png beside the list";
    EXPECT_EQ(burst->getTotalParticles(), 36u);
    EXPECT_EQ(burst->getBlendMode(), BlendMode::ADDITIVE);
    burst->setAutoRemoveOnFinish(true);
    scene->addChild(burst, 999);
    step(120);
    // The burst can still be asked for its parent after the scene has dropped it because the
    // RefPtr holds a reference.
    EXPECT_EQ(burst->getParent(), nullptr) << "a burst of 0.15 s with lives under a second is gone after 2 s";
}

} // namespace
