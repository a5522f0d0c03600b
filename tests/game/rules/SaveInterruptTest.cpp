// The two halves of kill_during_save.sh, which runs them by name (they are disabled in the
// suite). The data directory comes from $BQ_SAVE_DIR.
//
//   SaveInterrupt.DISABLED_SaveLoop    loads the progress there and saves for ever, one coin more
//                                      each time; writes "ready" after the first save
//   SaveInterrupt.DISABLED_CheckImage  the save file must be one whole image: 820 bytes, exactly
//                                      the fresh game with some coin count of 1000 or more; the
//                                      backup, once there, too, one coin behind or level with it
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "LevelManager.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

std::string saveDirectory() {
    const char* dir = std::getenv("BQ_SAVE_DIR");
    return dir ? dir : "";
}

TEST(SaveInterrupt, DISABLED_SaveLoop) {
    std::string dir = saveDirectory();
    ASSERT_FALSE(dir.empty()) << "BQ_SAVE_DIR is not set";
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::FileUtils::getInstance()->setResourceRoot(std::string(BQ_FIXTURES_DIR) + "/levels");
    // As the host: the data directory is this process's, so it clears what a killed one left.
    engine::DirectoryLock lock;
    ASSERT_EQ(lock.acquire(dir), engine::DirectoryLock::Result::LOCKED);
    LevelManager* levels = LevelManager::getInstance();
    levels->loadMaps();
    levels->loadDataUser();
    levels->addCoin(1);
    std::ofstream(dir + "/ready") << "ready\n";
    for (;;) levels->addCoin(1);
}

// The coins of a whole fresh-game image with some coins; -1 (and a failure) for anything else.
int32_t coinsOfWholeImage(const std::vector<uint8_t>& file, const char* what) {
    EXPECT_EQ(file.size(), 820u) << what;
    if (file.size() != 820u) return -1;
    int32_t coins = intAt(file, 4);
    EXPECT_GE(coins, 1000) << what;
    std::vector<uint8_t> expected(820, 0);
    expected[0] = 1;
    putIntAt(expected, 4, coins);
    EXPECT_EQ(file, expected) << what;
    return file == expected ? coins : -1;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveInterrupt, DISABLED_CheckImage) {
    std::string dir = saveDirectory();
    ASSERT_FALSE(dir.empty()) << "BQ_SAVE_DIR is not set";
    ASSERT_TRUE(std::filesystem::exists(dir + "/userdata.dat")) << "no save file";
    int32_t coins = coinsOfWholeImage(readAll(dir + "/userdata.dat"), "save");
    if (std::filesystem::exists(dir + "/userdata.dat.bak")) {
        int32_t backupCoins = coinsOfWholeImage(readAll(dir + "/userdata.dat.bak"), "backup");
        EXPECT_TRUE(backupCoins == coins || backupCoins == coins - 1) << backupCoins << " behind " << coins;
    }
}

} // namespace
} // namespace bq::test
