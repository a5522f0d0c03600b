// The two halves of kill_during_save.sh, which runs them by name (they are disabled in the
// suite). The data directory comes from $BQ_SAVE_DIR.
//
//   SaveInterrupt.DISABLED_SaveLoop    loads the progress there and saves for ever, one coin more
//                                      each time; writes "ready" after the first save
//   SaveInterrupt.DISABLED_CheckImage  the save file must be one whole image: 820 bytes, exactly
//                                      the fresh game with some coin count of 1000 or more
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "LevelManager.h"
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
    LevelManager* levels = LevelManager::getInstance();
    levels->loadMaps();
    levels->loadDataUser();
    levels->addCoin(1);
    std::ofstream(dir + "/ready") << "ready\n";
    for (;;) levels->addCoin(1);
}

TEST(SaveInterrupt, DISABLED_CheckImage) {
    std::string dir = saveDirectory();
    ASSERT_FALSE(dir.empty()) << "BQ_SAVE_DIR is not set";
    std::ifstream in(dir + "/userdata.dat", std::ios::binary);
    ASSERT_TRUE(in.good()) << "no save file";
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(file.size(), 820u);
    int32_t coins = intAt(file, 4);
    EXPECT_GE(coins, 1000);
    std::vector<uint8_t> expected(820, 0);
    expected[0] = 1;
    putIntAt(expected, 4, coins);
    EXPECT_EQ(file, expected);
}

} // namespace
} // namespace bq::test
