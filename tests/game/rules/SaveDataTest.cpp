// The save file "userdata.dat": its first-launch image, recording finished levels, reading back,
// damaged files and the upload after each save.
#include <filesystem>

#include "support/RulesFixture.h"

namespace bq::test {
namespace {

using SaveDataTest = RulesFixture;

TEST_F(SaveDataTest, FirstLaunchWritesAFreshGame) {
    // The fixture has to begin without a save file, otherwise the later size and byte checks could
    // pass on one left over.
    ASSERT_FALSE(std::filesystem::exists(savePath()));
    // The first use stays in memory; start-up's loading step reads and writes.
    LevelManager* levels = LevelManager::getInstance();
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    EXPECT_EQ(levels->getLevelCount(), 0);
    EXPECT_EQ(levels->getSaveData().currcoin, 1000);
    startLevels();
    EXPECT_EQ(levels->getLevelCount(), 100);
    std::vector<uint8_t> file = readSaveFile();
    ASSERT_EQ(file.size(), 820u);
    // The image is compared as a whole, so a stray byte anywhere in the 820 fails: 1 in the flag
    // byte, 1000 coins at offset 4, zeros everywhere else.
    std::vector<uint8_t> expected(820, 0);
    expected[0] = 1;
    putIntAt(expected, 4, 1000);
    EXPECT_EQ(file, expected);
}

// Stars and high score are each kept at their own maximum. A win with 6500 points over an old
// record of 3 stars and 5500 points leaves 3 stars and 6500, a pair that no single game produced.
TEST_F(SaveDataTest, SaveScoreKeepsTheBestAndSavesWhenAsked) {
    struct Case {
        const char* name;
        int oldStar, oldHigh, score;
        bool save, skip;
        int star, high;
    };
    const Case cases[] = {
        {"2-star win over 3 stars", 3, 8000, 6000, true, false, 3, 8000},
        {"2-star win, higher score", 3, 5500, 6500, true, false, 3, 6500},
        {"better stars and score", 1, 5000, 9000, true, false, 3, 9000},
        {"skipped: score but no stars", 0, 100, 9000, false, true, 0, 9000},
        {"skipped keeps old stars", 2, 100, 9000, true, true, 2, 9000},
        {"kept in memory only", 0, 0, 5000, false, false, 1, 5000},
    };
    for (const Case& c : cases) {
        // Level index 7 of the fixture needs 5000 points.
        std::vector<uint8_t> image(820, 0);
        putIntAt(image, 4, 1000);
        // Level 7 is already open in the file, so playing it does not move playableid.
        putIntAt(image, 12, 7);
        putIntAt(image, 16 + 4 * 7, c.oldHigh);
        putIntAt(image, 416 + 4 * 7, c.oldStar);
        writeSaveFile(image);
        // The restart must follow the write, because the record is read from the file at start-up.
        LevelManager* levels = restart();
        levels->playLevel(7);
        // playLevel saves on its own, so the snapshot is taken after it. What differs later can
        // then only come from countUpScore and saveScore.
        std::vector<uint8_t> before = readSaveFile();
        levels->countUpScore(c.score);
        levels->saveScore(c.save, c.skip);

        // The record in memory takes the result whether or not saving was asked for; only the file
        // depends on that argument.
        strSaveData record = levels->getSaveData();
        EXPECT_EQ(record.star[7], c.star) << c.name;
        EXPECT_EQ(record.highscore[7], c.high) << c.name;
        EXPECT_EQ(record.lastplay, 7) << c.name;
        std::vector<uint8_t> after = readSaveFile();
        if (c.save) {
            EXPECT_EQ(intAt(after, 416 + 4 * 7), c.star) << c.name;
            EXPECT_EQ(intAt(after, 16 + 4 * 7), c.high) << c.name;
        } else {
            EXPECT_EQ(after, before) << c.name;
        }
    }
}

TEST_F(SaveDataTest, SaveScoreDoesNotOpenTheNextLevel) {
    LevelManager* levels = startLevels();
    levels->playLevel(2);
    // On a fresh game playLevel(2) itself raises playableid to 2. The win earns 3 stars and still
    // leaves level 3 closed, so opening the next level is a separate step for the caller.
    levels->countUpScore(100);
    levels->saveScore(true, false);
    EXPECT_EQ(levels->getSaveData().playableid, 2);
    EXPECT_EQ(levels->getSaveData().star[2], 3);
    EXPECT_TRUE(levels->getMapLevelPlayable(2));
    EXPECT_FALSE(levels->getMapLevelPlayable(3));
}

TEST_F(SaveDataTest, RecordSurvivesARestart) {
    LevelManager* levels = startLevels();
    levels->playLevel(7);
    levels->countUpScore(7123);
    levels->saveScore(true, false);
    levels->playLevel(12);
    levels->countUpScore(410);
    // This result stays in memory at first and was skipped, so it earns no stars. The booster and
    // coin calls below save the whole record, which is how the 410 points reach the file.
    levels->saveScore(false, true);
    levels->activeItem(1);
    levels->activeItem(3);
    levels->addCoin(250);
    strSaveData written = levels->getSaveData();

    // The layout of the image, field by field.
    std::vector<uint8_t> file = readSaveFile();
    ASSERT_EQ(file.size(), 820u);
    // Saving while signed out leaves the fresh flag set, even though coins, scores and boosters
    // have changed.
    EXPECT_EQ(file[0], 1);
    // These three bytes only pad the flag up to the integer at offset 4, and they are written as
    // zeros.
    EXPECT_EQ(file[1] | file[2] | file[3], 0);
    EXPECT_EQ(intAt(file, 4), 1250);
    EXPECT_EQ(intAt(file, 8), 12);
    EXPECT_EQ(intAt(file, 12), 12);
    // High scores start at offset 16 and stars at 416, four bytes a level, so level 7 has its
    // score at 44 and its stars at 444. The four booster bytes follow at 816.
    EXPECT_EQ(intAt(file, 16 + 4 * 7), 7123);
    EXPECT_EQ(intAt(file, 16 + 4 * 12), 410);
    EXPECT_EQ(intAt(file, 416 + 4 * 7), 3);
    EXPECT_EQ(intAt(file, 416 + 4 * 12), 0);
    EXPECT_EQ((std::vector<uint8_t>{file.begin() + 816, file.end()}), (std::vector<uint8_t>{0, 1, 0, 1}));

    expectSameRecord(restart()->getSaveData(), written);
}

TEST_F(SaveDataTest, ShortFileKeepsFreshValuesBehindItsBytes) {
    // Ten bytes: the fresh flag off, 555 coins, and half of lastplay (5).
    writeSaveFile({0, 0, 0, 0, 0x2B, 0x02, 0, 0, 5, 0});
    strSaveData record = restart()->getSaveData();
    // The bytes present are laid over a fresh record, low byte first: 0x2B + 2 * 256 gives 555
    // coins. The two bytes of lastplay replace its low half, and the upper half stays zero from
    // the fresh value.
    EXPECT_FALSE(record.isfresh);
    EXPECT_EQ(record.currcoin, 555);
    EXPECT_EQ(record.lastplay, 5);
    EXPECT_EQ(record.playableid, 0);
    EXPECT_EQ(record.highscore[0], 0);
    EXPECT_FALSE(record.items[3]);
    // Reading does not rewrite the file.
    EXPECT_EQ(readSaveFile().size(), 10u);
}

TEST_F(SaveDataTest, EmptyFileReadsAsAFreshGame) {
    writeSaveFile({});
    strSaveData record = restart()->getSaveData();
    EXPECT_TRUE(record.isfresh);
    EXPECT_EQ(record.currcoin, 1000);
}

TEST_F(SaveDataTest, LongerFileReadsItsFirst820Bytes) {
    // The 0xEE filler behind byte 820 would show up as odd values if it were read. The last high
    // score (offset 412) and the last booster (819) are set to check the far ends of the tables.
    std::vector<uint8_t> image(900, 0xEE);
    std::fill(image.begin(), image.begin() + 820, 0);
    putIntAt(image, 4, 4321);
    putIntAt(image, 16 + 4 * 99, 77);
    image[819] = 1;
    writeSaveFile(image);
    strSaveData record = restart()->getSaveData();
    EXPECT_EQ(record.currcoin, 4321);
    EXPECT_EQ(record.highscore[99], 77);
    EXPECT_TRUE(record.items[3]);
}

TEST_F(SaveDataTest, LevelIndexesFromTheFileStayInsideTheTables) {
    struct Case { int32_t lastplay, playableid; int expectedLast, expectedPlayable; };
    // Both indexes are clamped to 0..99 on their own: 250 becomes 99 while -3 becomes 0 in the
    // same file. The 32-bit extremes must clamp as well, and values in range pass unchanged.
    for (Case c : {Case{250, -3, 99, 0}, Case{-1, 1000, 0, 99}, Case{INT32_MIN, INT32_MAX, 0, 99},
                   Case{42, 17, 42, 17}}) {
        std::vector<uint8_t> image(820, 0);
        putIntAt(image, 8, c.lastplay);
        putIntAt(image, 12, c.playableid);
        for (int i = 0; i < kMaxLevels; ++i) putIntAt(image, 416 + 4 * i, 1);
        image[816] = 7;  // any non-zero byte is an unlocked booster
        writeSaveFile(image);
        LevelManager* levels = restart();
        strSaveData record = levels->getSaveData();
        EXPECT_EQ(record.lastplay, c.expectedLast) << c.lastplay;
        EXPECT_EQ(record.playableid, c.expectedPlayable) << c.playableid;
        // With one star on all 100 levels the total equals playableid: 17 for a reach of 17, and
        // 99, not 100, at the top. An unclamped 1000 would ask for stars the table does not have.
        EXPECT_EQ(levels->getTotalStar(), c.expectedPlayable);
        EXPECT_TRUE(record.items[0]);
        levels->saveDataUser();
        // The 7 read as true is written back as 1, so a save normalises the byte.
        EXPECT_EQ(readSaveFile()[816], 1);
    }
}

TEST_F(SaveDataTest, UnwritableSaveKeepsProgressInMemoryAndUploadsNothing) {
    std::filesystem::create_directory(savePath());  // nothing can be read or written there
    RecordingCloud cloud;
    LevelManager* levels = restart();
    levels->setProgressCloud(&cloud);
    // With a cloud set and the player signed in, the failed write is the one thing left that can
    // hold the upload back.
    GameManager::getInstance()->isSignedIn = true;
    EXPECT_EQ(levels->getSaveData().currcoin, 1000);
    levels->addCoin(50);
    EXPECT_EQ(levels->getSaveData().currcoin, 1050);
    EXPECT_TRUE(std::filesystem::is_directory(savePath()));
    EXPECT_TRUE(cloud.uploads.empty());
}

TEST_F(SaveDataTest, EverySaveUploadsTheDocumentWhileSignedIn) {
    RecordingCloud cloud;
    LevelManager* levels = startLevels();
    levels->setProgressCloud(&cloud);
    levels->addCoin(10);
    EXPECT_TRUE(cloud.uploads.empty());  // not signed in

    GameManager::getInstance()->isSignedIn = true;
    levels->addCoin(10);
    // playLevel saves too, so the three uploads expected below come from addCoin, playLevel and
    // activeItem.
    levels->playLevel(3);
    levels->countUpScore(40);
    levels->saveScore(false, false);  // not saved, not uploaded
    levels->activeItem(0);
    ASSERT_EQ(cloud.uploads.size(), 3u);
    // 1020 includes the 10 coins earned before signing in, as an upload carries the whole record.
    // The save made while signed in has also cleared the fresh flag.
    EXPECT_NE(cloud.uploads[0].find("<currcoin>1020</currcoin>"), std::string::npos);
    EXPECT_NE(cloud.uploads[0].find("<isfresh>false</isfresh>"), std::string::npos);
    EXPECT_EQ(cloud.uploads[2], levels->getSaveDataToString());

    levels->checkFulFillExchange();
    levels->getProgressUserData();
    EXPECT_EQ(cloud.exchangeChecks, 1);
    EXPECT_EQ(cloud.downloads, 1);
}

} // namespace
} // namespace bq::test
