// The save under faults: a save that is there but cannot be read is never replaced, failed
// writes are reported once, damaged saves come back from the backup generation, and values read
// from outside are checked.
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

using engine::FileUtils;

// Runs LevelManager against saves that fail or are damaged, and checks three things after each
// start or save: the progress in memory, the messages waiting to be taken, and the bytes on disk.
// A test usually puts an image at savePath(), arms a read or write fault in FileUtils if it needs
// one, and starts the managers anew with restart(). The images come from progressImage(), which
// the tests then spoil at known offsets. Armed faults are shared by the whole process, so a test
// disarms them at the point where the disk should work again, and TearDown() does so in any case.
class SaveFaultTest : public RulesFixture {
protected:
    void TearDown() override {
        // The faults are set by static calls and outlive the fixture object. They are cleared
        // before the base teardown, and also after a test that stopped at a fatal assertion, so
        // neither that cleanup nor the next test meets one.
        FileUtils::injectFaultForTests(FileUtils::Fault::READ, "", 0);
        FileUtils::injectFaultForTests(FileUtils::Fault::WRITE, "", 0);
        RulesFixture::TearDown();
    }

    std::string backupPath() const { return savePath() + ".bak"; }

    // A file that cannot be opened comes back as an empty vector, the same as an empty file, so
    // tests that care about presence check it separately.
    std::vector<uint8_t> readFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Progress of a player some way in: level 6 reached, 1500 coins, stars on level 3.
    static std::vector<uint8_t> progressImage(int32_t coins = 1500) {
        // The tables hold four-byte integers indexed by level: high scores from offset 16, stars
        // from 416. Index 3 therefore puts its score at 28 and its stars at 428. Byte 0, the
        // fresh-game flag, stays 0.
        std::vector<uint8_t> image(820, 0);
        putIntAt(image, 4, coins);
        putIntAt(image, 8, 5);
        putIntAt(image, 12, 6);
        putIntAt(image, 16 + 4 * 3, 4200);
        putIntAt(image, 416 + 4 * 3, 2);
        image[817] = 1;
        return image;
    }

    // One match is enough, so further messages in the list do not disturb the check.
    static bool hasMessage(const std::vector<std::string>& messages, const std::string& part) {
        for (const std::string& message : messages) {
            if (message.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(SaveFaultTest, SaveThatCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        // Deferred until the loop calls it, because each case must be set up after the traces of
        // the one before are removed.
        std::function<void()> make;  // puts the unreadable save in place
        // Selects the expected coins: 1400 from the backup image, or the 1000 of a fresh game.
        bool withBackup;
        const char* reason;
    };
    const Case cases[] = {
        {"I/O error on open", [this] {
             writeSaveFile(progressImage());
             FileUtils::injectFaultForTests(FileUtils::Fault::READ, "/userdata.dat", EIO);
         }, false, "Input/output error"},
        {"no permission, with a backup", [this] {
             writeSaveFile(progressImage());
             // Both temporaries live to the end of the statement: the image stays valid while it
             // is written, and the stream is closed before the managers read the backup.
             std::ofstream(backupPath(), std::ios::binary)
                 .write(reinterpret_cast<const char*>(progressImage(1400).data()), 820);
             // The fault must hit the save alone. The backup's name goes on with ".bak" and has to
             // stay readable, since this case expects its 1400 coins.
             FileUtils::injectFaultForTests(FileUtils::Fault::READ, "/userdata.dat", EACCES);
         }, true, "Permission denied"},
        {"a directory", [this] { std::filesystem::create_directory(savePath()); }, false,
         "directory"},
        // A FIFO would block a plain open for ever; it must be refused at once.
        {"a FIFO", [this] { ASSERT_EQ(::mkfifo(savePath().c_str(), 0644), 0); }, false,
         "not a regular file"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(savePath());
        std::filesystem::remove(backupPath());
        c.make();
        // Asks for the type without opening anything, which matters for the FIFO: reading it here
        // would block the test itself. For the same reason only a regular file has its bytes
        // recorded.
        auto type = std::filesystem::symlink_status(savePath()).type();
        std::vector<uint8_t> before;
        if (type == std::filesystem::file_type::regular) before = readFile(savePath());

        LevelManager* levels = restart();
        // Disarmed right after the start, so the refusal to save further down comes from
        // LevelManager remembering the failed read and not from a disk that still fails.
        FileUtils::injectFaultForTests(FileUtils::Fault::READ, "", 0);
        EXPECT_EQ(levels->getSaveData().currcoin, c.withBackup ? 1400 : 1000) << c.what;
        std::vector<std::string> messages = levels->takeSaveMessages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("cannot be read"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];

        // Play goes on in memory; nothing reaches the disk, not even a level star
        levels->addCoin(70);
        levels->playLevel(2);
        EXPECT_EQ(levels->getSaveData().currcoin, c.withBackup ? 1470 : 1070) << c.what;
        EXPECT_FALSE(levels->saveDataUser()) << c.what;
        // Replacing the path with a new file would turn the directory or the FIFO into a regular
        // file, which this comparison notices.
        EXPECT_EQ(std::filesystem::symlink_status(savePath()).type(), type) << c.what;
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(readFile(savePath()), before) << c.what;
        }
        EXPECT_TRUE(levels->takeSaveMessages().empty()) << c.what << ": said once at start";
        // Once the file reads again, the next start takes it as it was.
        if (type == std::filesystem::file_type::regular) {
            // The count is 1500, neither 1470 nor 1570: the 70 coins earned while the save was
            // unreadable lived in memory only.
            EXPECT_EQ(restart()->getSaveData().currcoin, 1500) << c.what;
        }
    }
}

TEST_F(SaveFaultTest, FailedSaveIsReportedOnceUntilASaveSucceeds) {
    struct Case { const char* what; int error; const char* text; };
    for (Case c : {Case{"disk full", ENOSPC, "No space left on device"},
                   Case{"read-only data directory", EROFS, "Read-only file system"}}) {
        writeSaveFile(progressImage());
        LevelManager* levels = restart();
        // Taking the messages also empties the list, so the exact comparison below sees only what
        // the failed writes add.
        ASSERT_TRUE(levels->takeSaveMessages().empty());
        EXPECT_FALSE(levels->hasSaveFailed());

        FileUtils::injectFaultForTests(FileUtils::Fault::WRITE, "/userdata.dat", c.error);
        // addCoin() saves by itself, so with the explicit call below three writes fail in a row,
        // and still one message is expected.
        levels->addCoin(5);
        levels->addCoin(5);
        EXPECT_FALSE(levels->saveDataUser()) << c.what;
        EXPECT_EQ(levels->takeSaveMessages(),
                  std::vector<std::string>{std::string("progress could not be saved: ") + c.text})
            << c.what;
        EXPECT_TRUE(levels->hasSaveFailed()) << c.what;
        // A failed write must leave the earlier image whole, with its 1500 coins, and not a
        // truncated or half-written file.
        EXPECT_EQ(readFile(savePath()), progressImage()) << c.what;

        FileUtils::injectFaultForTests(FileUtils::Fault::WRITE, "", 0);
        EXPECT_TRUE(levels->saveDataUser()) << c.what;
        // The two gifts of 5 made while writing failed were kept in memory: 1500 + 5 + 5 = 1510.
        EXPECT_EQ(intAt(readSaveFile(), 4), 1510) << c.what;
        // A new failure after a good save is news again.
        FileUtils::injectFaultForTests(FileUtils::Fault::WRITE, "/userdata.dat", c.error);
        levels->addCoin(1);
        EXPECT_EQ(levels->takeSaveMessages().size(), 1u) << c.what;
        FileUtils::injectFaultForTests(FileUtils::Fault::WRITE, "", 0);
    }
}

// The coins on disk go 1000, 1010, 1030, 1031, and after each change the backup holds the number
// before it: 1000, 1010, 1030.
TEST_F(SaveFaultTest, EachSaveKeepsThePreviousGenerationAsTheBackup) {
    LevelManager* levels = startLevels();
    EXPECT_FALSE(std::filesystem::exists(backupPath())) << "a fresh game has no earlier generation";
    levels->addCoin(10);
    std::vector<uint8_t> first = readSaveFile();
    EXPECT_EQ(intAt(readFile(backupPath()), 4), 1000);
    levels->addCoin(20);
    EXPECT_EQ(readFile(backupPath()), first);
    EXPECT_EQ(intAt(readSaveFile(), 4), 1030);
    // A save that changes nothing keeps the backup one generation back.
    levels->saveDataUser();
    EXPECT_EQ(readFile(backupPath()), first);
    // A new process goes on from what is on disk.
    levels = restart();
    levels->addCoin(1);
    EXPECT_EQ(intAt(readFile(backupPath()), 4), 1030);
}

TEST_F(SaveFaultTest, DamagedSaveIsRestoredFromTheBackup) {
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* problem; };
    // The damaged images mostly carry 1600 coins while the backup has 1500, so a value taken from
    // the damaged file cannot pass for a restored one.
    std::vector<uint8_t> stars = progressImage(1600);
    // Index 9 is reported to the player as level 10, hence the text expected in the table below.
    putIntAt(stars, 416 + 4 * 9, 9);
    std::vector<uint8_t> coins = progressImage(-20);
    std::vector<uint8_t> flag = progressImage(1600);
    flag[0] = 7;
    std::vector<uint8_t> shortened = progressImage(1600);
    shortened.resize(100);
    std::vector<uint8_t> longer = progressImage(1600);
    // The first 820 bytes are a valid image; the length alone must get this file refused.
    longer.resize(2000, 0xAB);
    const Case cases[] = {
        {"short", shortened, "100 bytes"},
        {"empty", {}, "0 bytes"},
        {"oversized", longer, "longer than 820"},
        {"impossible stars", stars, "stars on level 10"},
        {"negative coins", coins, "negative coins"},
        {"flag byte", flag, "fresh-game flag"},
    };
    for (const Case& c : cases) {
        // Removes the copy set aside by the previous case, which could otherwise be compared in
        // place of this one's.
        std::filesystem::remove(savePath() + ".damaged");
        writeSaveFile(progressImage());
        LevelManager* levels = restart();
        levels->addCoin(100);  // the backup now holds the 1500-coin image
        ASSERT_EQ(readFile(backupPath()), progressImage());

        writeSaveFile(c.bytes);
        // The steps of a start are done by hand here because the test needs the result of
        // loadDataUser().
        resetManagers();
        levels = LevelManager::getInstance();
        levels->loadMaps();
        EXPECT_EQ(levels->loadDataUser(), LevelManager::SaveLoad::RESTORED) << c.what;
        EXPECT_EQ(levels->getSaveData().currcoin, 1500) << c.what;
        EXPECT_EQ(levels->getSaveData().star[3], 2) << c.what;
        EXPECT_EQ(levels->getSaveData().playableid, 6) << c.what;
        std::vector<std::string> messages = levels->takeSaveMessages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("restored from its backup"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.problem), std::string::npos) << messages[0];
        EXPECT_EQ(readSaveFile(), progressImage()) << c.what << ": the save is whole again";
        std::vector<uint8_t> kept = readFile(savePath() + ".damaged");
        // At most 821 bytes are kept, one more than a whole save, which still shows that the file
        // was too long. The 2000-byte case is cut to 821; the 100-byte case is kept entire.
        EXPECT_EQ(kept, std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.bytes.size(), 821)))
            << c.what << ": the damaged bytes are kept aside";
    }
}

// With both generations bad, the load repairs value by value: coins of -20 and a score of -5
// become 0, 40 stars become 3, and fields that were in range are kept.
TEST_F(SaveFaultTest, DamagedSaveWithoutAGoodBackupKeepsWhatIsInRange) {
    std::vector<uint8_t> image = progressImage(-20);
    putIntAt(image, 16 + 4 * 8, -5);
    putIntAt(image, 416 + 4 * 8, 40);
    writeSaveFile(image);
    std::ofstream(backupPath()) << "not a save";
    LevelManager* levels = restart();
    strSaveData record = levels->getSaveData();
    EXPECT_EQ(record.currcoin, 0);
    EXPECT_EQ(record.highscore[8], 0);
    EXPECT_EQ(record.star[8], 3);
    EXPECT_EQ(record.star[3], 2);
    EXPECT_EQ(record.playableid, 6);
    EXPECT_TRUE(hasMessage(levels->takeSaveMessages(), "no good backup"));
    // The repair happens in memory only, so the damaged bytes stay on disk until something is
    // saved.
    EXPECT_EQ(readSaveFile(), image) << "not rewritten before the next save";
}

TEST_F(SaveFaultTest, NothingIsWrittenBeforeTheProgressIsLoaded) {
    writeSaveFile(progressImage());
    resetManagers();
    LevelManager* levels = LevelManager::getInstance();
    levels->loadMaps();
    // loadDataUser() has deliberately not been called. Memory does not hold the player's progress
    // yet, and a save from here would replace the 1500 coins on disk.
    levels->playLevel(0);
    levels->addCoin(1);
    EXPECT_FALSE(levels->saveDataUser());
    EXPECT_EQ(readSaveFile(), progressImage());
}

TEST_F(SaveFaultTest, DownloadedValuesOutOfRangeAreNotTaken) {
    strSaveData record;
    record.currcoin = 31;
    EXPECT_FALSE(LevelManager::readSaveDocument("<savedata><currcoin>-5</currcoin></savedata>", record));
    // A refused document leaves the caller's record as it was.
    EXPECT_EQ(record.currcoin, 31);
    // Bad entries do not fail the document; they are dropped one by one. Level 3 has a valid star
    // count but a negative score, and neither value is taken.
    ASSERT_TRUE(LevelManager::readSaveDocument(
        "<savedata><highscore>"
        "<highscoredata><level>1</level><star>4</star><score>10</score></highscoredata>"
        "<highscoredata><level>2</level><star>-1</star><score>10</score></highscoredata>"
        "<highscoredata><level>3</level><star>2</star><score>-10</score></highscoredata>"
        "<highscoredata><level>4</level><star>3</star><score>10</score></highscoredata>"
        "</highscore></savedata>",
        record));
    for (int level : {1, 2, 3}) {
        EXPECT_EQ(record.star[level], 0) << level;
        EXPECT_EQ(record.highscore[level], 0) << level;
    }
    EXPECT_EQ(record.star[4], 3);
    EXPECT_EQ(record.highscore[4], 10);
}

} // namespace
} // namespace bq::test
