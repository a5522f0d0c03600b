// The desktop host's command line: good options are taken, bad ones are refused with a message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopHost.h"

using bq::desktop::HostOptions;

namespace {

// Feeds command lines to the desktop host's parser and checks the resulting options, the error
// text and the exit code. The helper here puts a program name in front of the arguments, as a real
// argv has, and passes on the parser's verdict. One test bypasses it to call runHost directly, and
// the last one checks how the data directory follows the environment.
bool parse(std::vector<std::string> args, HostOptions& options, std::string& error) {
    args.insert(args.begin(), "bramblequox");
    std::vector<const char*> argv;
    // These pointers borrow from args, so the insertion above has to come first; inserting later
    // could move the strings.
    for (const auto& a : args) argv.push_back(a.c_str());
    return bq::desktop::parseHostOptions(int(argv.size()), argv.data(), options, error);
}

} // namespace

TEST(HostOptions, TakesEveryOptionInBothSpellings) {  // [Desktop][Host]
    HostOptions options;
    std::string error;
    // Mixes "--name value" with "--name=value". The resources path is a real directory because a
    // missing one is refused.
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--screenshot=/tmp/a.png", "--data-dir", "/tmp/d",
                       "--resources", BQ_FIXTURES_DIR, "--seed=-7", "--level", "12", "--store", "decline", "--size", "600x800"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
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

    HostOptions defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    // -1 is below the lowest value --frames accepts, so it can stand for no limit given. Level 0
    // is likewise outside its option's range.
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_EQ(defaults.seed, 0);
    EXPECT_EQ(defaults.level, 0);
}

TEST(HostOptions, RefusesBadCommandLinesWithAMessage) {  // [Desktop][Host]
    struct Case { std::vector<std::string> args; const char* mentions; };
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
    };
    for (const auto& c : cases) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.args[0];
        // Only a fragment of the message is matched, usually the offending argument, so the
        // wording around it can change freely.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args[0] << ": " << error;
    }
}

TEST(HostOptions, RunHostExitsWithTwoOnABadOption) {  // [Desktop][Host]
    const char* argv[] = {"bramblequox", "--frames", "many"};
    EXPECT_EQ(bq::desktop::runHost(3, const_cast<char**>(argv)), 2);
}

TEST(HostOptions, DataDirectoryFollowsXdg) {  // [Desktop][Host]
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied now, because changing the variable may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(bq::desktop::defaultDataDir(), "/tmp/xdg-test/bramblequox");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(bq::desktop::defaultDataDir(), std::string(home) + "/.local/share/bramblequox");
    }
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}
