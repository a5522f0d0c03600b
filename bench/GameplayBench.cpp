// The play field's cost: its frame with a full board against a bare physics step of the same
// bodies, whole levels simulated headless, start-up to the first frame, and peak memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "LevelManager.h"
#include "bot/Autoplay.h"
#include "bot/FreshRun.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/GameplayScene.h"

extern char** environ;

namespace {

using namespace engine;

void startGameOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    char pattern[] = "/tmp/bq-bench-XXXXXX";
    FileUtils::getInstance()->setResourceRoot(BQ_RESOURCES_DIR);
    FileUtils::getInstance()->setWritablePath(mkdtemp(pattern));
    Director::getInstance()->setFrameSize(768, 1024);
    static AppDelegate app;
    app.applicationDidFinishLaunching();
    Director::getInstance()->setDrawingEnabled(false);
}

// Level 100 drops 65 pets; let them settle, then hold a chain of (at most) eight.
GameplayLayer* fullBoardWithAChain(int& chainLength) {
    startFreshRun(100, 1);
    Director* director = Director::getInstance();
    director->stepFrames(60 * 8);
    GameplayLayer* board = AutoplayBot::findPlayField();
    chainLength = 0;
    if (!board) return nullptr;
    // Link the longest chain the planner finds (at most eight pets) and keep the finger down.
    PlannedMove move = ChainPlanner().plan(*board);
    if (move.pets.size() > 8) move.pets.resize(8);
    if (move.isBombTap || move.pets.empty()) return board;
    director->queueTouchBegan(0, move.pets.front()->getPosition());
    for (Pet* pet : move.pets) director->queueTouchMoved(0, pet->getPosition());
    director->stepFrame();
    chainLength = board->countSelectedPet();
    return board;
}

// The board both play-field benchmarks measure; null (and the benchmark skipped) without one.
GameplayLayer* benchmarkBoard(benchmark::State& state, int& chain) {
    startGameOnce();
    GameplayLayer* board = fullBoardWithAChain(chain);
    if (!board) state.SkipWithError("no play field");
    return board;
}

void BM_PlayFieldFrame(benchmark::State& state) {
    int chain = 0;
    GameplayLayer* board = benchmarkBoard(state, chain);
    if (!board) return;
    for (auto _ : state) board->ticked(1.0f / 60);
    state.counters["pets"] = static_cast<double>(board->getPets().size());
    state.counters["chain"] = chain;
}
BENCHMARK(BM_PlayFieldFrame)->Unit(benchmark::kMicrosecond);

// The same bodies in a world of their own: what the physics alone costs.
void BM_BareBox2dStep(benchmark::State& state) {
    int chain = 0;
    GameplayLayer* board = benchmarkBoard(state, chain);
    if (!board) return;
    b2World world(board->getworld()->GetGravity());
    for (b2Body* body = board->getworld()->GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.gravityScale = body->GetGravityScale();
        b2Body* copy = world.CreateBody(&def);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            copy->CreateFixture(&fixture);
        }
    }
    for (auto _ : state) world.Step(1.0f / 60, 10, 10);
    state.counters["bodies"] = world.GetBodyCount();
}
BENCHMARK(BM_BareBox2dStep)->Unit(benchmark::kMicrosecond);

// A whole level played by the bot, without drawing: simulated frames per second of wall time.
void BM_HeadlessLevel(benchmark::State& state) {
    startGameOnce();
    uint64_t frames = 0;
    for (auto _ : state) {
        AutoplayResult result = runAutoplayLevel(static_cast<int>(state.range(0)), 0);
        frames += result.frames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel)->Arg(1)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2);

// Runs the desktop host as a new process; returns its wall time and peak memory.
bool runHost(const std::vector<std::string>& args, double& seconds, long& peakKilobytes) {
    std::vector<char*> argv;
    std::string binary = BQ_HOST_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKilobytes = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Process start to the first frame drawn by the software renderer (a screenshot of frame 1).
void BM_StartUpToFirstFrame(benchmark::State& state) {
    char pattern[] = "/tmp/bq-bench-start-XXXXXX";
    std::string dir = mkdtemp(pattern);
    for (auto _ : state) {
        double seconds = 0;
        long peak = 0;
        if (!runHost({"--headless", "--frames", "1", "--screenshot", dir + "/first.png", "--data-dir", dir}, seconds, peak)) {
            state.SkipWithError("the host failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident memory of a process that plays one level to its end.
void BM_PeakMemoryOfALevel(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!runHost({"--headless", "--autoplay", std::to_string(state.range(0))}, seconds, peak)) {
            state.SkipWithError("the host failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PeakMemoryOfALevel)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
