// The 820-byte save and its backup generation, read at start-up from a data directory: whatever
// the two files hold, the progress that comes out is plausible, a later save writes a whole
// image, and a new process reads back exactly what was saved.
#include <filesystem>

#include "FuzzSupport.h"
#include "LevelManager.h"
#include "SaveImage.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"

namespace {

void checkPlausible(const strSaveData& record) {
    BQ_FUZZ_CHECK(record.currcoin >= 0);
    BQ_FUZZ_CHECK(record.playableid >= 0 && record.playableid < kMaxLevels);
    BQ_FUZZ_CHECK(record.lastplay >= 0 && record.lastplay < kMaxLevels);
    for (int i = 0; i < kMaxLevels; ++i) {
        BQ_FUZZ_CHECK(record.highscore[i] >= 0);
        BQ_FUZZ_CHECK(record.star[i] >= 0 && record.star[i] <= 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const uint8_t layout = in.byte();
    std::string dir = bq::fuzz::freshDirectory("save");
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir);
    engine::DirectoryLock lock;
    BQ_FUZZ_CHECK(lock.acquire(dir) == engine::DirectoryLock::Result::LOCKED);

    // Bit 0: a backup generation too (its bytes first, as long as the second byte says).
    if (layout & 1) {
        size_t backupSize = size_t(in.byte()) * 4;
        std::string backup;
        for (size_t i = 0; i < backupSize && in.remaining(); ++i) backup += char(in.byte());
        bq::fuzz::writeFile(dir + "userdata.dat.bak", backup);
    }
    // Bit 1: the save is the fresh image with the input laid over it from an offset (reaches the
    // checks of single values); otherwise the input is the whole file.
    std::string save = in.rest();
    if (layout & 2) {
        SaveImage fresh{};
        size_t offset = save.empty() ? 0 : size_t(uint8_t(save[0])) * 4 % kSaveDataSize;
        std::string patch = save.empty() ? std::string() : save.substr(1);
        save.assign(fresh.begin(), fresh.end());
        for (size_t i = 0; i < patch.size() && offset + i < kSaveDataSize; ++i) save[offset + i] = patch[i];
    }
    bq::fuzz::writeFile(dir + "userdata.dat", save);

    LevelManager::resetForTests();
    LevelManager* levels = LevelManager::getInstance();
    LevelManager::SaveLoad result = levels->loadDataUser();
    BQ_FUZZ_CHECK(result != LevelManager::SaveLoad::FRESH);
    BQ_FUZZ_CHECK(result != LevelManager::SaveLoad::UNREADABLE);
    checkPlausible(levels->getSaveData());
    BQ_FUZZ_CHECK(saveImageProblem(encodeSaveImage(levels->getSaveData())).empty());
    BQ_FUZZ_CHECK((result == LevelManager::SaveLoad::READ) == (save.size() == kSaveDataSize &&
                                                               saveImageProblem([&] {
                                                                   SaveImage image{};
                                                                   std::copy(save.begin(), save.end(), image.begin());
                                                                   return image;
                                                               }()).empty()));
    levels->getTotalStar();
    for (int chapter = 0; chapter < kMaxLevels / kLevelsPerChapter; ++chapter) levels->getChapterStar(chapter);

    // A coin spent and saved; the next process reads the same record back.
    levels->addCoin(-1);
    BQ_FUZZ_CHECK(levels->saveDataUser());
    strSaveData saved = levels->getSaveData();
    BQ_FUZZ_CHECK(std::filesystem::file_size(dir + "userdata.dat") == kSaveDataSize);
    LevelManager::resetForTests();
    levels = LevelManager::getInstance();
    BQ_FUZZ_CHECK(levels->loadDataUser() == LevelManager::SaveLoad::READ);
    BQ_FUZZ_CHECK(encodeSaveImage(levels->getSaveData()) == encodeSaveImage(saved));
    LevelManager::resetForTests();
    return 0;
}
