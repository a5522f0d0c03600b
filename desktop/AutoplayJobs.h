#pragma once
// The bot's runs spread over worker processes, one per core by default. Workers are forked once
// the game has loaded its assets, each plays in a save directory of its own, and the
// runs are handed out longest expected first; results come back in run order, exactly as one
// process playing them one after another would give them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bot/Autoplay.h"

namespace bq::desktop {

struct AutoplayRun {
    int level = 1;  // 1-based
    long seed = 0;
    double expectedFrames = 0;  // a guess of its length, to hand out the long ones first
    BotModel model = BotModel::Expert;
    bool samples = false;  // print the counters at every move with the run's output
};

struct AutoplayRunOutcome {
    AutoplayResult result;
    int finalScore = 0;  // the level's score and the coins held once the run has ended
    int finalCoins = 0;
    std::string printed;  // what the run printed on standard output meanwhile
};

// Ends a bot's run on the host's side: a full-screen advert still up is closed, so no run starts
// under what the one before left, whichever process played that. Called once the bot is done.
void endAutoplayRun();

// A guess of how many frames the bot takes on `level` (1-based), from its limit of moves or time.
double expectedAutoplayFrames(int level);

// Plays `runs` over `jobs` worker processes (at most one per run), each saving into a directory
// of its own made under `workParent` and removed when it is done. `onOutcome(index, outcome)`
// is called in run order as soon as every earlier run is in. False (with `error`) when a worker
// could not be started or died; the runs reported until then stand.
bool runAutoplayJobs(const std::vector<AutoplayRun>& runs, int jobs, const std::string& workParent,
                     const std::function<void(size_t, const AutoplayRunOutcome&)>& onOutcome, std::string& error);

} // namespace bq::desktop
