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

// The level's counters as a move starts (and once more at the end of the run): what a balance
// tool needs to tell when any other target or limit would have been reached.
struct AutoplaySample {
    uint64_t frame = 0;
    int movesLeft = 0, timeLeft = 0, score = 0;
    int colourCount[3] = {};
};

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

// Who plays: the expert plans the longest chain and moves at a quick player's pace (about a move
// a second, 0.2 to 0.6 s of it to look); the casual player picks a chain at
// random (longer ones more often), seldom taps a bomb, thinks between moves (less against the
// clock of a time level) and never buys PLAY ON.
enum class BotModel { Expert, Casual };

struct AutoplayOptions {
    BotModel model = BotModel::Expert;
    uint64_t seed = 0;           // the bot's own choices (casual model); the game's generator is apart
    int maxContinues = 2;        // PLAY ON at most this often per run, when the coins allow
    bool pauseOnce = true;       // pause and continue once per run, as players do
    uint64_t frameLimit = 60 * 60 * 15;
    int settleFrames = 24;       // frames to wait after a move before reading the board again
    int thinkFramesMin = 12;     // and then a pause to think, drawn from this range each move
    int thinkFramesMax = 36;
    int hurriedThinkFramesMin = 12;  // the same against the clock of a time level
    int hurriedThinkFramesMax = 36;
    int framesPerPet = 3;        // how long the finger takes from one pet of a chain to the next
    CasualStyle casual;
    bool sample = false;         // keep the counters at every move (getSamples)
};

// The options of a model, its choices seeded with `seed` (the run's seed).
AutoplayOptions autoplayOptionsFor(BotModel model, long seed);
// "expert" or "casual"; false for anything else.
bool parseBotModel(const std::string& text, BotModel& model);
const char* botModelName(BotModel model);

class AutoplayBot {
public:
    explicit AutoplayBot(AutoplayOptions options = {});
    // Looks at the running scene and queues this frame's touches. Call once before each frame.
    void think();
    bool isFinished() const { return finished_; }
    const AutoplayResult& getResult() const { return result_; }
    const std::vector<AutoplaySample>& getSamples() const { return samples_; }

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
    // Frames to wait after a move: the board settles, and a casual player thinks.
    uint64_t pauseAfterMove();
    void takeSample();

    AutoplayOptions options_;
    // The frame the bot was made in: a run starts by replacing the scene, which swaps in at the
    // start of the next frame, so the board still up before then is not the bot's to play.
    uint64_t startFrame_ = 0;
    AutoplayResult result_;
    ChainPlanner planner_;
    BotRandom random_;
    std::vector<AutoplaySample> samples_;
    bool finished_ = false;
    uint64_t frame_ = 0;
    uint64_t waitUntil_ = 0;
    uint64_t wonAt_ = 0;
    uint64_t closedAt_ = 0;
    uint64_t gameOverSeenAt_ = 0;  // the frame the out-of-moves dialog came up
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
// The default options are the expert's. With options.sample, `samples` receives the counters.
AutoplayResult runAutoplayLevel(int level, long seed, const AutoplayOptions& options = {},
                                const std::function<bool()>& eachFrame = {}, std::vector<AutoplaySample>* samples = nullptr);

// The samples of a run as text, a line each:
// "sample level L seed S frame F moves M time T score X colours A B C".
std::string formatAutoplaySamples(int level, long seed, const std::vector<AutoplaySample>& samples);

// Parses "1-5,8,10-12" into level numbers; empty on a malformed list.
std::vector<int> parseLevelList(const std::string& text);
