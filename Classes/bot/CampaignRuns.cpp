/*
 * Plays the campaign runs one after another and prints their results. frame() makes a bot when
 * there is none, lets it think once, and passes on to endRun() when the bot is finished. endRun()
 * prints, judges and drops the bot, so the next call starts another run or returns false.
 * runsDone_ counts the ended runs and is also the offset added to the seed.
 */
#include "bot/CampaignRuns.h"

#include <algorithm>
#include <cstdio>

#include "GameRecords.h"

namespace {
const char* const kBoosterNames[kBoosterCount] = {"bomb", "colour clear", "x1.5 score", "one colour fewer"};

std::string levelLine(int run, const CampaignLevel& l) {
    char line[200];
    std::snprintf(line, sizeof line, "run %d  level %3d  %-4s  score %6d  stars %d  coins %6d -> %6d", run, l.level,
                  l.won ? "won" : "lost", l.score, l.stars, l.coinsBefore, l.coinsAfter);
    std::string text = line;
    if (l.shopVisited) text += l.coinsBought > 0 ? "  shop +" + std::to_string(l.coinsBought) : "  shop: nothing bought";
    if (l.booster >= 0) text += std::string("  booster ") + kBoosterNames[l.booster];
    return text;
}
}

CampaignRuns::CampaignRuns(int levelsToWin, int runs, long seed, Print print)
    : levelsToWin_(levelsToWin), runs_(runs), seed_(seed), print_(std::move(print)) {}

CampaignRuns::~CampaignRuns() = default;

void CampaignRuns::startRun() {
    startFreshCampaign(seed_ + runsDone_);
    CampaignOptions options;
    options.levelsToWin = levelsToWin_;
    bot_ = std::make_unique<CampaignBot>(options);
    const int run = runsDone_ + 1;
    bot_->onLevelDone = [this, run](const CampaignLevel& level) { print_(levelLine(run, level)); };
}

void CampaignRuns::endRun() {
    const int run = runsDone_ + 1;
    std::string trail;
    for (const std::string& scene : bot_->getTrail()) trail += (trail.empty() ? "" : " > ") + scene;
    print_("run " + std::to_string(run) + "  scenes: " + trail);
    const int highest = savedHighestLevel();
    int attempts = static_cast<int>(bot_->getLevels().size());
    print_("run " + std::to_string(run) + "  " + std::to_string(bot_->getLevelsWon()) + " levels won in " +
           std::to_string(attempts) + " played, " + std::to_string(bot_->getFrames()) +
           " frames; the save file's highest reached level: " + std::to_string(highest));
    // A run that never got stuck still fails when the save file lags behind: after 5 wins it must
    // show level 6 or higher. The cap at kMaxLevels covers winning the last level, and an
    // unreadable file (0) fails too.
    if (bot_->isStuck()) {
        print_("run " + std::to_string(run) + "  stopped: " + bot_->getStuckReason());
        failed_ = true;
    } else if (bot_->getLevelsWon() < levelsToWin_ || highest < std::min(levelsToWin_ + 1, kMaxLevels)) {
        failed_ = true;
    }
    bot_.reset();
    ++runsDone_;
}

bool CampaignRuns::frame() {
    if (!bot_) {
        if (runsDone_ >= runs_) return false;
        startRun();
    }
    bot_->think();
    // The call that ends the last run still returns true; the next one finds no bot and returns
    // false.
    if (bot_->isFinished()) endRun();
    return true;
}
