// [Desktop][Host] the data directory of a run: checked at start, one instance per directory,
// throwaway directories for driven runs (removed also when a signal ends the run, and when a
// dead run left one), and what the save reports reaching the exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>
#include <sys/stat.h>

#include "DesktopHost.h"
#include "GameApplication.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "RunDataDirectory.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"

namespace bq::test {
namespace {

namespace fs = std::filesystem;
using bq::desktop::RunDataDirectory;

// Runs the whole host in-process, with an empty application or the real game, and judges it by
// exit code, captured messages and what is on disk afterwards. Exit code 2 stands for a start that
// was refused, 1 for a run whose progress could not be saved, and 128 plus the signal number for a
// run ended from outside. Each test works below its own root directory, which is deleted at the
// end. The level and game managers are process-wide and survive a run, so they are reset in
// TearDown, and between runs where one run's levels or progress would colour the next.
class HostDataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/bq-host-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // Disarms the write fault first. It is static state, so a test that stopped early would
        // otherwise pass it on to the clean-up and the tests after it.
        engine::FileUtils::injectFaultForTests(engine::FileUtils::Fault::WRITE, "", 0);
        LevelManager::resetForTests();
        GameManager::resetForTests();
        engine::AutoreleasePool::getInstance().clear();
        engine::FileUtils::getInstance()->setWritablePath("");
        // With an error code remove_all reports instead of throwing, so a failed clean-up does not
        // turn into a failed test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Runs the host over `application` with `args` after the program name; stderr is kept.
    int run(std::vector<std::string> args, const bq::desktop::HostApplication& application) {
        // Inserted before the pointers are taken, since growing the vector afterwards would leave
        // them dangling.
        args.insert(args.begin(), "bramblequox");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        // There must be no early return between starting the capture and fetching it, or the next
        // capture would fail. errors holds the output of the latest run only.
        int code = bq::desktop::runHost(static_cast<int>(argv.size()), argv.data(), application);
        errors = ::testing::internal::GetCapturedStderr();
        return code;
    }

    // An application whose start does nothing, so these runs exercise the host's own checks
    // without loading a game.
    static bq::desktop::HostApplication nothing() {
        bq::desktop::HostApplication application;
        application.start = [](const bq::desktop::HostOptions&) {};
        return application;
    }

    // The shortest real game run: three frames of level 1 on the real assets, with only the data
    // directory left to the test.
    std::vector<std::string> gameArgs(const std::string& data) const {
        return {"--headless", "--frames", "3", "--level", "1", "--data-dir", data, "--resources", BQ_RESOURCES_DIR};
    }

    std::string root;
    std::string errors;
};

TEST_F(HostDataDirectoryTest, DirectoryThatCannotBeUsedStopsTheStart) {
    std::ofstream(root + "/a-file") << "x";
    // A link that points to itself, so resolving any path through it fails.
    fs::create_symlink(root + "/loop", root + "/loop");
    // The cases are a plain file where the directory should be, a file as its parent, a looping
    // link as its parent, and a name of 5000 characters, far beyond the 255 that common file
    // systems allow.
    struct Case { std::string dir; const char* says; };
    const Case cases[] = {
        {root + "/a-file", "cannot be created"},
        {root + "/a-file/below", "cannot be created"},
        {root + "/loop/data", "cannot be created"},
        {root + "/" + std::string(5000, 'n'), "cannot be created"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", c.dir}, nothing()), 2) << c.dir.substr(0, 80);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    }
}

TEST_F(HostDataDirectoryTest, SecondInstanceOnTheSameDirectoryIsRefused) {
    std::string data = root + "/data";
    fs::create_directory(data);
    {
        // Held by this scope: the lock is let go at the closing brace, and the checks after it
        // rely on that.
        engine::DirectoryLock first;  // a running instance
        ASSERT_EQ(first.acquire(data), engine::DirectoryLock::Result::LOCKED);
        EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", data}, nothing()), 2);
        EXPECT_NE(errors.find("already running"), std::string::npos) << errors;
        // The refused run must not have released the first instance's lock on its way out.
        EXPECT_TRUE(engine::DirectoryLock::isHeldAnywhere(data));
    }
    EXPECT_FALSE(engine::DirectoryLock::isHeldAnywhere(data));
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", data}, nothing()), 0) << errors;
    EXPECT_FALSE(engine::DirectoryLock::isHeldAnywhere(data)) << "released when the run ends";
}

TEST_F(HostDataDirectoryTest, FailedSaveEndsAHeadlessRunNonZeroWithTheMessage) {
    // A full disk, and a data directory that went read-only after the start (root, as the tests
    // may run, writes into a read-only directory anyway: the fault is injected).
    struct Case { int error; const char* says; };
    // One error number serves both ends: it is injected as the write's failure, and the expected
    // text is the system's message for it.
    for (Case c : {Case{ENOSPC, "progress could not be saved: No space left on device"},
                   Case{EROFS, "progress could not be saved: Read-only file system"}}) {
        // A directory for each error, so the second run does not start from what the first one
        // left.
        std::string data = root + "/data-" + std::to_string(c.error);
        engine::FileUtils::injectFaultForTests(engine::FileUtils::Fault::WRITE, "/userdata.dat", c.error);
        // The run itself gets through its frames, hence 1 and not the 2 of a refused start.
        EXPECT_EQ(run(gameArgs(data), bq::desktop::makeGameApplication()), 1) << c.says;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        engine::FileUtils::injectFaultForTests(engine::FileUtils::Fault::WRITE, "", 0);
        LevelManager::resetForTests();
    }
}

TEST_F(HostDataDirectoryTest, UnreadableSaveIsPlayedFromMemoryAndLeftAlone) {
    std::string data = root + "/data";
    // A directory under the save's name cannot be read as a file, not even by root. The one nested
    // inside shows later that nothing was deleted or replaced.
    fs::create_directories(data + "/userdata.dat/inside");
    EXPECT_EQ(run(gameArgs(data), bq::desktop::makeGameApplication()), 0) << errors;
    EXPECT_NE(errors.find("cannot be read"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(data + "/userdata.dat/inside"));
}

TEST_F(HostDataDirectoryTest, DrivenRunsWriteOnlyIntoTheirThrowawayDirectory) {
    std::string data = root + "/mine";
    std::string temporary = root + "/tmp";
    fs::create_directories(temporary);
    // The host makes its throwaway directories below TMPDIR, so this brings them into root, where
    // they can be checked. The variable holds for the whole process and is dropped right after the
    // run.
    setenv("TMPDIR", temporary.c_str(), 1);
    bq::desktop::HostApplication application = nothing();
    std::string seen;
    // Saying yes here makes the host swap in a throwaway directory, so start sees a different
    // dataDir from the one on the command line.
    application.usesThrowawayData = [](const bq::desktop::HostOptions&) { return true; };
    application.start = [&seen](const bq::desktop::HostOptions& options) {
        seen = options.dataDir;
        std::ofstream(options.dataDir + "/analytics.jsonl") << "{}\n";
        // Ended from outside half-way: the run still finishes and cleans up.
        std::raise(SIGTERM);
    };
    int code = run({"--headless", "--frames", "100", "--data-dir", data}, application);
    unsetenv("TMPDIR");
    // The shell's convention for a run ended by a signal: SIGTERM is 15, so the code is 143.
    EXPECT_EQ(code, 128 + SIGTERM);
    // rfind with position 0 can only match at the very start, so this is a "begins with" test.
    EXPECT_EQ(seen.rfind(temporary + "/bramblequox-run-", 0), 0u) << seen;
    EXPECT_FALSE(fs::exists(seen)) << "removed after the run";
    EXPECT_FALSE(fs::exists(data + "/analytics.jsonl"));
}

// The game's asset pack as links to the real one, but for the files named in `changed`: an empty
// text removes the file, another replaces it.
std::string packWith(const std::string& root, const std::map<std::string, std::string>& changed) {
    const std::string pack = root + "/pack";
    for (const auto& entry : fs::recursive_directory_iterator(BQ_RESOURCES_DIR)) {
        // Directories are skipped, because the parents of each file are created below anyway.
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), BQ_RESOURCES_DIR).string();
        fs::create_directories(fs::path(pack + "/" + relative).parent_path());
        // Decided before anything is created: a replaced file is written to a path that has no
        // link yet. Writing through a link would overwrite the real asset.
        auto it = changed.find(relative);
        if (it == changed.end()) fs::create_symlink(entry.path(), pack + "/" + relative);
        else if (!it->second.empty()) std::ofstream(pack + "/" + relative) << it->second;
    }
    return pack;
}

TEST_F(HostDataDirectoryTest, AnAssetPackTheGameCannotRunOnIsRefusedWithTheList) {
    // Each entry breaks the pack in its own way: a missing table, JSON cut off in the middle, a
    // sheet without its picture, text in place of a font, and a plist without content. The missing
    // sound is not among the expected lines, as a game can run without it.
    const std::string pack = packWith(root, {{"hd/maps.plist", ""},
                                             {"anims/PandaAnim.ExportJson", "{\"armature_data\": [{"},
                                             {"hd/main_ui_0.png", ""},
                                             {"hd/font_white.fnt", "not a font"},
                                             {"hd/map.xml", "<plist><dict></dict></plist>"},
                                             {"sounds/blast.mp3", ""}});
    const std::string data = root + "/data";
    EXPECT_EQ(run({"--headless", "--frames", "3", "--data-dir", data, "--resources", pack}, bq::desktop::makeGameApplication()), 2);
    // Apart from the first, each fragment starts with the line break and indent of a list entry,
    // so it has to open a line of its own. A missing picture is reported under the sheet that
    // needs it.
    for (const char* line : {"the asset pack in " , "\n  maps.plist: missing", "\n  PandaAnim.ExportJson: does not parse",
                             "\n  main_ui_0.plist: its picture main_ui_0.png is missing",
                             "\n  font_white.fnt: is not a bitmap font", "\n  map.xml: does not parse"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << " in " << errors;
    EXPECT_EQ(errors.find("regist_ui"), std::string::npos) << "only what is wrong is listed: " << errors;
    // The pack is checked before the data directory is made, so a refused start leaves no trace
    // there.
    EXPECT_FALSE(fs::exists(data)) << "nothing is opened or written";
}

TEST_F(HostDataDirectoryTest, AMissingOptionalAssetIsReportedOnceAndTheGamePlays) {
    const std::string pack = packWith(root, {{"sounds/blast.mp3", ""}, {"hd/map_3.jpg", ""}});
    const std::string data = root + "/data";
    EXPECT_EQ(run({"--headless", "--frames", "30", "--level", "1", "--data-dir", data, "--resources", pack},
                  bq::desktop::makeGameApplication()), 0) << errors;
    for (const char* name : {"sounds/blast.mp3", "map_3.jpg"}) {
        size_t first = errors.find(name);
        EXPECT_NE(first, std::string::npos) << name << " in " << errors;
        // Searches again from just behind the first hit. If there was none, npos + 1 wraps to 0
        // and the search covers the whole text, so only the check above fails.
        EXPECT_EQ(errors.find(name, first + 1), std::string::npos) << name << " twice in " << errors;
    }
}

// --resources relative to the directory the game is started in finds every asset once.
TEST_F(HostDataDirectoryTest, ARelativeResourcesPathFindsTheWholePack) {
    char previous[4096];
    // Must succeed before the chdir below, since this is the only way back.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    const fs::path resources = fs::path(BQ_RESOURCES_DIR).lexically_normal();
    // Moves next to the pack so that its bare folder name is a valid relative path.
    ASSERT_EQ(::chdir(resources.parent_path().c_str()), 0);
    int code = run({"--headless", "--frames", "30", "--level", "2", "--data-dir", root + "/data", "--resources",
                    resources.filename().string()},
                   bq::desktop::makeGameApplication());
    // The working directory belongs to the whole process, so it is put back before the checks.
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(errors.find("[engine]"), std::string::npos) << "nothing missing: " << errors;
    EXPECT_EQ(LevelManager::getInstance()->getLevelCount(), 100);
}

// What the host is given from outside is checked before anything starts: every case ends with
// a message and exit code 2, and the data directory is never made.
TEST_F(HostDataDirectoryTest, InputsTheGameCannotTakeEndTheStartWithTwo) {
    std::string maps;
    {
        std::ifstream in(std::string(BQ_RESOURCES_DIR) + "/hd/maps.plist");
        maps.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Level 2 drops 100,000 pets.
        size_t level = maps.find("<key>map2</key>");
        // Searching from the map2 key finds that level's own totalpet instead of the first one in
        // the file.
        size_t pets = maps.find("<key>totalpet</key>", level);
        // 19 is the length of "<key>totalpet</key>" (5 + 8 + 6). From there the next '<' opens the
        // value's tag and the '>' after it closes that tag, so value is the offset of the first
        // digit.
        size_t value = maps.find('>', maps.find('<', pets + 19)) + 1;
        // Replaces everything up to the next '<', however many digits the number has; the
        // surrounding tags stay as they are.
        maps.replace(value, maps.find('<', value) - value, "100000");
    }
    const std::string pack = packWith(root, {{"hd/maps.plist", maps}});
    const std::string endless = root + "/endless.rec";
    // The end is 2^64 - 1, the largest value 64 bits hold: it reads as a number but is no length a
    // replay can have.
    std::ofstream(endless) << "bramblequox-replay 1\nseed 0\nlevel 1\nend 18446744073709551615\n";
    // Well formed in itself; it is refused only together with the altered pack, whose level 2
    // cannot be played.
    std::ofstream(root + "/level2.rec") << "bramblequox-replay 1\nseed 0\nlevel 2\nend 60\n";
    fs::create_symlink(root + "/loop", root + "/loop");
    const std::string data = root + "/data";
    struct Case { std::vector<std::string> args; const char* says; };
    // 4294967297 is 2^32 + 1 and would turn into level 1 if cut to 32 bits, so the range has to be
    // checked on the wide value. The twenty-digit numbers do not fit 64 bits at all. /dev/zero
    // never ends, so the size limit has to stop the reading itself.
    const Case cases[] = {
        {{"--autoplay", "4294967297"}, "--autoplay wants levels from 1 to 100"},
        {{"--autoplay", "1-4294967298"}, "--autoplay wants levels"},
        {{"--level", "4294967297"}, "--level is out of range"},
        {{"--frames", "99999999999999999999"}, "--frames wants a whole number"},
        {{"--seed", "-99999999999999999999"}, "--seed wants a whole number"},
        {{"--level", "101"}, "level 101 is not in the level table"},
        {{"--level", "2", "--resources", pack}, "level 2 cannot be played: it drops 100000 pets (1 to 100)"},
        {{"--autoplay", "1-3", "--resources", pack}, "level 2 cannot be played"},
        {{"--replay", root + "/level2.rec", "--resources", pack}, "level 2 cannot be played"},
        {{"--replay", "/dev/zero"}, "larger than 32 MB"},
        {{"--replay", endless}, "bad end"},
        {{"--replay", root + "/loop"}, "cannot read"},
        {{"--resources", root + "/loop/Resources"}, "cannot be used: Too many levels of symbolic links"},
        {{"--resources", root + "/" + std::string(300, 'r') + "/" + std::string(5000, 'r')}, "cannot be used: File name too long"},
        {{"--account-url", "https://localhost/api/1/", "--account-ca", root + "/loop"}, "cannot be used: Too many levels"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "30", "--data-dir", data, "--resources", BQ_RESOURCES_DIR};
        // The case's own options come last, so a second --resources or --frames has to win over
        // the default before it.
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args, bq::desktop::makeGameApplication()), 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.args[1].substr(0, 80) << ": " << errors.substr(0, 400);
        // Forgets the level table, so one read from the altered pack does not reach the next case.
        LevelManager::resetForTests();
    }
    EXPECT_FALSE(fs::exists(data));
}

// A bot writes everything (its save and the analytics of its levels) into its throwaway
// directory, which is gone after the run; the person's own directory is never made.
TEST_F(HostDataDirectoryTest, ABotWritesItsSaveAndAnalyticsOnlyIntoItsThrowawayDirectory) {
    const std::string data = root + "/mine";
    const std::string temporary = root + "/tmp";
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    bq::desktop::HostApplication bot = bq::desktop::makeGameApplication();
    std::string throwaway;
    std::set<std::string> written;
    // Copied before bot.finish is replaced; the wrapper calls this copy, as calling bot.finish
    // would only call the wrapper again.
    auto finish = bot.finish;
    bot.finish = [&] {
        // finish runs while the throwaway directory still exists, so its name and contents are
        // noted here. After runHost returns there is nothing left to list.
        throwaway = bq::desktop::currentHostOptions().dataDir;
        for (const auto& entry : fs::directory_iterator(throwaway)) written.insert(entry.path().filename().string());
        return finish();
    };
    int code = run({"--headless", "--autoplay", "1", "--frames", "240", "--data-dir", data}, bot);
    unsetenv("TMPDIR");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(throwaway.rfind(temporary + "/bramblequox-run-", 0), 0u) << throwaway;
    EXPECT_TRUE(written.count("userdata.dat"));
    EXPECT_TRUE(written.count("analytics.jsonl"));
    EXPECT_FALSE(fs::exists(throwaway));
    EXPECT_FALSE(fs::exists(data));
    // Checks the whole temporary directory, so leftovers under any other name would show as well.
    EXPECT_TRUE(fs::is_empty(temporary));
}

// --level N in the person's own directory opens the levels up to N in their save, and says so.
TEST_F(HostDataDirectoryTest, LevelInTheOwnDirectorySaysItOpensTheLevelsUpToIt) {
    const std::string data = root + "/data";
    // Both calls use the same data directory, so the second start meets the save of the first.
    // Standard output is captured here, while run() captures standard error on its own.
    auto start = [&](const char* level) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run({"--headless", "--frames", "3", "--level", level, "--data-dir", data, "--resources", BQ_RESOURCES_DIR},
                      bq::desktop::makeGameApplication()), 0) << errors;
        return ::testing::internal::GetCapturedStdout();
    };
    std::string said = start("5");
    EXPECT_NE(said.find("--level 5 opens levels 2 to 5 in the save in " + data), std::string::npos) << said;
    // playableid counts from zero: level 5 open is 5 - 1 = 4.
    EXPECT_EQ(LevelManager::getInstance()->getSaveData().playableid, 4);
    // Drops the progress held in memory, so the next start has to get it from the save file.
    LevelManager::resetForTests();
    said = start("3");
    EXPECT_EQ(said.find("opens levels"), std::string::npos) << "level 3 was already open: " << said;
    EXPECT_EQ(LevelManager::getInstance()->getSaveData().playableid, 4) << "nothing taken back";
}

TEST_F(HostDataDirectoryTest, StaleThrowawayDirectoriesAreRemovedAtTheNextStart) {
    auto make = [&](const std::string& name, bool lockFile, std::chrono::seconds age) {
        std::string dir = root + "/" + name;
        fs::create_directories(dir);
        std::ofstream(dir + "/userdata.dat") << "x";
        if (lockFile) std::ofstream(dir + "/.lock");
        // Set last, because creating files inside a directory renews its modification time and
        // would undo the age.
        fs::last_write_time(dir, fs::file_time_type::clock::now() - age);
        return dir;
    };
    // Removal depends on name, lock and age. An unheld lock file counts as dead after a minute,
    // but a brand new one may belong to a run about to lock it. Without a lock file an hour is old
    // enough and a minute is not. A foreign name is kept at any age.
    std::string dead = make("bramblequox-run-dead01", true, std::chrono::seconds(60));
    std::string starting = make("bramblequox-run-young1", true, std::chrono::seconds(0));
    std::string oldNoLock = make("bramblequox-run-nolock", false, std::chrono::hours(1));
    std::string youngNoLock = make("bramblequox-run-fresh1", false, std::chrono::minutes(1));
    std::string other = make("someone-else", true, std::chrono::hours(1));
    std::string alive = make("bramblequox-run-alive1", true, std::chrono::seconds(60));
    engine::DirectoryLock live;
    ASSERT_EQ(live.acquire(alive), engine::DirectoryLock::Result::LOCKED);
    // Taking the lock may have touched the directory, so it is aged again. It must survive because
    // its lock is held and not because it looks young.
    fs::last_write_time(alive, fs::file_time_type::clock::now() - std::chrono::seconds(60));

    // Two go: dead and oldNoLock. The other four must still be there.
    EXPECT_EQ(RunDataDirectory::removeStaleThrowaways(root), 2);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(oldNoLock));
    for (const std::string& kept : {starting, youngNoLock, other, alive}) EXPECT_TRUE(fs::exists(kept)) << kept;
}

} // namespace
} // namespace bq::test
