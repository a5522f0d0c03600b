#pragma once
// A series of campaign runs (--campaign N --runs R --seed S): run k starts from a fresh save at
// the title with seed S + k and ends when N levels are won or the bot is stuck. Reports a line
// per level, then the trail of scenes and the save file's highest reached level per run.

#include <functional>
#include <memory>
#include <string>

#include "bot/Campaign.h"

class CampaignRuns {
public:
    using Print = std::function<void(const std::string& line)>;

    CampaignRuns(int levelsToWin, int runs, long seed, Print print);
    ~CampaignRuns();

    // Drives the current run for one frame (call before each frame); false when every run is over.
    bool frame();
    // 0 when every run won its levels and the save file reached past them, 1 otherwise.
    int exitCode() const { return failed_ ? 1 : 0; }
    int runsDone() const { return runsDone_; }

private:
    void startRun();
    void endRun();

    int levelsToWin_;
    int runs_;
    long seed_;
    Print print_;
    int runsDone_ = 0;
    bool failed_ = false;
    std::unique_ptr<CampaignBot> bot_;
};
