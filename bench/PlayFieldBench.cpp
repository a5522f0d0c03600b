// The play field's frame against the bare physics step of the same world, measured in the same
// loop: each iteration times the game's frame and one step of a twin world (a copy of the game's
// bodies taken when the measurement starts, stepped alongside), so machine noise hits both alike.
//
// Two board states: awake (a fresh drop of level 100's 65 pets, the first four seconds) and
// settled (the same board fifteen seconds on, every pet asleep). Two frames: the play field's own
// tick, and the whole director frame (input, actions, every update, HUD, pool; no drawing).
// Counters: game and bare microseconds a frame, their ratio, heap allocations a game frame.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "AllocationCounter.h"
#include "BenchGame.h"
#include "bot/Autoplay.h"
#include "bot/FreshRun.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "gameplay/GameplayLayer.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 100;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kAwakeFrames = 60 * 4;    // the drop: pets falling and tumbling
constexpr int kSettleFrames = 60 * 15;  // by then every pet sleeps

// The game's bodies, fixtures and motion copied into a world of its own.
std::unique_ptr<b2World> twinOf(b2World& source) {
    auto world = std::make_unique<b2World>(source.GetGravity());
    world->SetAllowSleeping(source.GetAllowSleeping());
    for (b2Body* body = source.GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.gravityScale = body->GetGravityScale();
        def.fixedRotation = body->IsFixedRotation();
        def.bullet = body->IsBullet();
        def.allowSleep = body->IsSleepingAllowed();
        def.awake = body->IsAwake();
        def.enabled = body->IsEnabled();
        b2Body* copy = world->CreateBody(&def);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.isSensor = f->IsSensor();
            fixture.filter = f->GetFilterData();
            copy->CreateFixture(&fixture);
        }
    }
    return world;
}

// A fresh level 100 with every pet dropped in (the target popup gone, the clock running).
GameplayLayer* freshDrop() {
    startFreshRun(kLevel, 1);
    Director* director = Director::getInstance();
    for (int i = 0; i < 60 * 10; ++i) {
        director->stepFrame();
        GameplayLayer* board = AutoplayBot::findPlayField();
        if (board && board->isScheduled("ticked") && !board->getPets().empty()) return board;
    }
    return nullptr;
}

enum class BoardState { AWAKE, SETTLED };
enum class Frame { PLAY_FIELD, DIRECTOR };

void measure(benchmark::State& state, BoardState boardState, Frame frame) {
    bq::bench::startGameOnce();
    Director* director = Director::getInstance();
    double gameSeconds = 0, bareSeconds = 0;
    uint64_t frames = 0, allocations = 0;
    size_t pets = 0;
    int awakeAtEnd = 0;
    GameplayLayer* board = nullptr;
    std::unique_ptr<b2World> twin;
    int framesLeft = 0;
    for (auto _ : state) {
        if (framesLeft == 0) {
            // A new board for this stretch; none of this is timed.
            board = freshDrop();
            if (!board) {
                state.SkipWithError("no play field");
                return;
            }
            if (boardState == BoardState::SETTLED) director->stepFrames(kSettleFrames);
            twin = twinOf(*board->getworld());
            framesLeft = kAwakeFrames;
        }
        --framesLeft;
        auto t0 = Clock::now();
        uint64_t before = bq::bench::allocations();
        if (frame == Frame::PLAY_FIELD) board->ticked(kFrameSeconds);
        else director->stepFrame();
        allocations += bq::bench::allocations() - before;
        auto t1 = Clock::now();
        twin->Step(kFrameSeconds, 10, 10);
        auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        gameSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
        pets = board->getPets().size();
    }
    if (!frames) return;
    for (b2Body* body = twin->GetBodyList(); body; body = body->GetNext()) awakeAtEnd += body->IsAwake();
    const double n = static_cast<double>(frames);
    state.counters["game_us"] = gameSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? gameSeconds / bareSeconds : 0;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / n;
    state.counters["pets"] = static_cast<double>(pets);
    state.counters["awake_bodies"] = awakeAtEnd;
}

void BM_PlayFieldFrame_Awake(benchmark::State& s) { measure(s, BoardState::AWAKE, Frame::PLAY_FIELD); }
void BM_PlayFieldFrame_Settled(benchmark::State& s) { measure(s, BoardState::SETTLED, Frame::PLAY_FIELD); }
void BM_DirectorFrame_Awake(benchmark::State& s) { measure(s, BoardState::AWAKE, Frame::DIRECTOR); }
void BM_DirectorFrame_Settled(benchmark::State& s) { measure(s, BoardState::SETTLED, Frame::DIRECTOR); }

} // namespace

// Whole stretches only, so every run averages the same frames of the drop.
BENCHMARK(BM_PlayFieldFrame_Awake)->Iterations(kAwakeFrames * 4)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFieldFrame_Settled)->Iterations(kAwakeFrames * 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectorFrame_Awake)->Iterations(kAwakeFrames * 4)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectorFrame_Settled)->Iterations(kAwakeFrames * 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
