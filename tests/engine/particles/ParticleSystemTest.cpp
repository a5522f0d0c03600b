// Particle systems: emitter lists, the galaxy preset, emission limits, reset, auto-removal,
// position types, one-batch drawing and randomness of their own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EffectsFixture.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "support/SavedResourcePaths.h"

using namespace engine;
using bq::test::effectsFixture;

namespace {

// Keeps every batch it is asked to draw.
class RecordingRenderer : public Renderer {
public:
    // Owns copies of the vertices and indices, so a batch can be examined after the caller's
    // arrays are gone. The texture is only a borrowed pointer.
    struct Batch {
        Texture2D* texture;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        BlendMode blend;
    };
    // Does not clear the batches: they pile up over successive visits until a test empties the
    // vector.
    void beginFrame(const Color4B&) override {}
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount, BlendMode blend) override {
        // Feeds the base class's statistics, from which getTrianglesDrawn() answers.
        count(indexCount);
        batches.push_back({texture, {vertices, vertices + vertexCount}, {indices, indices + indexCount}, blend});
    }
    void endFrame() override {}
    std::vector<Batch> batches;
};

class Particles : public bq::test::EffectsFixture {
protected:
    // One still particle of 20 points that lives for 10 s, emitted on the first update.
    ParticleSystemQuad* stillDot() {
        // Room for a single particle keeps the high emission rate below from ever giving a second
        // one.
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
        system->setLife(10);
        // At 1000 a second even an update of 1 ms owes a particle, so the first step is sure to
        // emit.
        system->setEmissionRate(1000);
        system->setStartSize(20);
        // Keeps the size at 20 for the whole life, so the age of the particle can't shift its
        // corners.
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        // Start and end colours are equal, so the colour doesn't drift with age either.
        system->setStartColor({1, 0.5f, 0, 1});
        system->setEndColor({1, 0.5f, 0, 1});
        return system;
    }

    // Centres of the quads drawn when the whole scene is drawn into world space.
    std::vector<Vec2> drawnCentres(RecordingRenderer& recorder) {
        // Each call reports only its own drawing, so one recorder can serve several measurements.
        recorder.batches.clear();
        scene->visit(recorder, AffineTransform::IDENTITY);
        std::vector<Vec2> centres;
        // Relies on each particle being four consecutive vertices.
        for (const auto& batch : recorder.batches)
            for (size_t i = 0; i + 3 < batch.vertices.size(); i += 4) {
                Vec2 sum;
                for (size_t k = 0; k < 4; ++k) sum += batch.vertices[i + k].position;
                // The mean of the four corners is the centre: (90,40), (110,40), (90,60) and
                // (110,60) add up to (400,200), which gives (100,50). This holds for a rotated
                // quad too.
                centres.push_back(sum / 4);
            }
        return centres;
    }
};

TEST_F(Particles, EmitterListLoadsEveryKey) {  // [Engine][Particles]
    ParticleSystemQuad* system = ParticleSystemQuad::create(effectsFixture("burst.plist"));
    ASSERT_NE(system, nullptr);
    struct Key { const char* name; float value, expected; };
    // Each row pairs a value read through a getter with the number expected from the list; the
    // name only labels a failure. The last row is derived, not read: 24 particles / 0.5 s of life
    // = 48 a second.
    const Key keys[] = {
        {"maxParticles", float(system->getTotalParticles()), 24},
        {"duration", system->getDuration(), 0.25f},
        {"angle", system->getAngle(), 80},
        {"angleVariance", system->getAngleVar(), 10},
        {"speed", system->getSpeed(), 300},
        {"speedVariance", system->getSpeedVar(), 40},
        {"gravityx", system->getGravity().x, 15},
        {"gravityy", system->getGravity().y, -450},
        {"radialAcceleration", system->getRadialAccel(), -30},
        {"radialAccelVariance", system->getRadialAccelVar(), 5},
        {"tangentialAcceleration", system->getTangentialAccel(), 20},
        {"tangentialAccelVariance", system->getTangentialAccelVar(), 4},
        {"particleLifespan", system->getLife(), 0.5f},
        {"particleLifespanVariance", system->getLifeVar(), 0.1f},
        {"startParticleSize", system->getStartSize(), 32},
        {"startParticleSizeVariance", system->getStartSizeVar(), 6},
        {"finishParticleSize", system->getEndSize(), 8},
        {"finishParticleSizeVariance", system->getEndSizeVar(), 2},
        {"rotationStart", system->getStartSpin(), 10},
        {"rotationStartVariance", system->getStartSpinVar(), 3},
        {"rotationEnd", system->getEndSpin(), 270},
        {"rotationEndVariance", system->getEndSpinVar(), 30},
        {"sourcePositionVariancex", system->getPosVar().x, 12},
        {"sourcePositionVariancey", system->getPosVar().y, 7},
        {"startColorGreen", system->getStartColor().g, 0.9f},
        {"startColorBlue", system->getStartColor().b, 0.5f},
        {"startColorVarianceGreen", system->getStartColorVar().g, 0.05f},
        {"startColorVarianceBlue", system->getStartColorVar().b, 0.2f},
        {"finishColorGreen", system->getEndColor().g, 0.4f},
        {"finishColorBlue", system->getEndColor().b, 0.1f},
        {"finishColorAlpha", system->getEndColor().a, 0},
        {"finishColorVarianceGreen", system->getEndColorVar().g, 0.1f},
        {"finishColorVarianceBlue", system->getEndColorVar().b, 0.05f},
        {"emission rate = maxParticles / particleLifespan", system->getEmissionRate(), 48},
    };
    for (const Key& key : keys) EXPECT_FLOAT_EQ(key.value, key.expected) << key.name;
    EXPECT_EQ(system->getBlendMode(), BlendMode::ADDITIVE);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::FREE);
    ASSERT_NE(system->getTexture(), nullptr);
    // The width and path show that the real picture was loaded and not the default texture used
    // when one is missing.
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 16) << "spark.png beside the list";
    EXPECT_EQ(system->getTexture()->getPath(), effectsFixture("spark.png"));
}

TEST_F(Particles, ListsAreFoundThroughTheSearchPathsAndBadOnesGiveNull) {  // [Engine][Particles]
    FileUtils* files = FileUtils::getInstance();
    const bq::test::SavedResourcePaths saved;
    files->setResourceRoot(BQ_FIXTURES_DIR);
    // The bare name "burst.plist" can now be resolved only through the "effects" folder under the
    // fixtures root.
    files->setSearchPaths({"effects"});
    ParticleSystemQuad* found = ParticleSystemQuad::create("burst.plist");
    ParticleSystemQuad* missing = ParticleSystemQuad::create("no_such_emitter.plist");
    // This file exists but isn't a property list, which is a different failure from a name that
    // isn't found; both must give null.
    ParticleSystemQuad* notAList = ParticleSystemQuad::create("spark.png");
    // The paths go back before the checks, because a failing ASSERT leaves the function at once.
    saved.restore();

    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getTexture()->getPath(), effectsFixture("spark.png"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(notAList, nullptr);
}

// A burst reads its list once: later bursts of the same file take the parsed definition, even
// after the file changed; a file that did not read as a list is tried again.
TEST_F(Particles, ListsAreReadOnceAndAFailedOneIsTriedAgain) {  // [Engine][Particles]
    // mkdtemp writes the generated name over the X's, so this must be a writable array, and the
    // name is usable only after the call.
    char pattern[] = "/tmp/bq-particles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string list = dir + "/burst.plist", late = dir + "/late.plist";
    std::filesystem::copy_file(effectsFixture("burst.plist"), list);
    ParticleSystemQuad* first = ParticleSystemQuad::create(list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTotalParticles(), 24u);

    // The temporary stream closes at the end of the statement, so the new content is on disk
    // before create() runs.
    std::ofstream(list, std::ios::trunc) << "not a list";
    std::ofstream(late) << "not a list yet";
    // The file on disk is no longer a list, so getting a system with 24 particles proves the
    // earlier parsed definition was used.
    ParticleSystemQuad* again = ParticleSystemQuad::create(list);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTotalParticles(), 24u);
    // This failure must not be remembered: the same path has to load once the file is good.
    EXPECT_EQ(ParticleSystemQuad::create(late), nullptr);

    // The bad file is still there, and copy_file fails on an existing target without this option.
    std::filesystem::copy_file(effectsFixture("burst.plist"), late, std::filesystem::copy_options::overwrite_existing);
    ParticleSystemQuad* fixed = ParticleSystemQuad::create(late);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getTotalParticles(), 24u);
    std::filesystem::remove_all(dir);
}

TEST_F(Particles, BlendFunctionsAndAMissingTexture) {  // [Engine][Particles]
    struct Case { int source, destination; BlendMode expected; };
    // In these pairs the destination decides the outcome: 1 gives ADDITIVE and 771 gives NORMAL,
    // with either source.
    const Case cases[] = {{770, 1, BlendMode::ADDITIVE}, {770, 771, BlendMode::NORMAL},
                          {1, 771, BlendMode::NORMAL},   {1, 1, BlendMode::ADDITIVE}};
    for (const Case& c : cases) {
        // Built from a map in memory, with no list file involved. The duration is left out on
        // purpose, since its absence has to mean endless emission.
        ValueMap map{{"maxParticles", Value(10)}, {"particleLifespan", Value(1.0f)},
                     {"blendFuncSource", Value(c.source)}, {"blendFuncDestination", Value(c.destination)},
                     {"textureFileName", Value("fxtest_not_there.png")}};
        ParticleSystemQuad* system = ParticleSystemQuad::create(map);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getBlendMode(), c.expected) << c.source << "/" << c.destination;
        // Compares pointers: the fallback is the one shared default texture.
        EXPECT_EQ(system->getTexture(), ParticleSystem::getDefaultTexture()) << "a missing picture draws dots";
        EXPECT_FLOAT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY) << "no duration: for ever";
    }
}

TEST_F(Particles, FinishedBurstRemovesItselfOnlyWhenAskedTo) {  // [Engine][Particles]
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "stays");
        // The reference keeps the burst alive after it leaves the scene, so getParent() can still
        // be asked.
        RefPtr<ParticleSystemQuad> burst = ParticleSystemQuad::create(effectsFixture("burst.plist"));
        ASSERT_TRUE(burst);
        burst->setAutoRemoveOnFinish(autoRemove);
        scene->addChild(burst);
        // Emission ends after 0.25 s; the last particles live 0.5 ± 0.1 s.
        int frames = 0;
        // The limit of 120 frames ends the loop for the burst that stays, since its parent never
        // becomes null.
        while (burst->getParent() && frames < 120) {
            step();
            ++frames;
            // At 60 frames a second, 12 frames are 0.2 s, still inside the 0.25 s of emission,
            // while 18 frames are 0.3 s, just past it.
            if (frames == 12) {
                EXPECT_TRUE(burst->isActive());
            }
            if (frames == 18) {
                EXPECT_FALSE(burst->isActive());
                // Active means emitting, not visible: the system is inactive here while its last
                // particles are still alive. Removal has to wait for those.
                EXPECT_GT(burst->getParticleCount(), 0u);
            }
        }
        if (autoRemove) {
            EXPECT_EQ(burst->getParent(), nullptr);
            EXPECT_GE(frames, 36) << "not before the last particles could have died";
            // The latest possible death is at 0.25 + 0.6 = 0.85 s, or 51 frames at 60 a second;
            // two more are allowed for rounding to whole frames.
            EXPECT_LE(frames, 53) << "soon after 0.25 s + 0.6 s";
        } else {
            EXPECT_EQ(burst->getParent(), scene);
            // The burst ran dry just like the other one; only the removal is missing.
            EXPECT_EQ(burst->getParticleCount(), 0u);
            burst->removeFromParent();
        }
    }
}

TEST_F(Particles, ResetSystemStartsEmittingAgain) {  // [Engine][Particles]
    ParticleSystemQuad* burst = ParticleSystemQuad::create(effectsFixture("burst.plist"));
    scene->addChild(burst);
    // Stops while the burst is still emitting, so this first reset hits a running system with live
    // particles.
    step(12);
    ASSERT_GT(burst->getParticleCount(), 0u);
    burst->resetSystem();
    EXPECT_EQ(burst->getParticleCount(), 0u) << "particles alive are dropped";
    EXPECT_FLOAT_EQ(burst->getElapsed(), 0);
    // A full second at 60 frames a second outlasts the 0.85 s the burst can take, so the second
    // reset meets a finished system.
    step(60);
    ASSERT_FALSE(burst->isActive());
    ASSERT_EQ(burst->getParticleCount(), 0u);
    burst->resetSystem();
    EXPECT_TRUE(burst->isActive());
    step(6);
    EXPECT_GT(burst->getParticleCount(), 0u);
    // With the 6 frames before, this makes 18 since the reset, about 0.3 s, which is past the 0.25
    // s duration. Had the old elapsed time been kept, the system would have stopped before the
    // first of these frames.
    step(12);
    EXPECT_FALSE(burst->isActive()) << "the duration counts from the reset";
}

TEST_F(Particles, CountNeverExceedsTheMaximum) {  // [Engine][Particles]
    ParticleSystemQuad* fountain = ParticleSystemQuad::create(effectsFixture("burst.plist"));
    fountain->setDuration(ParticleSystem::DURATION_INFINITY);
    // At this rate a frame of 1/60 s owes about 166 particles against room for 24, and the 2 s
    // frame owes 20000.
    fountain->setEmissionRate(10000);
    // The five frames add up to about 2.55 s, so with a life near 5 s no particle dies and the
    // system must stay full once filled.
    fountain->setLife(5);
    scene->addChild(fountain);
    bool filled = false;
    // Uneven frames are passed straight to mainLoop, since a long hitch is where an unchecked
    // emission count would overshoot.
    for (float dt : {1.0f / 60, 0.5f, 1.0f / 60, 2.0f, 1.0f / 60}) {
        director->mainLoop(dt);
        EXPECT_LE(fountain->getParticleCount(), 24u) << "after a frame of " << dt << " s";
        filled = filled || fountain->isFull();
    }
    EXPECT_TRUE(filled);
    // Shrinking below the number alive drops the surplus immediately, without waiting for a frame;
    // the steps afterwards check that emission respects the new limit.
    fountain->setTotalParticles(10);
    EXPECT_EQ(fountain->getParticleCount(), 10u);
    step(3);
    EXPECT_EQ(fountain->getParticleCount(), 10u);
}

TEST_F(Particles, GalaxyPresetSwirlsForEverAndTakesNewSettings) {  // [Engine][Particles]
    ParticleSystem* galaxy = ParticleGalaxy::create();
    ASSERT_NE(galaxy, nullptr);
    EXPECT_EQ(galaxy->getTotalParticles(), 200u);
    EXPECT_FLOAT_EQ(galaxy->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(galaxy->getBlendMode(), BlendMode::ADDITIVE);
    // The signs carry the meaning: a negative radial acceleration pulls towards the centre, a
    // positive tangential one pushes sideways around it.
    EXPECT_LT(galaxy->getRadialAccel(), 0) << "drawn in";
    EXPECT_GT(galaxy->getTangentialAccel(), 0) << "and swirled round";
    EXPECT_NE(galaxy->getTexture(), nullptr);

    galaxy->setTotalParticles(40);
    galaxy->setLife(1);
    // Rate times life, 40 × 1, equals the maximum of 40, so the system hovers near full. That is
    // the reason for the band of more than 30 and at most 40 checked later.
    galaxy->setEmissionRate(40);
    galaxy->setStartColor({1, 0, 0, 1});
    galaxy->setStartColorVar({0, 0, 0, 0});
    galaxy->setPosition(700, 900);
    // As the play field uses it: stopped, added, restarted later.
    galaxy->stopSystem();
    scene->addChild(galaxy, 333);
    step(30);
    // Being added to the scene and updated must not restart a stopped system.
    EXPECT_EQ(galaxy->getParticleCount(), 0u);
    galaxy->resetSystem();
    // Four seconds at 60 frames a second, several lifetimes of 1 s, so the count has settled and
    // the endless duration is put to use.
    step(240);
    EXPECT_TRUE(galaxy->isActive());
    EXPECT_GT(galaxy->getParticleCount(), 30u);
    EXPECT_LE(galaxy->getParticleCount(), 40u);
    EXPECT_NE(galaxy->getParent(), nullptr);
    for (const auto& p : galaxy->getParticles()) {
        // The bound also shows that positions are relative to the emitter: it stands at (700,
        // 900), about 1140 from the origin, so scene coordinates would fail.
        EXPECT_LT(p.pos.length(), 400) << "the swirl keeps particles near the centre";
        EXPECT_GE(p.color.r, p.color.g);
    }
    EXPECT_NE(ParticleGalaxy::createWithTotalParticles(30), nullptr);
    EXPECT_EQ(ParticleGalaxy::createWithTotalParticles(30)->getTotalParticles(), 30u);
}

TEST_F(Particles, PositionTypesDecideWhatParticlesFollow) {  // [Engine][Particles]
    using PT = ParticleSystem::PositionType;
    // Expected centres after each of the two moves, for one position type.
    struct Case { PT type; Vec2 afterEmitterMoves, afterParentMoves; };
    // Emitted at (100, 100); then the emitter moves +100 in x, then its parent +50 in x.
    const Case cases[] = {{PT::FREE, {100, 100}, {100, 100}},
                          {PT::RELATIVE, {100, 100}, {150, 100}},
                          {PT::GROUPED, {200, 100}, {250, 100}}};
    RecordingRenderer recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Node* parent = Node::create();
        scene->addChild(parent);
        ParticleSystemQuad* dot = stillDot();
        dot->setPositionType(c.type);
        dot->setPosition(100, 100);
        parent->addChild(dot);
        // Exactly one update: it emits the dot where the emitter stands now. Later moves are drawn
        // without another step, so any change in the result comes from the drawing transforms
        // alone.
        step();
        ASSERT_EQ(dot->getParticleCount(), 1u);
        auto centres = drawnCentres(recorder);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, 100, 1e-3);
        EXPECT_NEAR(centres[0].y, 100, 1e-3);
        dot->setPosition(200, 100);
        centres = drawnCentres(recorder);
        ASSERT_EQ(centres.size(), 1u);
        // Only GROUPED follows its emitter, from 100 to 200; the other two leave the particle
        // where it was emitted.
        EXPECT_NEAR(centres[0].x, c.afterEmitterMoves.x, 1e-3);
        EXPECT_NEAR(centres[0].y, c.afterEmitterMoves.y, 1e-3);
        parent->setPosition(50, 0);
        centres = drawnCentres(recorder);
        ASSERT_EQ(centres.size(), 1u);
        // RELATIVE moves with the parent, 100 + 50 = 150, and GROUPED adds both moves, 200 + 50 =
        // 250. FREE ignores both and stays at 100.
        EXPECT_NEAR(centres[0].x, c.afterParentMoves.x, 1e-3);
        EXPECT_NEAR(centres[0].y, c.afterParentMoves.y, 1e-3);
        // Clears the scene for the next case, which expects to find a single centre.
        parent->removeFromParent();
    }
}

TEST_F(Particles, AllParticlesDrawInOneBatchWithTheirSizeAndColour) {  // [Engine][Particles]
    ParticleSystemQuad* burst = ParticleSystemQuad::create(effectsFixture("burst.plist"));
    burst->setPosition(300, 400);
    scene->addChild(burst);
    step(10);
    const size_t count = burst->getParticleCount();
    ASSERT_GT(count, 2u);
    RecordingRenderer recorder;
    scene->visit(recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.batches.size(), 1u);
    const auto& batch = recorder.batches[0];
    // Each particle is a quad of four vertices and two triangles of three indices: 8 particles
    // would give 32 vertices, 48 indices and 16 triangles.
    EXPECT_EQ(batch.vertices.size(), count * 4);
    EXPECT_EQ(batch.indices.size(), count * 6);
    EXPECT_EQ(recorder.getTrianglesDrawn(), count * 2);
    EXPECT_EQ(batch.texture, burst->getTexture());
    EXPECT_EQ(batch.blend, BlendMode::ADDITIVE);
    // An index past the end of the vertices would make a renderer read outside the array.
    for (int index : batch.indices) ASSERT_LT(size_t(index), batch.vertices.size());

    // A still dot of 20 points, unrotated, orange, in a half-transparent emitter.
    burst->removeFromParent();
    ParticleSystemQuad* dot = stillDot();
    dot->setPosition(100, 50);
    dot->setOpacity(128);
    scene->addChild(dot);
    step();
    recorder.batches.clear();
    scene->visit(recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.batches.size(), 1u);
    // The dot is 20 wide around (100, 50), so the corners lie at 100 ± 10 and 50 ± 10. The order
    // is part of the check: the low y pair first, and x rising within each pair.
    const Vec2 corners[4] = {{90, 40}, {110, 40}, {90, 60}, {110, 60}};
    for (size_t k = 0; k < 4; ++k) {
        const Vertex& v = recorder.batches[0].vertices[k];
        EXPECT_NEAR(v.position.x, corners[k].x, 1e-3) << k;
        EXPECT_NEAR(v.position.y, corners[k].y, 1e-3) << k;
        // The green of 0.5 becomes 127.5, rounded to 128. The opacity of 128 changes only the
        // alpha; red staying at 255 shows the colour isn't multiplied by it.
        EXPECT_EQ(v.color, Color4B(255, 128, 0, 128)) << k;
    }
}

TEST_F(Particles, RandomnessIsTheSystemsOwnAndRepeatable) {  // [Engine][Particles]
    srand48(42);
    // Records the first three numbers of the global generator for this seed; a braced list is
    // evaluated from left to right, so their order is certain.
    const long expected[3] = {lrand48(), lrand48(), lrand48()};
    // Seeding again rewinds the generator, so any draw made by the particle code would shift the
    // values compared below.
    srand48(42);

    auto run = [&](uint64_t seed) {
        ParticleSystemQuad* burst = ParticleSystemQuad::create(effectsFixture("burst.plist"));
        // The seed is set before the system joins the scene, and thus before its first update.
        burst->setRandomSeed(seed);
        scene->addChild(burst);
        return burst;
    };
    ParticleSystemQuad* a = run(7);
    ParticleSystemQuad* b = run(7);
    ParticleSystemQuad* other = run(8);
    step(10);
    for (long value : expected) EXPECT_EQ(lrand48(), value) << "particles must not draw from lrand48";

    // Must hold before the loop, which uses one index for both systems.
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 0u);
    bool differs = false;
    for (size_t i = 0; i < a->getParticleCount(); ++i) {
        const auto &pa = a->getParticles()[i], &pb = b->getParticles()[i], &po = other->getParticles()[i];
        EXPECT_EQ(pa.pos, pb.pos);
        EXPECT_EQ(pa.size, pb.size);
        EXPECT_EQ(pa.color, pb.color);
        // One differing position is enough, since single particles could coincide by chance.
        differs = differs || !(pa.pos == po.pos);
    }
    EXPECT_TRUE(differs) << "another seed, other particles";
    EXPECT_NE(ParticleRandom(1).next(), ParticleRandom(2).next());
}

} // namespace
