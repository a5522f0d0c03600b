// Skeletal armatures: loading files, creating by name, movements, interpolation, looping and
// holding, re-initialising, bone hierarchy and drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EffectsFixture.h"
#include "engine/Armature.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using namespace engine;
using bq::test::effectsFixture;

namespace {

class Armatures : public bq::test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(effectsFixture("tiny.ExportJson")));
    }

    // A TinyPet in the scene playing `movement`; its updates start with the next frame.
    Armature* pet(const std::string& movement, int loop = -1) {
        Armature* armature = Armature::create("TinyPet");
        scene->addChild(armature);
        armature->getAnimation()->play(movement, -1, loop);
        return armature;
    }

    static const BonePose& pose(Armature* armature, const char* bone) { return armature->getBone(bone)->getPose(); }
    static Vec2 origin(Armature* armature, const char* bone) {
        return armature->getBone(bone)->getArmatureTransform().apply(Vec2::ZERO);
    }
};

// Keeps every batch it is asked to draw.
class RecordingRenderer : public Renderer {
public:
    void beginFrame(const Color4B&) override {}
    void drawTriangles(Texture2D*, const Vertex* vertices, size_t vertexCount, const int*, size_t indexCount,
                       BlendMode) override {
        count(indexCount);
        quads.emplace_back(vertices, vertices + vertexCount);
    }
    void endFrame() override {}
    std::vector<std::vector<Vertex>> quads;
};

TEST_F(Armatures, CreatedByNameWithItsSizeAndBones) {  // [Engine][Armature]
    auto* manager = ArmatureDataManager::getInstance();
    auto before = manager->getArmatureData("TinyPet");
    EXPECT_TRUE(manager->addArmatureFileInfo(effectsFixture("tiny.ExportJson"))) << "adding a file twice is harmless";
    EXPECT_EQ(manager->getArmatureData("TinyPet"), before) << "and does not load it again";

    Armature* armature = Armature::create("TinyPet");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getArmatureName(), "TinyPet");
    EXPECT_EQ(armature->getContentSize(), Size(100, 80));
    EXPECT_EQ(armature->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(armature->getBoneCount(), 3u);
    for (const char* bone : {"body", "head", "hat"}) {
        ASSERT_NE(armature->getBone(bone), nullptr) << bone;
        EXPECT_NE(armature->getBone(bone)->getDisplay(), nullptr) << bone << " shows its sprite frame";
    }
    EXPECT_EQ(armature->getBone("tail"), nullptr);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    EXPECT_EQ(armature->getAnimation()->getMovementCount(), 3u);

    EXPECT_EQ(Armature::create("NoSuchArmature"), nullptr);
    EXPECT_FALSE(manager->addArmatureFileInfo(effectsFixture("no_such_file.ExportJson")));
    EXPECT_FALSE(manager->addArmatureFileInfo(effectsFixture("burst.plist"))) << "not an armature file";
}

TEST_F(Armatures, RestPoseFollowsTheBoneTree) {  // [Engine][Armature]
    Armature* armature = Armature::create("TinyPet");
    // Root bones hang from the centre (50, 40); children from their parent's origin.
    EXPECT_EQ(origin(armature, "body"), Vec2(50, 30));
    EXPECT_EQ(origin(armature, "head"), Vec2(50, 50));
    EXPECT_EQ(origin(armature, "hat"), Vec2(54, 58));
    EXPECT_NEAR(armature->getBone("hat")->getTreeOpacity(), 128 / 255.0f, 1e-6);

    // Held at the end of "normal" played once: the head is turned 90° clockwise, so the hat's
    // (4, 8) offset becomes (8, -4).
    scene->addChild(armature);
    armature->getAnimation()->play("normal", -1, 0);
    step(70);
    EXPECT_FLOAT_EQ(pose(armature, "head").rotation, 90);
    Vec2 hat = origin(armature, "hat");
    EXPECT_NEAR(hat.x, 58, 1e-4);
    EXPECT_NEAR(hat.y, 46, 1e-4);
}

TEST_F(Armatures, PlayingSwitchesTheCurrentMovement) {  // [Engine][Armature]
    Armature* armature = pet("normal");
    ArmatureAnimation* animation = armature->getAnimation();
    EXPECT_EQ(animation->getCurrentMovementID(), "normal");
    EXPECT_TRUE(animation->isPlaying());
    step(10);
    animation->play("selected");
    EXPECT_EQ(animation->getCurrentMovementID(), "selected");
    EXPECT_FLOAT_EQ(animation->getElapsed(), 0) << "a movement starts from its beginning";
    animation->play("no_such_movement");
    EXPECT_EQ(animation->getCurrentMovementID(), "selected") << "an unknown movement changes nothing";
    step(5);
    animation->play("selected");
    EXPECT_FLOAT_EQ(animation->getElapsed(), 0) << "playing it again restarts it";
    animation->stop();
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(Armatures, KeyFramesInterpolateLinearlyPerField) {  // [Engine][Armature]
    struct Case {
        const char* movement;
        int frames;  // sixtieths of a second into the movement
        const char* bone;
        size_t field;  // x, y, rotation, scaleX, scaleY, opacity
        float expected;
    };
    const Case cases[] = {
        {"normal", 15, "body", 1, 0},          // halfway from -10 to 10
        {"normal", 30, "body", 1, 10},         // on the key
        {"normal", 45, "body", 1, 0},          // halfway back
        {"normal", 15, "head", 2, 22.5f},      // a quarter of 0 → 90
        {"normal", 15, "head", 1, 20},         // no key names it: the rest value
        {"selected", 15, "body", 3, 1.5f},     // midpoint of 1 → 2
        {"selected", 15, "body", 5, 127.5f},   // and of 255 → 0
        {"selected", 6, "hat", 0, 10},         // before a bone's only key: that key's value
        {"preselected", 9, "head", 1, 30},     // y: 20 → 40 over 0.3 s
        {"preselected", 9, "head", 0, 2.5f},   // x has keys at 0 and 0.6 only: 0 → 10
        {"preselected", 27, "head", 1, 40},    // after y's last key its value holds
        {"preselected", 27, "head", 0, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " " + c.bone + " at " + std::to_string(c.frames) + "/60 s");
        Armature* armature = pet(c.movement);
        step(c.frames);
        EXPECT_NEAR(pose(armature, c.bone).field(c.field), c.expected, 1e-3);
        armature->removeFromParent();
    }
}

TEST_F(Armatures, LoopingWrapsAndOtherMovementsHoldTheirEnd) {  // [Engine][Armature]
    struct Case {
        const char* movement;
        int loop;
        int frames;
        const char* bone;
        size_t field;
        float expected;
        bool complete;
    };
    const Case cases[] = {
        {"normal", -1, 75, "body", 1, 0, false},       // its own flag loops: 1.25 s is 0.25 s
        {"normal", -1, 90, "body", 1, 10, false},
        {"normal", 0, 75, "body", 1, -10, true},       // played once: held at 1.0 s
        {"normal", 0, 75, "head", 2, 90, true},
        {"selected", -1, 45, "body", 3, 2, true},      // its own flag holds: end at 0.5 s
        {"selected", -1, 45, "body", 5, 0, true},
        {"selected", 1, 45, "body", 3, 1.5f, false},   // looped: 0.75 s is 0.25 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop) + " at " + std::to_string(c.frames));
        Armature* armature = pet(c.movement, c.loop);
        step(c.frames);
        EXPECT_NEAR(pose(armature, c.bone).field(c.field), c.expected, 1e-3);
        EXPECT_EQ(armature->getAnimation()->isComplete(), c.complete);
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), c.movement) << "a held movement stays current";
        armature->removeFromParent();
    }
}

// The key search resumes where it last stood; going back in time (a loop wrapping, a restart),
// standing still or jumping past every key must give what a search from the start gives.
TEST_F(Armatures, PosesDoNotDependOnTheOrderTheyAreAskedIn) {  // [Engine][Armature]
    auto data = ArmatureDataManager::getInstance()->getArmatureData("TinyPet");
    ASSERT_NE(data, nullptr);
    const float times[] = {0, 0.1f, 0.5f, 0.5f, 0.75f, 1.0f, 1.4f, 0.2f, 0.3f, 0, 0.6f, 0.25f, 0.9f, -0.1f, 0.45f};
    for (const char* name : {"normal", "selected", "preselected"}) {
        const MovementData* movement = data->movement(name);
        ASSERT_NE(movement, nullptr) << name;
        std::vector<MovementData::TrackCursors> cursors(data->bones.size(), MovementData::TrackCursors{});
        for (float t : times) {
            for (size_t bone = 0; bone < data->bones.size(); ++bone) {
                SCOPED_TRACE(std::string(name) + " bone " + std::to_string(bone) + " at " + std::to_string(t));
                BonePose resumed = movement->poseAt(bone, data->bones[bone].rest, t, cursors[bone]);
                BonePose fresh = movement->poseAt(bone, data->bones[bone].rest, t);
                for (size_t f = 0; f < BonePose::kFields; ++f) EXPECT_EQ(resumed.field(f), fresh.field(f)) << "field " << f;
            }
        }
    }
}

// Restarted every frame (as chain markers replay "selected"), a movement stands at its start;
// left to run unseen for a while, it stands where its time says once looked at.
TEST_F(Armatures, RestartedOrUnseenMovementsStandWhereTheirTimeSays) {  // [Engine][Armature]
    Armature* armature = pet("selected");
    for (int i = 0; i < 10; ++i) {
        step(1);
        armature->getAnimation()->play("selected");
    }
    EXPECT_NEAR(pose(armature, "body").scaleX, 1, 1e-6);
    step(15);
    EXPECT_NEAR(pose(armature, "body").scaleX, 1.5f, 1e-3);
    armature->getAnimation()->play("normal");
    step(90);
    EXPECT_NEAR(pose(armature, "body").y, 10, 1e-3) << "1.5 s into a 1 s loop";
    armature->getAnimation()->stop();
    step(10);
    EXPECT_NEAR(pose(armature, "body").y, 10, 1e-3) << "stopped where it stood";
}

TEST_F(Armatures, BlendingIntoAMovementOverDurationTo) {  // [Engine][Armature]
    Armature* armature = pet("normal");
    step(30);
    ASSERT_NEAR(pose(armature, "body").y, 10, 1e-3);
    armature->getAnimation()->play("selected", 30);  // half a second of blending
    EXPECT_NEAR(pose(armature, "body").y, 10, 1e-3) << "blending starts from where the bones are";
    step(15);
    // Half way from y 10 to the rest value -10 that "selected" keeps, and from scaleX 1 to its 1.5.
    EXPECT_NEAR(pose(armature, "body").y, 0, 1e-3);
    EXPECT_NEAR(pose(armature, "body").scaleX, 1.25f, 1e-3);
    step(15);
    EXPECT_NEAR(pose(armature, "body").y, -10, 1e-3);
    EXPECT_NEAR(pose(armature, "body").scaleX, 2, 1e-3);
}

TEST_F(Armatures, ReinitialisingSwapsBonesAndSizeButKeepsTheNode) {  // [Engine][Armature]
    Armature* armature = pet("normal");
    armature->setPosition(300, 200);
    armature->setScale(2);
    step(10);
    ASSERT_TRUE(armature->init("TinyBomb"));
    EXPECT_EQ(armature->getArmatureName(), "TinyBomb");
    EXPECT_EQ(armature->getContentSize(), Size(60, 60));
    EXPECT_EQ(armature->getBoneCount(), 2u);
    EXPECT_EQ(armature->getBone("body"), nullptr);
    ASSERT_NE(armature->getBone("spark"), nullptr);
    EXPECT_EQ(origin(armature, "spark"), Vec2(40, 40)) << "centred in the new box";
    EXPECT_EQ(armature->getPosition(), Vec2(300, 200));
    EXPECT_FLOAT_EQ(armature->getScale(), 2);
    EXPECT_EQ(armature->getParent(), scene);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "") << "the old movement is gone with its bones";

    armature->getAnimation()->play("normal");
    step(6);
    EXPECT_NEAR(pose(armature, "spark").rotation, 90, 1e-3);

    EXPECT_FALSE(armature->init("NoSuchArmature"));
    EXPECT_EQ(armature->getArmatureName(), "TinyBomb") << "an unknown name changes nothing";
    EXPECT_EQ(armature->getBoneCount(), 2u);
}

TEST_F(Armatures, BonesDrawInZOrderWithTheArmaturesColourAndOpacity) {  // [Engine][Armature]
    Armature* armature = Armature::create("TinyPet");
    armature->setPosition(500, 600);
    armature->setOpacity(200);
    armature->setColor({255, 0, 0});
    scene->addChild(armature);
    RecordingRenderer recorder;
    scene->visit(recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.quads.size(), 3u);

    struct Expected { const char* bone; Vec2 centre; Size size; uint8_t alpha; };
    // z: body 1, hat 2, head 3. The box's centre is at (500, 600), its corner at (450, 560).
    const Expected expected[] = {{"body", {500, 590}, {40, 32}, 200},
                                 {"hat", {504, 618}, {12, 8}, 100},
                                 {"head", {500, 610}, {20, 20}, 200}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].bone);
        const auto& quad = recorder.quads[i];
        ASSERT_EQ(quad.size(), 4u);
        Vec2 centre = (quad[0].position + quad[3].position) / 2;
        EXPECT_NEAR(centre.x, expected[i].centre.x, 1e-3);
        EXPECT_NEAR(centre.y, expected[i].centre.y, 1e-3);
        EXPECT_NEAR(quad[3].position.x - quad[0].position.x, expected[i].size.width, 1e-3);
        EXPECT_NEAR(quad[3].position.y - quad[0].position.y, expected[i].size.height, 1e-3);
        EXPECT_EQ(quad[0].color, Color4B(255, 0, 0, expected[i].alpha));
    }

    recorder.quads.clear();
    armature->getAnimation()->play("selected", -1, 0);
    step(40);  // the body has faded out: it and everything on it
    scene->visit(recorder, AffineTransform::IDENTITY);
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(Armatures, MalformedFilesGiveNoArmatures) {  // [Engine][Armature]
    struct Case { const char* what; const char* json; size_t armatures; };
    const Case cases[] = {
        {"not JSON", "{ \"armatures\": ", 0},
        {"no armatures", "{ \"bones\": [] }", 0},
        {"armatures not an object", "{ \"armatures\": [1, 2] }", 0},
        {"bones not a list", "{ \"armatures\": { \"A\": { \"size\": [1, 1], \"bones\": 3 } } }", 0},
        {"one good, one bad",
         "{ \"armatures\": { \"A\": { \"size\": [10, 20], \"bones\": [] }, \"B\": { \"bones\": {} } } }", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArmatureDataManager::parse(c.json, "test").size(), c.armatures) << c.what;
    auto good = ArmatureDataManager::parse(cases[4].json, "test");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0]->name, "A");
    EXPECT_EQ(good[0]->size, Size(10, 20));
}

} // namespace
