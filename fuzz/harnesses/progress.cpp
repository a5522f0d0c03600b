// The progress document downloaded from the account service and its merge into the local
// progress: whatever the document holds, the record after the merge is plausible, and the
// document the game writes of it reads back as the same record.
#include "FuzzSupport.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "SaveImage.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const uint8_t account = in.byte();
    const int localLevel = in.intIn(0, kMaxLevels - 1);
    std::string dir = bq::fuzz::freshDirectory("progress");
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::DirectoryLock lock;
    BQ_FUZZ_CHECK(lock.acquire(dir) == engine::DirectoryLock::Result::LOCKED);

    // Who was signed in on this device before, and who is now (the merge depends on it).
    engine::Settings* settings = engine::Settings::getInstance();
    settings->reload();
    settings->setBoolForKey("signinbefore", account & 1);
    settings->setStringForKey("latestid", account & 2 ? "moss" : "");
    settings->setStringForKey("username", account & 4 ? "moss" : "fern");

    LevelManager::resetForTests();
    LevelManager* levels = LevelManager::getInstance();
    levels->loadDataUser();
    levels->playLevel(localLevel);
    const strSaveData before = levels->getSaveData();

    const std::string document = in.rest();
    strSaveData read = before;
    const bool parses = LevelManager::readSaveDocument(document, read);
    if (parses) BQ_FUZZ_CHECK(saveRecordProblem(read).empty());
    levels->LoadDataFromString(document);

    const strSaveData& after = levels->getSaveData();
    BQ_FUZZ_CHECK(saveRecordProblem(after).empty());
    if (!document.empty() && !parses) BQ_FUZZ_CHECK(encodeSaveImage(after) == encodeSaveImage(before));
    // Nobody else's progress replaces ours unless it has gone further.
    const bool another = (account & 1) && !((account & 2) && (account & 4));
    if (!another) BQ_FUZZ_CHECK(after.playableid >= before.playableid);

    strSaveData again{};
    BQ_FUZZ_CHECK(LevelManager::readSaveDocument(levels->getSaveDataToString(), again));
    BQ_FUZZ_CHECK(encodeSaveImage(again) == encodeSaveImage(after));
    LevelManager::resetForTests();
    return 0;
}
