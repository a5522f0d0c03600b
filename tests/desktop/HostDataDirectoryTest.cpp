// [Desktop][Host] the data directory of a run: checked at start, one instance per directory,
// throwaway directories for driven runs (removed also when a signal ends the run, and when a
// dead run left one), and what the save reports reaching the exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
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

class HostDataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bq-host-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        engine::FileUtils::injectFaultForTests(engine::FileUtils::Fault::WRITE, "", 0);
        LevelManager::resetForTests();
        GameManager::resetForTests();
        engine::AutoreleasePool::getInstance().clear();
        engine::FileUtils::getInstance()->setWritablePath("");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Runs the host over `application` with `args` after the program name; stderr is kept.
    int run(std::vector<std::string> args, const bq::desktop::HostApplication& application) {
        args.insert(args.begin(), "bramblequox");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        int code = bq::desktop::runHost(static_cast<int>(argv.size()), argv.data(), application);
        errors = ::testing::internal::GetCapturedStderr();
        return code;
    }

    static bq::desktop::HostApplication nothing() {
        bq::desktop::HostApplication application;
        application.start = [](const bq::desktop::HostOptions&) {};
        return application;
    }

    std::vector<std::string> gameArgs(const std::string& data) const {
        return {"--headless", "--frames", "3", "--level", "1", "--data-dir", data, "--resources", BQ_RESOURCES_DIR};
    }

    std::string root;
    std::string errors;
};

TEST_F(HostDataDirectoryTest, DirectoryThatCannotBeUsedStopsTheStart) {
    std::ofstream(root + "/a-file") << "x";
    fs::create_symlink(root + "/loop", root + "/loop");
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
        engine::DirectoryLock first;  // a running instance
        ASSERT_EQ(first.acquire(data), engine::DirectoryLock::Result::LOCKED);
        EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", data}, nothing()), 2);
        EXPECT_NE(errors.find("already running"), std::string::npos) << errors;
        EXPECT_TRUE(engine::DirectoryLock::isHeldAnywhere(data));
    }
    EXPECT_FALSE(engine::DirectoryLock::isHeldAnywhere(data));
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", data}, nothing()), 0) << errors;
    EXPECT_FALSE(engine::DirectoryLock::isHeldAnywhere(data)) << "released when the run ends";
}

TEST_F(HostDataDirectoryTest, FailedSaveEndsAHeadlessRunNonZeroWithTheMessage) {
    std::string data = root + "/data";
    engine::FileUtils::injectFaultForTests(engine::FileUtils::Fault::WRITE, "/userdata.dat", ENOSPC);
    EXPECT_EQ(run(gameArgs(data), bq::desktop::makeGameApplication()), 1);
    EXPECT_NE(errors.find("progress could not be saved: No space left on device"), std::string::npos) << errors;
}

TEST_F(HostDataDirectoryTest, UnreadableSaveIsPlayedFromMemoryAndLeftAlone) {
    std::string data = root + "/data";
    fs::create_directories(data + "/userdata.dat/inside");
    EXPECT_EQ(run(gameArgs(data), bq::desktop::makeGameApplication()), 0) << errors;
    EXPECT_NE(errors.find("cannot be read"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(data + "/userdata.dat/inside"));
}

TEST_F(HostDataDirectoryTest, DrivenRunsWriteOnlyIntoTheirThrowawayDirectory) {
    std::string data = root + "/mine";
    std::string temporary = root + "/tmp";
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    bq::desktop::HostApplication application = nothing();
    std::string seen;
    application.usesThrowawayData = [](const bq::desktop::HostOptions&) { return true; };
    application.start = [&seen](const bq::desktop::HostOptions& options) {
        seen = options.dataDir;
        std::ofstream(options.dataDir + "/analytics.jsonl") << "{}\n";
        // Ended from outside half-way: the run still finishes and cleans up.
        std::raise(SIGTERM);
    };
    int code = run({"--headless", "--frames", "100", "--data-dir", data}, application);
    unsetenv("TMPDIR");
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(seen.rfind(temporary + "/bramblequox-run-", 0), 0u) << seen;
    EXPECT_FALSE(fs::exists(seen)) << "removed after the run";
    EXPECT_FALSE(fs::exists(data + "/analytics.jsonl"));
}

TEST_F(HostDataDirectoryTest, StaleThrowawayDirectoriesAreRemovedAtTheNextStart) {
    auto make = [&](const std::string& name, bool lockFile, std::chrono::seconds age) {
        std::string dir = root + "/" + name;
        fs::create_directories(dir);
        std::ofstream(dir + "/userdata.dat") << "x";
        if (lockFile) std::ofstream(dir + "/.lock");
        fs::last_write_time(dir, fs::file_time_type::clock::now() - age);
        return dir;
    };
    std::string dead = make("bramblequox-run-dead01", true, std::chrono::seconds(60));
    std::string starting = make("bramblequox-run-young1", true, std::chrono::seconds(0));
    std::string oldNoLock = make("bramblequox-run-nolock", false, std::chrono::hours(1));
    std::string youngNoLock = make("bramblequox-run-fresh1", false, std::chrono::minutes(1));
    std::string other = make("someone-else", true, std::chrono::hours(1));
    std::string alive = make("bramblequox-run-alive1", true, std::chrono::seconds(60));
    engine::DirectoryLock live;
    ASSERT_EQ(live.acquire(alive), engine::DirectoryLock::Result::LOCKED);
    fs::last_write_time(alive, fs::file_time_type::clock::now() - std::chrono::seconds(60));

    EXPECT_EQ(RunDataDirectory::removeStaleThrowaways(root), 2);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(oldNoLock));
    for (const std::string& kept : {starting, youngNoLock, other, alive}) EXPECT_TRUE(fs::exists(kept)) << kept;
}

} // namespace
} // namespace bq::test
