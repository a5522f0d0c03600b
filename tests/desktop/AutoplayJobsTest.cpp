// [Desktop][Bot] the bot's runs spread over worker processes: results in run order, equal to
// playing the same runs one after another in one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AutoplayJobs.h"
#include "engine/AudioEngine.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

using bq::desktop::AutoplayRun;
using bq::desktop::AutoplayRunOutcome;

class AutoplayJobs : public GameplayFixture {};

TEST_F(AutoplayJobs, WorkersReportEveryRunInOrderAsOneProcessWouldPlayIt) {
    // Expected lengths out of order, so the first run handed out is not the first reported.
    // The last one is the casual player's, its counters at every move printed with its output.
    const std::vector<AutoplayRun> runs = {{2, 5, 100}, {1, 3, 900}, {1, 4, 10}, {1, 6, 50, BotModel::Casual, true}};
    auto withSound = [] {
        engine::AudioEngine::update();
        return true;
    };
    std::vector<AutoplayResult> alone;
    std::vector<int> aloneCoins;
    std::vector<std::string> aloneSamples;
    for (const AutoplayRun& run : runs) {
        AutoplayOptions options = autoplayOptionsFor(run.model, run.seed);
        options.sample = run.samples;
        std::vector<AutoplaySample> samples;
        alone.push_back(runAutoplayLevel(run.level, run.seed, options, withSound, &samples));
        aloneSamples.push_back(formatAutoplaySamples(run.level, run.seed, samples));
        aloneCoins.push_back(levels->getSaveData().currcoin);
    }

    std::vector<size_t> order;
    std::vector<AutoplayRunOutcome> outcomes;
    std::string error;
    ASSERT_TRUE(bq::desktop::runAutoplayJobs(runs, 2, files->getWritablePath(),
                                             [&](size_t index, const AutoplayRunOutcome& outcome) {
                                                 order.push_back(index);
                                                 outcomes.push_back(outcome);
                                             },
                                             error))
        << error;
    ASSERT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const AutoplayResult& a = alone[i];
        const AutoplayResult& w = outcomes[i].result;
        EXPECT_EQ(w.level, runs[i].level);
        EXPECT_EQ(w.won, a.won);
        EXPECT_EQ(w.score, a.score);
        EXPECT_EQ(w.stars, a.stars);
        EXPECT_EQ(w.movesLeft, a.movesLeft);
        EXPECT_EQ(w.timeLeft, a.timeLeft);
        EXPECT_EQ(w.continues, a.continues);
        EXPECT_EQ(w.frames, a.frames);
        EXPECT_EQ(outcomes[i].finalScore, a.score);
        EXPECT_EQ(outcomes[i].finalCoins, aloneCoins[i]);
        EXPECT_NE(outcomes[i].printed.find(aloneSamples[i]), std::string::npos);
        EXPECT_EQ(aloneSamples[i].empty(), !runs[i].samples);
    }
    for (const auto& entry : std::filesystem::directory_iterator(files->getWritablePath()))
        EXPECT_EQ(entry.path().filename().string().rfind("worker-", 0), std::string::npos) << "workers clean up after themselves";
}

} // namespace
} // namespace bq::test
