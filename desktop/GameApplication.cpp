/*
 * Builds the callbacks through which the desktop host runs the game: a plain session, one level,
 * bot runs, a campaign or a replay. They capture nothing and meet in one process-wide GameRun:
 * start fills it, beforeFrame advances it, finish reports on it and tears it down. A start that
 * fails leaves an exit code there, which makes beforeFrame return false. Bot runs go to worker
 * processes inside start, or are played in this process with one think per frame. Levels count
 * from 1 here and from 0 in LevelManager, hence each level - 1.
 */
#include "GameApplication.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "AutoplayJobs.h"
#include "AppDelegate.h"
#include "AssetPack.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/Utilities.h"
#include "bot/Autoplay.h"
#include "bot/CampaignRuns.h"
#include "bot/FreshRun.h"
#include "bot/Replay.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"

namespace bq::desktop {

namespace {

// Everything a run of the game needs between frames, alive for the whole process.
struct GameRun {
    std::unique_ptr<AppDelegate> app;
    // --autoplay
    std::vector<int> levels;
    // Counts the runs started, not finished: while a bot plays, its own index is nextRun - 1.
    // After worker processes it is set to the number of results they delivered.
    size_t nextRun = 0;  // index over levels × runs
    std::unique_ptr<AutoplayBot> bot;
    std::vector<AutoplayResult> results;
    // --record / --replay
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<ReplayPlayer> player;
    std::optional<Replay> replay;
    // --campaign
    std::unique_ptr<CampaignRuns> campaign;
    // The first failure sets it and later steps of finish keep it: 2 for a request that cannot be
    // met, such as an unreadable replay, 1 for a run that went wrong.
    int exitCode = 0;
    // Runs played by worker processes: the score and coins the last one ended with.
    std::optional<std::pair<int, int>> finalFromWorkers;
};

// The state is made on the first call and lives until the process ends. start assigns a new
// GameRun into the same object, so a reference to it stays valid while the objects its members own
// are replaced.
GameRun& run() {
    static GameRun state;
    return state;
}

// The level's timetype picks both the label and the number behind it, so the two conditions must
// stay alike: 1 prints movesLeft, anything else timeLeft. The flush lets a reader on a pipe see
// each line as its run ends.
void printResult(const AutoplayResult& r, long seed) {
    std::printf("level %3d  seed %-6ld %-4s  score %6d  stars %d  %s %3d  continues %d  frames %llu%s\n", r.level, seed,
                r.won ? "won" : "lost", r.score, r.stars,
                LevelManager::getInstance()->getLevelData(r.level - 1).timetype == 1 ? "moves left" : "time left ",
                LevelManager::getInstance()->getLevelData(r.level - 1).timetype == 1 ? r.movesLeft : r.timeLeft, r.continues,
                static_cast<unsigned long long>(r.frames), r.timedOut ? "  (timed out)" : "");
    std::fflush(stdout);
}

void printSummary(const std::vector<AutoplayResult>& results) {
    int won = 0, stars = 0;
    uint64_t frames = 0;
    for (const auto& r : results) {
        won += r.won;
        stars += r.stars;
        frames += r.frames;
    }
    // Three runs with two wins and five stars print 67% and 1.67 stars a run. An empty list, as
    // when the session ended before its first result, prints zeros instead of dividing by zero.
    std::printf("summary: %zu runs, %d won (%.0f%%), %.2f stars a run, %llu frames simulated\n", results.size(), won,
                results.empty() ? 0.0 : 100.0 * won / static_cast<double>(results.size()),
                results.empty() ? 0.0 : static_cast<double>(stars) / static_cast<double>(results.size()),
                static_cast<unsigned long long>(frames));
}

// What the save has to tell the player: printed, and shown in a window.
void reportSaveMessages(const HostOptions& options) {
    // Taking the messages out of LevelManager is what keeps a message from being reported again by
    // the next caller: start, beforeFrame and finish all come through here.
    for (const std::string& message : LevelManager::getInstance()->takeSaveMessages()) {
        std::fprintf(stderr, "bramblequox: %s\n", message.c_str());
        if (!options.headless) Utilities::pushLog(message.c_str());
    }
}

BotModel botModelOf(const HostOptions& options) {
    BotModel model = BotModel::Expert;
    parseBotModel(options.bot, model);  // the command line was checked: expert or casual
    return model;
}

// Starts run number `index` of the autoplay session; false when all are done.
bool startNextAutoplayRun(const HostOptions& options) {
    // Runs are numbered level by level: the quotient by options.runs picks the level and the
    // remainder is added to the seed. With levels 3 and 7, two runs and seed 10, indexes 0 to 3
    // play 3/10, 3/11, 7/10 and 7/11. autoplayInWorkers builds its list in the same order, so both
    // ways give the same lines in the same sequence.
    GameRun& state = run();
    size_t total = state.levels.size() * static_cast<size_t>(options.runs);
    if (state.nextRun >= total) return false;
    int level = state.levels[state.nextRun / static_cast<size_t>(options.runs)];
    long seed = options.seed + static_cast<long>(state.nextRun % static_cast<size_t>(options.runs));
    ++state.nextRun;
    startFreshRun(level, seed);
    // A recorder is made for one seed and one level, so it exists only when the whole session is a
    // single run.
    if (!options.record.empty() && total == 1) state.recorder = std::make_unique<ReplayRecorder>(seed, level);
    AutoplayOptions botOptions = autoplayOptionsFor(botModelOf(options), seed);
    botOptions.sample = options.samples;
    state.bot = std::make_unique<AutoplayBot>(botOptions);
    return true;
}

bool autoplayFrame(const HostOptions& options) {
    GameRun& state = run();
    // A bot is missing on the first frame and after each finished run, so the next run starts
    // here. The frame that finishes a run still returns true; false comes one frame later, when no
    // run is left to start.
    if (!state.bot && !startNextAutoplayRun(options)) return false;
    state.bot->think();
    if (!state.bot->isFinished()) return true;
    endAutoplayRun();
    AutoplayResult result = state.bot->getResult();
    // nextRun was already raised when this run started, so one is taken off to get the seed it was
    // played with.
    long seed = options.seed + static_cast<long>((state.nextRun - 1) % static_cast<size_t>(options.runs));
    std::fputs(formatAutoplaySamples(result.level, seed, state.bot->getSamples()).c_str(), stdout);
    printResult(result, seed);
    state.results.push_back(result);
    state.bot.reset();
    return true;
}

// Plays every run of the session in worker processes and prints their lines in run order.
// False when that could not be done (nothing is printed twice: runs already reported stand).
bool autoplayInWorkers(const HostOptions& options, int jobs) {
    // Outcomes are handled by a callback while the jobs go on, so a failure part of the way leaves
    // the earlier results printed and stored. The index it receives points into runs, which is
    // where the seed for the printed line comes from.
    GameRun& state = run();
    std::vector<AutoplayRun> runs;
    for (int level : state.levels)
        for (int k = 0; k < options.runs; ++k)
            runs.push_back({level, options.seed + k, expectedAutoplayFrames(level), botModelOf(options), options.samples});
    std::string error;
    bool done = runAutoplayJobs(runs, jobs, options.dataDir, [&](size_t index, const AutoplayRunOutcome& outcome) {
        std::fputs(outcome.printed.c_str(), stdout);
        printResult(outcome.result, runs[index].seed);
        state.results.push_back(outcome.result);
        // Each outcome overwrites the one before, so the pair left at the end belongs to the last
        // run reported. finish needs it because the games were played in other processes and this
        // one's LevelManager does not hold their score.
        state.finalFromWorkers = std::make_pair(outcome.finalScore, outcome.finalCoins);
    }, error);
    // With every run delivered this equals the session's total, so the first autoplayFrame finds
    // nothing to start and returns false.
    state.nextRun = state.results.size();
    if (!done) std::fprintf(stderr, "bramblequox: the bot's workers failed (%s)\n", error.c_str());
    return done;
}

} // namespace

HostApplication makeGameApplication() {
    HostApplication application;
    application.windowTitle = AppDelegate::kWindowTitle;
    // The modes are tried in a fixed order, autoplay, campaign, replay, then level, and each
    // branch returns, so the first one asked for wins. Nothing is returned to the caller: a
    // failure is known only by exitCode, which beforeFrame reads before doing anything else.
    application.start = [](const HostOptions& options) {
        GameRun& state = run();
        state = GameRun{};  // nothing of an earlier run in this process carries over
        state.app = std::make_unique<AppDelegate>();
        state.app->initGLContextAttrs();
        if (!state.app->applicationDidFinishLaunching()) {
            std::fprintf(stderr, "bramblequox: the game could not start\n");
            state.exitCode = 1;
            return;
        }
        reportSaveMessages(options);
        // The game seeds its generator with 0 when it starts; --seed applies from here on.
        srand48(options.seed);
        if (!options.autoplay.empty()) {
            state.levels = parseLevelList(options.autoplay);
            if (state.levels.empty()) {
                std::fprintf(stderr, "bramblequox: --autoplay wants levels such as 1-10,15, not '%s'\n", options.autoplay.c_str());
                state.exitCode = 2;
                return;
            }
            // Headless runs without a picture, a recording or a frame limit spread over processes.
            const size_t total = state.levels.size() * static_cast<size_t>(options.runs);
            // hardware_concurrency may answer 0 when the number of cores is unknown; that counts
            // as one job, and the runs are then played in this process.
            const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            // autoplayInWorkers comes last in the condition because it plays the runs: it must be
            // reached only when all the other tests hold. When one of them fails, nothing is
            // played here and beforeFrame starts the first bot.
            if (options.headless && options.screenshot.empty() && options.record.empty() && options.frames < 0 && jobs > 1 &&
                total > 1 && !autoplayInWorkers(options, jobs))
                state.exitCode = 1;
            return;
        }
        if (options.campaign > 0) {
            state.campaign = std::make_unique<CampaignRuns>(options.campaign, options.runs, options.seed, [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
            return;
        }
        if (!options.replay.empty()) {
            std::string error;
            // The recording passes three checks before any state is touched: it loads, its level
            // can be played, and the level data still matches what it was recorded with. Touches
            // fed into a changed level would not give the recorded game.
            state.replay = Replay::load(options.replay, &error);
            if (!state.replay) {
                std::fprintf(stderr, "bramblequox: cannot play %s back: %s\n", options.replay.c_str(), error.c_str());
                state.exitCode = 2;
                return;
            }
            if (std::string problem = LevelManager::getInstance()->getLevelProblem(state.replay->level - 1); !problem.empty()) {
                std::fprintf(stderr, "bramblequox: cannot play %s back: %s\n", options.replay.c_str(), problem.c_str());
                state.exitCode = 2;
                return;
            }
            if (std::string changed; !state.replay->matchesLevelData(&changed)) {
                std::fprintf(stderr, "bramblequox: cannot play %s back: %s\n", options.replay.c_str(), changed.c_str());
                state.exitCode = 2;
                return;
            }
            // The recording's own frame time and seed replace the session's, since the same
            // touches lead to the same game only with the same steps and random numbers.
            engine::Director::getInstance()->setAnimationInterval(state.replay->frameTime);
            startFreshRun(state.replay->level, state.replay->seed);
            state.player = std::make_unique<ReplayPlayer>(*state.replay);
            return;
        }
        // Without --level the game stays on the title screen the start-up opened.
        const int level = options.level;
        // Only a run without autoplay gets here, so a missing level means there is nothing
        // definite to record.
        if (level == 0 && !options.record.empty()) {
            std::fprintf(stderr, "bramblequox: --record records one level: give it --level N\n");
            state.exitCode = 2;
            return;
        }
        if (level > 0) {
            // playableid counts from 0, so one is added to compare it with --level. With
            // playableid 4 the save reaches level 5, and --level 8 reports that levels 6 to 8 are
            // opened.
            int reached = LevelManager::getInstance()->getSaveData().playableid + 1;
            if (level > reached) {
                std::printf("bramblequox: --level %d opens levels %d to %d in the save in %s\n", level, reached + 1,
                            level, options.dataDir.c_str());
            }
            LevelManager::getInstance()->playLevel(level - 1);
            GameManager::getInstance()->runSceneWithID(kSceneGameplay);
            if (!options.record.empty()) state.recorder = std::make_unique<ReplayRecorder>(options.seed, level);
        }
    };
    // Before anything is opened: an asset pack the game cannot run on, a level list that is no
    // list, a level that is not in the table or cannot be played.
    application.refuseStart = [](const HostOptions& options) -> std::string {
        std::vector<std::string> problems = AssetPack::check();
        if (!problems.empty()) {
            std::string text = "the asset pack in " + options.resourcesDir + " cannot be played:";
            for (const std::string& problem : problems) text += "\n  " + problem;
            return text;
        }
        std::vector<int> wanted;
        if (!options.autoplay.empty()) {
            wanted = parseLevelList(options.autoplay);
            if (wanted.empty()) return "--autoplay wants levels from 1 to 100 such as 1-10,15, not '" + options.autoplay + "'";
        } else if (options.level > 0) {
            wanted.push_back(options.level);
        } else {
            // With neither autoplay nor a level, a campaign of N needs levels 1 to N; without a
            // campaign the loop adds nothing and no level is checked.
            for (int level = 1; level <= options.campaign; ++level) wanted.push_back(level);  // played in order
        }
        LevelManager* levels = LevelManager::getInstance();
        levels->loadMaps();
        std::string refused;
        // All refused levels are gathered, one per line, so that a long list can be put right in
        // one go.
        for (int level : wanted) {
            if (std::string problem = levels->getLevelProblem(level - 1); !problem.empty()) {
                refused += (refused.empty() ? "" : "\n") + problem;
            }
        }
        return refused;
    };
    application.enterBackground = [] {
        if (run().app) run().app->applicationDidEnterBackground();
    };
    application.enterForeground = [] {
        if (run().app) run().app->applicationWillEnterForeground();
    };
    application.beforeFrame = [] {
        GameRun& state = run();
        const HostOptions& options = currentHostOptions();
        // The order matters: a failed start must stop before any mode touches state that was never
        // set up. Save messages come next, so trouble during play is told in every mode. Plain
        // play always returns true.
        if (state.exitCode != 0) return false;
        if (LevelManager::getInstance()->hasSaveMessages()) reportSaveMessages(options);
        if (!options.autoplay.empty()) return autoplayFrame(options);
        if (state.campaign) return state.campaign->frame();
        if (state.player) return state.player->feed();
        return true;
    };
    // Bots and replays start every run from a fresh save: they play in a throwaway directory,
    // never over the player's progress, and write nothing (analytics included) into theirs.
    application.signsIn = true;
    application.usesThrowawayData = [](const HostOptions& options) {
        return !options.autoplay.empty() || !options.replay.empty() || options.campaign > 0;
    };
    // Wider than usesThrowawayData by --record: recording a level counts as driven, yet it plays
    // on the player's own save.
    application.isDriven = [] {
        const HostOptions& options = currentHostOptions();
        return !options.autoplay.empty() || !options.replay.empty() || !options.record.empty() || options.campaign > 0;
    };
    application.finish = [] {
        GameRun& state = run();
        const HostOptions& options = currentHostOptions();
        if (!options.autoplay.empty() && state.exitCode == 0) printSummary(state.results);
        if (state.recorder && !options.record.empty()) {
            // An earlier exit code is kept when the recording cannot be written either, so the
            // first cause is the one reported.
            if (!state.recorder->finish().save(options.record)) {
                std::fprintf(stderr, "bramblequox: could not write the recording %s\n", options.record.c_str());
                if (state.exitCode == 0) state.exitCode = 1;
            } else {
                std::printf("bramblequox: recording written to %s\n", options.record.c_str());
            }
        }
        if (state.finalFromWorkers && state.exitCode == 0) {
            // Same wording for runs in workers, bots in this process and replays, so a script can
            // compare the final line of a recording's run with that of its replay.
            std::printf("final: score %d coins %d\n", state.finalFromWorkers->first, state.finalFromWorkers->second);
        } else if (state.player || (!options.autoplay.empty() && state.exitCode == 0)) {
            const strCurrentData& current = LevelManager::getInstance()->getCurrentData();
            std::printf("final: score %d coins %d\n", current.score, LevelManager::getInstance()->getSaveData().currcoin);
        }
        // The campaign's verdict has to be read before the reset below destroys it.
        if (state.campaign && state.exitCode == 0) state.exitCode = state.campaign->exitCode();
        state.campaign.reset();
        state.recorder.reset();
        state.player.reset();
        state.bot.reset();
        reportSaveMessages(options);
        // Headless, nobody saw the message: the exit status carries it.
        if (options.headless && state.exitCode == 0 && LevelManager::getInstance()->hasSaveFailed()) state.exitCode = 1;
        return state.exitCode;
    };
    return application;
}

} // namespace bq::desktop
