// The save document exchanged with the account service: its text, reading it back, and merging
// a downloaded one into the progress on the device.
#include <filesystem>

#include <tinyxml2.h>

#include "engine/Settings.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

using SaveDocumentTest = RulesFixture;

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after the start of the last hit. Overlapping hits would
    // count separately, but the tags counted here cannot overlap.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The document of a record, built here element by element and printed by TinyXML-2.
std::string printedTree(const strSaveData& record) {
    // This tree gives the expected text independently of LevelManager. Tests compare it with the
    // game's document character by character, so element order and indentation matter as much as
    // the values.
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("savedata");
    document.InsertFirstChild(root);
    // Elements are created by the document, which owns them, and appended at the end of their
    // parent. The order of the calls below is therefore the order in the printed text.
    auto child = [&document](tinyxml2::XMLElement* parent, const char* name) {
        tinyxml2::XMLElement* element = document.NewElement(name);
        parent->InsertEndChild(element);
        return element;
    };
    child(root, "currcoin")->SetText(record.currcoin);
    child(root, "isfresh")->SetText(record.isfresh ? "true" : "false");
    child(root, "playableid")->SetText(record.playableid);
    child(root, "lastplay")->SetText(record.lastplay);
    tinyxml2::XMLElement* scores = child(root, "highscore");
    // All 100 levels are listed, including those never played, so the document has the same shape
    // for any record.
    for (int i = 0; i < 100; ++i) {
        tinyxml2::XMLElement* entry = child(scores, "highscoredata");
        child(entry, "level")->SetText(i);
        child(entry, "star")->SetText(record.star[i]);
        child(entry, "score")->SetText(record.highscore[i]);
    }
    tinyxml2::XMLElement* items = child(root, "items");
    for (int i = 0; i < 4; ++i) {
        tinyxml2::XMLElement* item = child(items, "item");
        child(item, "id")->SetText(i);
        // Booleans are spelled out in lower case; the reader takes exactly "true" as set and other
        // spellings as false.
        child(item, "state")->SetText(record.items[i] ? "true" : "false");
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStr points into the printer's own buffer. Returning a std::string copies the text before
    // the printer goes out of scope.
    return printer.CStr();
}

TEST_F(SaveDocumentTest, FreshGameDocumentIsTheDefaultPrint) {
    LevelManager* levels = startLevels();
    std::string text = levels->getSaveDataToString();
    EXPECT_EQ(text, printedTree(levels->getSaveData()));
    // Calling rfind with position 0 can match only at the start, so this is a "begins with" check.
    // It spells out the four-space indentation literally instead of relying on TinyXML-2 alone.
    EXPECT_EQ(text.rfind("<savedata>\n    <currcoin>1000</currcoin>\n    <isfresh>true</isfresh>\n"
                         "    <playableid>0</playableid>\n    <lastplay>0</lastplay>\n    <highscore>\n"
                         "        <highscoredata>\n            <level>0</level>\n            <star>0</star>\n",
                         0),
              0u);
    EXPECT_EQ(countOf(text, "<highscoredata>"), 100u);
    EXPECT_EQ(countOf(text, "<item>"), 4u);
    EXPECT_NE(text.find("<level>99</level>"), std::string::npos);
    // The document starts directly at its root element, without an XML declaration.
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
}

TEST_F(SaveDocumentTest, ProgressClearsTheFreshFlagForGood) {
    LevelManager* levels = startLevels();
    levels->addCoin(5);
    // Building the document alone changes nothing.
    EXPECT_NE(levels->getSaveDataToString().find("<isfresh>true</isfresh>"), std::string::npos);
    // Coins are at 1005 here, yet the flag stays set until updateFreshFlag compares the record
    // with the fresh values.
    EXPECT_TRUE(levels->getSaveData().isfresh);
    levels->updateFreshFlag();
    std::string text = levels->getSaveDataToString();
    EXPECT_NE(text.find("<isfresh>false</isfresh>"), std::string::npos);
    EXPECT_FALSE(levels->getSaveData().isfresh);
    // The record again holds 1000 coins and no progress, just like a new game. The flag must stay
    // off all the same, because updateFreshFlag clears it and never sets it again.
    levels->addCoin(-5);  // back to the fresh values, still not fresh
    levels->updateFreshFlag();
    EXPECT_NE(levels->getSaveDataToString().find("<isfresh>false</isfresh>"), std::string::npos);
    EXPECT_EQ(levels->getSaveDataToString(), printedTree(levels->getSaveData()));
}

TEST_F(SaveDocumentTest, DocumentReadsBackToTheSameRecord) {
    LevelManager* levels = startLevels();
    levels->playLevel(7);
    levels->countUpScore(6100);
    levels->saveScore(true, false);
    levels->playLevel(41);
    levels->countUpScore(123456);
    levels->saveScore(true, false);
    // Going back to level 30 leaves playableid at 41, since reach never shrinks. The two fields
    // now differ, so a reader that swapped them would be caught.
    levels->playLevel(30);
    levels->activeItem(0);
    levels->activeItem(2);
    // A negative amount spends coins: 1000 - 300 leaves 700.
    levels->addCoin(-300);
    std::string text = levels->getSaveDataToString();
    strSaveData written = levels->getSaveData();

    strSaveData read;  // all zeros: every field must come from the text
    ASSERT_TRUE(LevelManager::readSaveDocument(text, read));
    expectSameRecord(read, written);
    EXPECT_EQ(read.star[41], 3);
    EXPECT_EQ(read.highscore[41], 123456);
    EXPECT_EQ(read.lastplay, 30);
    EXPECT_EQ(read.playableid, 41);
}

TEST_F(SaveDocumentTest, ReadingFillsWhatTheDocumentLacks) {
    // Each value set here differs from its fresh default, so the checks can tell a kept local
    // value from one that was reset.
    strSaveData base;
    base.currcoin = 77;
    base.playableid = 5;
    base.lastplay = 4;
    base.highscore[3] = 900;
    base.star[3] = 2;
    base.items[1] = true;
    strSaveData read = base;
    ASSERT_TRUE(LevelManager::readSaveDocument("<savedata/>", read));
    // The single fields do not fall back on the local record: a missing currcoin gives the fresh
    // 1000, not the local 77. Scores, stars and boosters behave the other way round.
    EXPECT_EQ(read.currcoin, 1000);
    EXPECT_EQ(read.playableid, 0);
    EXPECT_EQ(read.lastplay, 0);
    EXPECT_TRUE(read.isfresh);
    // Entries the document does not list keep the local values.
    EXPECT_EQ(read.highscore[3], 900);
    EXPECT_EQ(read.star[3], 2);
    EXPECT_TRUE(read.items[1]);

    read = base;
    ASSERT_TRUE(LevelManager::readSaveDocument(
        "<savedata><currcoin>12x</currcoin><isfresh>TRUE</isfresh><playableid>  8</playableid>"
        "<lastplay>x</lastplay></savedata>",
        read));
    // Numbers are read as far as their digits go: "12x" gives 12, leading spaces are skipped, and
    // text without digits gives 0. "TRUE" is present but is not the exact word, so it reads as
    // false and not as the default.
    EXPECT_EQ(read.currcoin, 12);
    EXPECT_FALSE(read.isfresh);
    EXPECT_EQ(read.playableid, 8);
    EXPECT_EQ(read.lastplay, 0);
}

TEST_F(SaveDocumentTest, EntriesOutsideTheTablesAreIgnored) {
    // The single indexes are clamped, but list entries with a bad index are dropped; clamping
    // level 100 would overwrite the record of level 99. An entry lacking its level or star is
    // dropped whole. 2147483648 is one above the 32-bit maximum and must not wrap round into the
    // table. The valid entries stand behind bad ones to show that reading carries on after them.
    const char* text =
        "<savedata><playableid>250</playableid><lastplay>-4</lastplay><highscore>"
        "<highscoredata><level>100</level><star>3</star><score>1</score></highscoredata>"
        "<highscoredata><level>-1</level><star>3</star><score>1</score></highscoredata>"
        "<highscoredata><level>2147483648</level><star>3</star><score>1</score></highscoredata>"
        "<highscoredata><level>6</level><score>1</score></highscoredata>"
        "<highscoredata><star>2</star><score>1</score></highscoredata>"
        "<highscoredata><level>99</level><star>2</star><score>4444</score></highscoredata>"
        "<other><level>5</level><star>3</star><score>5</score></other>"
        "</highscore><items>"
        "<item><id>4</id><state>true</state></item>"
        "<item><id>-1</id><state>true</state></item>"
        "<item><id>2</id></item>"
        "<item><id>3</id><state>true</state></item>"
        "<item><id>1</id><state>True</state></item>"
        "</items></savedata>";
    strSaveData read;
    ASSERT_TRUE(LevelManager::readSaveDocument(text, read));
    EXPECT_EQ(read.playableid, 99);
    EXPECT_EQ(read.lastplay, 0);
    // Index 0 would catch an entry whose missing level was taken as 0, index 5 the entry under the
    // unknown element, and index 6 a score stored without its stars.
    for (int i = 0; i < 99; ++i) {
        EXPECT_EQ(read.star[i], 0) << i;
        EXPECT_EQ(read.highscore[i], 0) << i;
    }
    EXPECT_EQ(read.star[99], 2);
    EXPECT_EQ(read.highscore[99], 4444);
    EXPECT_FALSE(read.items[0]);
    // "True" with a capital is not accepted as set.
    EXPECT_FALSE(read.items[1]);
    EXPECT_FALSE(read.items[2]);
    EXPECT_TRUE(read.items[3]);
}

TEST_F(SaveDocumentTest, UnreadableTextIsRejected) {
    // One text for each way to fail: no XML at all, tags that do not match, and well-formed XML
    // with the wrong root element.
    for (const char* text : {"not xml at all", "<savedata><currcoin>5</savedata>", "<progress/>"}) {
        strSaveData read;
        read.currcoin = 31;
        EXPECT_FALSE(LevelManager::readSaveDocument(text, read)) << text;
        // A rejected text leaves the caller's record as it was, so a failed read cannot leave it
        // half filled.
        EXPECT_EQ(read.currcoin, 31) << text;
    }
}

// --- merging a downloaded document -------------------------------------------------------------

struct Account {
    // Stored as "signinbefore": whether some account has been signed in on this device already.
    // When false, the local progress belongs to no account yet.
    bool signedInBefore;
    // Stored as "latestid": the account the progress on the device belongs to, empty if no name
    // was kept.
    const char* latestId;
    // Stored as "username": the account now signing in, to be compared with latestId.
    const char* username;
};

class SaveMergeTest : public RulesFixture {
protected:
    // The device has reached level 10 with 3000 coins.
    LevelManager* deviceAt10(Account account) {
        // The old save file and the settings must be dealt with before startLevels, so that each
        // row starts from a fresh game whatever the row before it left behind.
        std::filesystem::remove(savePath());
        engine::Settings* settings = engine::Settings::getInstance();
        settings->setBoolForKey("signinbefore", account.signedInBefore);
        settings->setStringForKey("latestid", account.latestId);
        settings->setStringForKey("username", account.username);
        LevelManager* levels = startLevels();
        // Playing level 10 raises playableid, lastplay and the current level to 10 in one call.
        levels->playLevel(10);
        levels->addCoin(2000);
        return levels;
    }

    // The text lists no scores or boosters, so adopting it replaces the single fields only. Mind
    // the order: coins are the last argument but the first element. Even three 11-character
    // numbers bring the text to about 145 characters, well inside the buffer.
    static std::string cloudDocument(int playableid, int lastplay, int coins) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "<savedata><currcoin>%d</currcoin><isfresh>false</isfresh><playableid>%d</playableid>"
                      "<lastplay>%d</lastplay></savedata>",
                      coins, playableid, lastplay);
        return text;
    }
};

TEST_F(SaveMergeTest, WholeRecordWinsByAccountAndReach) {
    struct Case {
        const char* name;
        Account account;
        int cloudPlayable;
        bool adopted;
    };
    // For a first sign-in or the same account, the cloud record wins only with a greater reach: 30
    // or 12 beats the device's 10, while 4 and an equal 10 do not. For a different account it wins
    // even when behind. Two empty names do not count as the same account, so the last row is
    // treated like a different one.
    const Case cases[] = {
        {"first sign-in, cloud behind", {false, "", "ann"}, 4, false},
        {"first sign-in, cloud ahead", {false, "", "ann"}, 30, true},
        {"first sign-in, cloud level", {false, "", "ann"}, 10, false},
        {"signed out of A, into B, cloud behind", {true, "ann", "bob"}, 4, true},
        {"signed out of A, back into A, cloud behind", {true, "ann", "ann"}, 4, false},
        {"signed out of A, back into A, cloud ahead", {true, "ann", "ann"}, 12, true},
        {"signed out with no name kept", {true, "", ""}, 4, true},
    };
    for (const Case& c : cases) {
        LevelManager* levels = deviceAt10(c.account);
        // The cloud's lastplay of 3 and its 777 coins match nothing on the device, so the checks
        // show which record was taken, and that it was taken whole.
        levels->LoadDataFromString(cloudDocument(c.cloudPlayable, 3, 777));
        strSaveData record = levels->getSaveData();
        if (c.adopted) {
            EXPECT_EQ(record.playableid, c.cloudPlayable) << c.name;
            EXPECT_EQ(record.currcoin, 777) << c.name;
            EXPECT_EQ(levels->getCurrMapId(), 3) << c.name;
        } else {
            EXPECT_EQ(record.playableid, 10) << c.name;
            EXPECT_EQ(record.currcoin, 3000) << c.name;
            EXPECT_EQ(levels->getCurrMapId(), 10) << c.name;
        }
        // The adopted record reaches the file with the next save only.
        EXPECT_EQ(intAt(readSaveFile(), 4), 3000) << c.name;
        // Dropping the managers makes the next row read its own files and settings instead of
        // carrying on with this row's record in memory.
        resetManagers();
    }
}

// An account with no progress on the service yet takes the device's progress, unless this device
// was signed out of another account: that one's progress is never handed on.
TEST_F(SaveMergeTest, EmptyDownloadKeepsThePlayersOwnProgressAndResetsAnotherAccounts) {
    struct Case {
        const char* name;
        Account account;
        bool fresh;
    };
    const Case cases[] = {
        {"first sign-in (played offline, then registered)", {false, "", "ann"}, false},
        {"signed out of A, back into A", {true, "ann", "ann"}, false},
        {"signed out of A, into a new B", {true, "ann", "bob"}, true},
        {"signed out with no name kept", {true, "", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCloud cloud;
        LevelManager* levels = deviceAt10(c.account);
        // The cloud is attached only after the device has been set up. The saves made by
        // deviceAt10 are thus not recorded, and exactly one upload is left to expect.
        levels->setProgressCloud(&cloud);
        GameManager::getInstance()->isSignedIn = true;
        levels->LoadDataFromString("");
        strSaveData record = levels->getSaveData();
        ASSERT_EQ(cloud.uploads.size(), 1u) << "the progress the account now has goes up";
        // This record starts as zeros and the document lists every field, so a match proves that
        // the upload alone carries the complete progress.
        strSaveData uploaded;
        ASSERT_TRUE(LevelManager::readSaveDocument(cloud.uploads[0], uploaded));
        expectSameRecord(uploaded, record);
        if (c.fresh) {
            EXPECT_TRUE(record.isfresh);
            EXPECT_EQ(record.currcoin, 1000);
            EXPECT_EQ(record.playableid, 0);
            EXPECT_EQ(levels->getCurrMapId(), 0);
            // Unlike an adopted document, the reset is saved at once, so the other account's 3000
            // coins are gone from the file as well.
            EXPECT_EQ(intAt(readSaveFile(), 4), 1000);
            EXPECT_EQ(readSaveFile()[0], 1);
        } else {
            // The device's progress was still flagged fresh while signed out; the save that
            // uploads it clears the flag.
            EXPECT_FALSE(record.isfresh);
            EXPECT_EQ(record.currcoin, 3000);
            EXPECT_EQ(record.playableid, 10);
            EXPECT_EQ(levels->getCurrMapId(), 10);
            EXPECT_EQ(intAt(readSaveFile(), 4), 3000);
        }
        // Sign-in is switched off before the next row builds its device. The reset then runs while
        // this row's cloud still exists, as the manager has been given its address.
        GameManager::getInstance()->isSignedIn = false;
        resetManagers();
    }
}

TEST_F(SaveMergeTest, UnreadableDownloadChangesNothing) {
    // With these accounts a readable document would be adopted and an empty one would reset the
    // record to 1000 coins. Keeping 3000 shows that broken text is treated as neither.
    LevelManager* levels = deviceAt10({true, "ann", "bob"});
    levels->LoadDataFromString("<savedata><currcoin>5");
    EXPECT_EQ(levels->getSaveData().currcoin, 3000);
    EXPECT_EQ(levels->getSaveData().playableid, 10);
}

} // namespace
} // namespace bq::test
