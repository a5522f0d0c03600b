// The desktop host: its command line, and a headless run that leaves a screenshot.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "DesktopHost.h"
#include "engine/Director.h"
#include "engine/Image.h"

using bq::desktop::HostOptions;

namespace {

// Checks how the host reads its command line, where its data goes by default, and what a headless
// run leaves behind. The parsing tests go through this helper, which puts a program name in front
// as a real argv has and passes on the parser's verdict together with its message. The others call
// the host directly and judge it by exit code, returned path or written picture.
bool parse(std::vector<std::string> args, HostOptions& options, std::string& error) {
    args.insert(args.begin(), "bramblequox");
    std::vector<const char*> argv;
    // The pointers borrow from args, so args must not grow after this loop: an insertion could
    // move the strings and leave argv dangling.
    for (const auto& a : args) argv.push_back(a.c_str());
    return bq::desktop::parseHostOptions(int(argv.size()), argv.data(), options, error);
}

} // namespace

TEST(HostOptions, TakesEveryOptionInBothSpellings) {  // [Desktop][Host]
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--demo", "--frames", "120", "--screenshot=/tmp/a.png", "--data-dir", "/tmp/d",
                       "--resources", BQ_FIXTURES_DIR, "--seed=-7", "--level", "12", "--store", "decline", "--size", "600x800"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.demo);
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.screenshot, "/tmp/a.png");
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.resourcesDir, BQ_FIXTURES_DIR);
    EXPECT_EQ(options.seed, -7);
    EXPECT_EQ(options.level, 12);
    EXPECT_EQ(options.storeMode, "decline");
    EXPECT_EQ(options.windowWidth, 600);
    EXPECT_EQ(options.windowHeight, 800);
    EXPECT_FALSE(options.help);

    HostOptions bot;
    ASSERT_TRUE(parse({"--autoplay", "1-5,9", "--runs=3", "--bot", "casual", "--samples", "--record", "/tmp/run.rec"}, bot, error)) << error;
    EXPECT_EQ(bot.autoplay, "1-5,9");
    EXPECT_EQ(bot.runs, 3);
    EXPECT_EQ(bot.bot, "casual");
    EXPECT_TRUE(bot.samples);
    ASSERT_TRUE(parse({"--autoplay", "1-5,9", "--runs=3", "--jobs", "4", "--record", "/tmp/run.rec"}, bot, error)) << error;
    EXPECT_EQ(bot.autoplay, "1-5,9");
    EXPECT_EQ(bot.runs, 3);
    EXPECT_EQ(bot.jobs, 4);
    EXPECT_EQ(bot.record, "/tmp/run.rec");
    HostOptions campaign;
    ASSERT_TRUE(parse({"--campaign", "100", "--runs", "2", "--seed", "5"}, campaign, error)) << error;
    EXPECT_EQ(campaign.campaign, 100);
    EXPECT_EQ(campaign.runs, 2);
    EXPECT_EQ(campaign.seed, 5);
    HostOptions replay;
    ASSERT_TRUE(parse({"--replay", "/tmp/run.rec"}, replay, error)) << error;
    EXPECT_EQ(replay.replay, "/tmp/run.rec");

    HostOptions defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    // Minus one can only mean that no --frames was given, because the parser refuses it on the
    // command line ("at least 0").
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_EQ(defaults.seed, 0);
    // Zero works the same way here: --level 0 is refused, so it marks a run without the option.
    EXPECT_EQ(defaults.level, 0);
    EXPECT_EQ(defaults.bot, "expert");
    EXPECT_FALSE(defaults.samples);
    EXPECT_EQ(defaults.jobs, 0) << "one bot process per core";
}

TEST(HostOptions, RefusesBadCommandLinesWithAMessage) {  // [Desktop][Host]
    // mentions is a fragment the message must contain, so the wording may change as long as the
    // culprit or the rule is still named.
    struct Case { std::vector<std::string> args; const char* mentions; };
    // A flag with nothing after it and one with nothing after "=" must both ask for a value. The
    // campaign cases 0 and 101 sit just outside the accepted range, whose top, 100, is parsed
    // successfully above.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-1"}, "at least 0"},
        {{"--level", "0"}, "at least 1"},
        {{"--seed", "1.5"}, "1.5"},
        {{"--screenshot="}, "needs a value"},
        {{"--resources", "/no/such/dir"}, "/no/such/dir"},
        {{"--store", "maybe"}, "maybe"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--headless", "extra"}, "extra"},
        {{"--runs", "0"}, "--runs"},
        {{"--bot", "novice"}, "novice"},
        {{"--jobs", "0"}, "--jobs"},
        {{"--replay", "a.rec", "--autoplay", "1"}, "cannot be combined"},
        {{"--replay", "a.rec", "--record", "b.rec"}, "cannot be combined"},
        {{"--campaign", "0"}, "--campaign"},
        {{"--campaign", "101"}, "--campaign"},
        {{"--campaign", "3", "--autoplay", "1"}, "cannot be combined"},
        {{"--campaign", "3", "--level", "2"}, "cannot be combined"},
        {{"--campaign", "3", "--replay", "a.rec"}, "cannot be combined"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args[0] << ": " << error;
    }
}

TEST(HostOptions, RunHostExitsWithTwoOnABadOption) {  // [Desktop][Host]
    const char* argv[] = {"bramblequox", "--frames", "many"};
    EXPECT_EQ(bq::desktop::runHost(3, const_cast<char**>(argv)), 2);
}

TEST(HostOptions, DataDirectoryFollowsXdg) {  // [Desktop][Host]
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned. From
    // here on saved only tells whether the variable was set.
    std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(bq::desktop::defaultDataDir(), "/tmp/xdg-test/bramblequox");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(bq::desktop::defaultDataDir(), std::string(home) + "/.local/share/bramblequox");
    }
    // A variable that was unset at the start needs nothing more, since unsetenv has already left
    // it that way.
    if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

TEST(DesktopHost, HeadlessRunWritesAScreenshotOfTheScene) {  // [Desktop][Host]
    const std::string png = ::testing::TempDir() + "host_demo.png";
    const std::string data = ::testing::TempDir() + "host_data";
    // Removes a picture from an earlier run, so the one loaded below must come from this one.
    std::remove(png.c_str());
    std::vector<std::string> args = {"bramblequox", "--headless", "--frames", "3", "--screenshot", png, "--data-dir", data};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    bq::desktop::HostApplication demo;
    int started = 0;
    // Runs inside runHost, so capturing started by reference is fine; the count shows that the
    // host calls start exactly once.
    demo.start = [&](const bq::desktop::HostOptions& options) {
        ++started;
        EXPECT_EQ(options.frames, 3);
        bq::desktop::runDemoScene();
    };
    ASSERT_EQ(bq::desktop::runHost(int(argv.size()), argv.data(), demo), 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr) << "the host cleans up after itself";

    engine::Image* shot = engine::Image::createWithFile(png);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getWidth(), 768);
    EXPECT_EQ(shot->getHeight(), 1024);
    // A drawn scene, not an empty frame: many different colours.
    std::set<uint32_t> colours;
    // Every 16th pixel each way gives 768/16 = 48 by 1024/16 = 64, or 3072 samples. A frame of one
    // flat colour would leave a single entry in the set.
    for (int y = 0; y < 1024; y += 16) {
        for (int x = 0; x < 768; x += 16) colours.insert(shot->getPixelRGBA(x, y));
    }
    EXPECT_GT(colours.size(), 20u);
    // The pool may hold the last reference to the picture, so shot must not be used after this.
    engine::AutoreleasePool::getInstance().clear();
    std::remove(png.c_str());
}
