#pragma once
// A bot that plays a level the way a player's finger would: it reads the board and the dialogs,
// and acts only through touches queued on the director (down on a pet, moves through the chain,
// release; taps on buttons). It never changes game state directly.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bot/ChainPlanner.h"
#include "engine/Types.h"

namespace engine { class Node; }
class GameplayLayer;
class HudLayer;

struct AutoplayResult {
    int level = 0;          // 1-based
    bool won = false;
    int score = 0;
    int stars = 0;
    // Moves or seconds left when the target was reached (before the bonus turns them into
    // bombs), or at the end of a lost run.
    int movesLeft = 0;
    int timeLeft = 0;
    int continues = 0;      // PLAY ON bought
    uint64_t frames = 0;
    bool timedOut = false;
};

struct AutoplayOptions {
    int maxContinues = 2;        // PLAY ON at most this often per run, when the coins allow
    bool pauseOnce = true;       // pause and continue once per run, as players do
    uint64_t frameLimit = 60 * 60 * 15;
    int settleFrames = 24;       // frames to wait after a move before reading the board again
};

class AutoplayBot {
public:
    explicit AutoplayBot(AutoplayOptions options = {});
    // Looks at the running scene and queues this frame's touches. Call once before each frame.
    void think();
    bool isFinished() const { return finished_; }
    const AutoplayResult& getResult() const { return result_; }

    // The running play field and its HUD, if a level is on screen.
    static GameplayLayer* findPlayField();
    // A visible node named `name` anywhere in the running scene (all ancestors visible).
    static engine::Node* findVisibleNamed(const std::string& name);

private:
    void touchDown(engine::Vec2 p);
    void touchMove(engine::Vec2 p);
    void touchUp(engine::Vec2 p);
    bool tapNode(engine::Node* node);
    void startMove(const PlannedMove& move);
    void continueMove();
    void finish(bool won, bool timedOut = false);

    AutoplayOptions options_;
    // The frame the bot was made in: a run starts by replacing the scene, which swaps in at the
    // start of the next frame, so the board still up before then is not the bot's to play.
    uint64_t startFrame_ = 0;
    AutoplayResult result_;
    ChainPlanner planner_;
    bool finished_ = false;
    uint64_t frame_ = 0;
    uint64_t waitUntil_ = 0;
    uint64_t wonAt_ = 0;
    uint64_t closedAt_ = 0;
    bool fingerDown_ = false;
    bool paused_ = false;
    bool targetReached_ = false;
    int chainsMade_ = 0;
    // The finger's way through the current move: points and the pet each one aims at.
    struct Waypoint { engine::Vec2 point; Pet* pet; };
    std::vector<Waypoint> route_;
    size_t routeIndex_ = 0;
    engine::Vec2 lastPoint_;
};

// Plays `level` (1-based) once from a fresh run seeded with `seed` (startFreshRun) and steps the
// director until the bot is done. `eachFrame` runs after every frame; returning false stops.
AutoplayResult runAutoplayLevel(int level, long seed, const AutoplayOptions& options = {},
                                const std::function<bool()>& eachFrame = {});

// Parses "1-5,8,10-12" into level numbers; empty on a malformed list.
std::vector<int> parseLevelList(const std::string& text);
