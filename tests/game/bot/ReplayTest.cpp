// [Game][Replay] a bot run recorded and played back ends in exactly the same state.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bot/Autoplay.h"
#include "bot/FreshRun.h"
#include "bot/Replay.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

// Plays a level with the bot while recording its input, then feeds the recording to a fresh run
// and expects the same end state. The recording passes through its text form in between, and
// another level is played before the playback, so neither memory nor leftover game state can carry
// the result over. Both end states come from the same capture helper, taken right after the
// respective run and before another level starts. Further tests feed damaged text, oversized files
// and bad level lists to the parsers and expect a refusal.
struct FinalState {
    int score = 0, coins = 0, movesLeft = 0;
    std::vector<uint8_t> saveFile;
    std::vector<uint32_t> board;  // every pet: x and y bits, type and colour
};

// Compares floats by their bits, so a difference in the last binary place already counts as a
// different board. memcpy reads the representation without breaking the aliasing rules that a
// pointer cast would.
uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

class ReplayRun : public GameplayFixture {
protected:
    // Must run while the finished level is still loaded, since score, moves and pets are read from
    // the live game. Without a play field the board list stays empty.
    FinalState capture() const {
        FinalState state;
        strCurrentData current = levels->getCurrentData();
        state.score = current.score;
        state.movesLeft = current.movesLeft;
        state.coins = levels->getSaveData().currcoin;
        state.saveFile = readSaveFile();
        if (GameplayLayer* board = AutoplayBot::findPlayField()) {
            // The pets are stored in the order the board holds them, so two boards with equal pets
            // in a different order do not compare equal.
            for (const auto& pet : board->getPets()) {
                state.board.push_back(bitsOf(pet->getPositionX()));
                state.board.push_back(bitsOf(pet->getPositionY()));
                // Packs type and colour into one value, unambiguous while colours stay below 16:
                // type 1 with colour 2 gives 18.
                state.board.push_back(static_cast<uint32_t>(pet->getPetType() * 16 + pet->getPetColor()));
            }
        }
        return state;
    }
};

TEST_F(ReplayRun, ABotRunPlayedBackEndsWithTheSameScoreCoinsSaveAndBoard) {
    Replay recording;
    FinalState recorded;
    {
        // The recorder takes the seed first and the level second, while the run below takes the
        // level first. It exists before the run starts, so that input from the first frame on can
        // be recorded, and its scope ends before anything else is played.
        ReplayRecorder recorder(7, 1);
        AutoplayResult result = runAutoplayLevel(1, 7);
        ASSERT_TRUE(result.won);
        recording = recorder.finish();
        recorded = capture();
    }
    // Without recorded events the playback would be a run without input, and comparing it would
    // say nothing about replaying.
    ASSERT_FALSE(recording.events.empty());
    // Through the file format, as the host writes and reads it.
    auto reread = Replay::fromText(recording.toText());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->events.size(), recording.events.size());

    // Something else happens in between: the replay must not depend on it.
    runAutoplayLevel(2, 3);

    // Level and seed come from the reread text rather than from the constants above, so the header
    // of the format is tested along with the events.
    startFreshRun(reread->level, reread->seed);
    // Input is fed before each frame is stepped, so the frame that follows handles it. The loop
    // ends when the player reports that it has nothing more to feed.
    ReplayPlayer player(*reread);
    while (player.feed()) director->stepFrame();
    FinalState replayed = capture();

    EXPECT_EQ(replayed.score, recorded.score);
    EXPECT_EQ(replayed.coins, recorded.coins);
    EXPECT_EQ(replayed.movesLeft, recorded.movesLeft);
    EXPECT_EQ(replayed.saveFile, recorded.saveFile);
    EXPECT_EQ(replayed.board, recorded.board);
}

// No level is played here: a recorder finished at once already carries the fingerprint of its
// level, here level 5 with seed 3.
TEST_F(ReplayRun, ARecordingKeepsItsLevelsDefinitionAndIsRefusedOnceTheLevelChanged) {
    Replay recording;
    {
        ReplayRecorder recorder(3, 5);
        recording = recorder.finish();
    }
    auto reread = Replay::fromText(recording.toText());
    ASSERT_TRUE(reread);
    ASSERT_TRUE(reread->levelData);
    EXPECT_EQ(*reread->levelData, levelDataFingerprint(5));
    EXPECT_TRUE(reread->matchesLevelData());
    EXPECT_NE(levelDataFingerprint(5), levelDataFingerprint(6)) << "levels of other targets differ";

    // A copy, because the original's fingerprint is needed again once the level table has changed.
    Replay older = *reread;
    older.levelData.reset();  // recorded before the definition was kept, with the old side walls
    std::string olderError;
    EXPECT_FALSE(older.matchesLevelData(&olderError));
    EXPECT_NE(olderError.find("before the play field's side walls moved"), std::string::npos) << olderError;

    // The level table is changed afterwards (here: another pack's, where level 5 differs).
    files->setResourceRoot(std::string(BQ_FIXTURES_DIR) + "/levels");
    // The root and the search paths are switched before loadMaps, which then reads the other
    // pack's table.
    files->setSearchPaths({});
    levels->loadMaps();
    // Guards the checks below: if both packs had the same level 5, the recording would rightly
    // still match.
    ASSERT_NE(levelDataFingerprint(5), *reread->levelData);
    std::string error;
    EXPECT_FALSE(reread->matchesLevelData(&error));
    EXPECT_NE(error.find("level 5 or the play field's rules have changed"), std::string::npos) << error;
}

// A text without a seed line is not refused for that reason, as the next test shows by accepting
// one. The end count 18446744073709551615 is the largest 64-bit value, so adding one to it would
// give 0, and 8000001 is one frame past the longest recording.
TEST(ReplayFormat, DamagedRecordingsAreRefusedWithAReason) {
    struct Case { const char* what; const char* text; } cases[] = {
        {"not a recording", "hello\n"},
        {"cut short", "bramblequox-replay 1\nseed 1\nlevel 1\nframe-time 0x1.111112p-6\n12 down 0 0x1p+8 0x1p+9 10\n"},
        {"bad level", "bramblequox-replay 1\nseed 1\nlevel 900\nend 5\n"},
        {"bad level data", "bramblequox-replay 1\nseed 1\nlevel 1\nlevel-data 12x4\nend 5\n"},
        {"level data too long", "bramblequox-replay 1\nseed 1\nlevel 1\nlevel-data 123456789\nend 5\n"},
        {"bad event", "bramblequox-replay 1\nseed 1\nlevel 1\n12 wiggle 0 1 1 0\nend 5\n"},
        {"out of order", "bramblequox-replay 1\nlevel 1\n12 down 0 1 1 0\n3 up 0 1 1 0\nend 20\n"},
        // Frame counts that would run for ever, or wrap around to one that does.
        {"endless", "bramblequox-replay 1\nlevel 1\nend 18446744073709551615\n"},
        {"past the longest", "bramblequox-replay 1\nlevel 1\nend 8000001\n"},
        {"negative end", "bramblequox-replay 1\nlevel 1\nend -1\n"},
        {"no end count", "bramblequox-replay 1\nlevel 1\nend\n"},
        {"negative frame", "bramblequox-replay 1\nlevel 1\n-3 down 0 1 1 0\nend 20\n"},
        {"huge frame", "bramblequox-replay 1\nlevel 1\n99999999999999999999999 down 0 1 1 0\nend 20\n"},
        {"event after the end", "bramblequox-replay 1\nlevel 1\n30 down 0 1 1 0\nend 20\n"},
        {"not a key", "bramblequox-replay 1\nlevel 1\n3 keydown 0 0 0 99\nend 20\n"},
        {"negative key", "bramblequox-replay 1\nlevel 1\n3 keydown 0 0 0 -1\nend 20\n"},
        {"negative finger", "bramblequox-replay 1\nlevel 1\n3 down -2 1 1 0\nend 20\n"},
        {"not a number", "bramblequox-replay 1\nlevel 1\n3 down 0 nan 1 0\nend 20\n"},
        {"infinite", "bramblequox-replay 1\nlevel 1\n3 down 0 1 inf 0\nend 20\n"},
        {"trailing text", "bramblequox-replay 1\nlevel 1\n3 down 0 1x 1 0\nend 20\n"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Replay::fromText(c.text, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The limits are inclusive: an event on frame 8000000 is taken when the end count is also 8000000.
// The coordinate -0x1p+3 is a hexadecimal float, -8, so negative positions are valid even though
// negative fingers and frames are not.
TEST(ReplayFormat, TheLongestRecordingIsTakenAndFilesBeyondTheLimitsAreNot) {
    auto longest = Replay::fromText("bramblequox-replay 1\nlevel 1\n8000000 up 0 -0x1p+3 0 10\nend 8000000\n");
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->frames, Replay::kMaxFrames);
    EXPECT_EQ(longest->events.at(0).input.key, engine::KeyCode::OTHER);

    // mkdtemp replaces the six X in place, so the pattern has to be a writable array, and the path
    // is copied from it only afterwards.
    char pattern[] = "/tmp/bq-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The newlines alone fill the size limit, and the header and end line push the file past it.
    std::string big = "bramblequox-replay 1\nlevel 1\n" + std::string(Replay::kMaxBytes, '\n') + "end 5\n";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(dir + "/big.rec") << big;
    struct Case { std::string path; const char* says; };
    const Case cases[] = {
        {dir + "/big.rec", "larger than 32 MB"},
        {"/dev/zero", "larger than 32 MB"},  // never ends: read up to the limit only
        {dir, "is a directory"},
        {dir + "/none.rec", "cannot read"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Replay::load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
    std::filesystem::remove_all(dir);
}

// An empty list is how the parser reports a refusal. Ranges are expanded in order with both ends
// included, and 100 is accepted while a range reaching 101 is refused as a whole.
TEST(AutoplayLevels, LevelListsParseOrAreRefused) {
    EXPECT_EQ(parseLevelList("1-3,7"), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(parseLevelList("100"), (std::vector<int>{100}));
    // 4294967297 and 4294967296-4294967298 wrap around to 1 and 0-2 in 32 bits.
    for (const char* bad : {"", "0", "5-2", "1-101", "a", "1,,2", "3-", "1,", "-3", "+5", " 5", "5 ", "1-2-3", "0001",
                            "4294967297", "4294967296-4294967298", "1-4294967297", "99999999999999999999"})
        EXPECT_TRUE(parseLevelList(bad).empty()) << bad;
}

} // namespace
} // namespace bq::test
