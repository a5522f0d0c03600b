#pragma once
// A fresh LevelManager and GameManager over a temporary writable directory of their own, with the
// level fixtures as resources and the recording audio backend.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"
#include "support/EngineFixture.h"
#include "support/SavedResourcePaths.h"

namespace bq::test {

class RulesFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char pattern[] = "/tmp/bq-rules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        files = engine::FileUtils::getInstance();
        savedWritable = files->getWritablePath();
        files->setWritablePath(dataDir);
        // As the host does: this process owns the data directory.
        ASSERT_EQ(dataLock.acquire(dataDir), engine::DirectoryLock::Result::LOCKED);
        useResources(std::string(BQ_FIXTURES_DIR) + "/levels");
        resetManagers();
    }

    void TearDown() override {
        resetManagers();
        savedPaths.restore();
        files->setWritablePath(savedWritable);
        dataLock.release();
        std::filesystem::remove_all(dataDir);
        EngineFixture::TearDown();
    }

    // The next LevelManager reads its levels from `directory`.
    void useResources(const std::string& directory) {
        files->setResourceRoot(directory);
        files->setSearchPaths({});
    }

    static void resetManagers() {
        LevelManager::resetForTests();
        GameManager::resetForTests();
        GameManager::clearSceneFactories();
    }

    // The loading step of start-up: the level table, then the save of the data directory.
    static LevelManager* startLevels() {
        LevelManager* levels = LevelManager::getInstance();
        levels->loadMaps();
        levels->loadDataUser();
        return levels;
    }

    // A new process over the same data directory.
    LevelManager* restart() {
        resetManagers();
        return startLevels();
    }

    std::string savePath() const { return dataDir + "/userdata.dat"; }

    std::vector<uint8_t> readSaveFile() const {
        std::ifstream in(savePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void writeSaveFile(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(savePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string dataDir;
    engine::FileUtils* files = nullptr;
    SavedResourcePaths savedPaths;
    std::string savedWritable;
    engine::DirectoryLock dataLock;
};

// Little-endian int32 at `offset` of a save image.
inline int32_t intAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return static_cast<int32_t>(bits);
}

inline void putIntAt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

inline void expectSameRecord(const strSaveData& a, const strSaveData& b, bool compareFresh = true) {
    if (compareFresh) {
        EXPECT_EQ(a.isfresh, b.isfresh);
    }
    EXPECT_EQ(a.currcoin, b.currcoin);
    EXPECT_EQ(a.lastplay, b.lastplay);
    EXPECT_EQ(a.playableid, b.playableid);
    for (int i = 0; i < kMaxLevels; ++i) {
        EXPECT_EQ(a.highscore[i], b.highscore[i]) << "highscore " << i;
        EXPECT_EQ(a.star[i], b.star[i]) << "star " << i;
    }
    for (int i = 0; i < kBoosterCount; ++i) EXPECT_EQ(a.items[i], b.items[i]) << "item " << i;
}

// Records every call the account side receives.
class RecordingCloud : public ProgressCloud {
public:
    void uploadProgress(const std::string& document) override { uploads.push_back(document); }
    void downloadProgress() override { ++downloads; }
    void checkFulFillExchange() override { ++exchangeChecks; }
    std::vector<std::string> uploads;
    int downloads = 0;
    int exchangeChecks = 0;
};

} // namespace bq::test
