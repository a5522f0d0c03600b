#pragma once
// A bot that plays the whole game as a player would, from the title screen on: PLAY on the
// title, the marker's level on the level map, PLAY in the booster popup (buying a booster now and
// then; when the coins fall short of the one it wants, it closes the popup, buys coins in the
// map's coin shop and opens the popup again), the level itself (the autoplay bot's fingers), then
// NEXT after a win or RETRY after a loss, until it has won the levels asked for. It reads the screens and acts only
// through touches queued on the director; it never changes game state itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bot/Autoplay.h"

namespace engine {
class Node;
class Scene;
}
class PopupCoinShop;
class PopupSelectItem;
class SelectLevelScene;

// One level played, from its booster popup to its end.
struct CampaignLevel {
    int level = 0;  // 1-based
    bool won = false;
    int score = 0;
    int stars = 0;
    int coinsBefore = 0;  // when the booster popup opened, before anything was bought
    int coinsAfter = 0;   // when the level ended, coins collected in play included
    int booster = -1;     // the booster bought in the popup (0 to 3), or -1
    bool shopVisited = false;  // the coin shop was visited before the level
    int coinsBought = 0;       // what the shop credited then
};

struct CampaignOptions {
    int levelsToWin = 1;
    // Every this many levels started, a booster is bought when one is unlocked and affordable.
    int buyEvery = 3;
    // When the booster of a buying turn costs more than the coins, the coin shop is visited.
    bool shopping = true;
    // Frames to wait for the store's answer before leaving the shop without it.
    uint64_t storePatienceFrames = 180;
    // A level lost this often stops the campaign: the bot cannot get further.
    int maxAttemptsPerLevel = 10;
    // A screen other than a level that has not moved on after this many frames is stuck.
    uint64_t patienceFrames = 60 * 60;
    AutoplayOptions play;
};

class CampaignBot {
public:
    explicit CampaignBot(CampaignOptions options);
    ~CampaignBot();

    // Looks at the running scene and queues this frame's touches. Call once before each frame.
    void think();
    // Done: the levels were won and the map shown after the last, or the bot is stuck.
    bool isFinished() const { return finished_; }
    bool isStuck() const { return !stuckReason_.empty(); }
    const std::string& getStuckReason() const { return stuckReason_; }
    const std::vector<CampaignLevel>& getLevels() const { return levels_; }
    int getLevelsWon() const { return levelsWon_; }
    // The scenes in the order they were shown: "title", "loading", "map", "level 3", ...
    const std::vector<std::string>& getTrail() const { return trail_; }
    uint64_t getFrames() const { return frame_; }

    // Told as each level ends.
    std::function<void(const CampaignLevel&)> onLevelDone;

private:
    enum class Screen { None, Title, Loading, Map, Level, Other };

    Screen lookAtScene(engine::Scene* scene);
    void onTitle(engine::Scene* scene);
    void onMap(SelectLevelScene* map);
    void onBoosterPopup(PopupSelectItem* popup);
    void onShop(PopupCoinShop* shop);
    void onLevel();
    void levelEnded(const AutoplayResult& result);
    // The booster to buy for this start, or -1.
    int chooseBooster() const;
    // The booster this buying turn wants (unlocked, affordable or not), or -1.
    int wantedBooster() const;
    bool tap(engine::Node* node, uint64_t thenWait);
    void stop(const std::string& reason);

    CampaignOptions options_;
    uint64_t frame_ = 0;
    uint64_t waitUntil_ = 0;
    uint64_t arrivedAt_ = 0;  // the frame the current screen was first seen
    Screen screen_ = Screen::None;
    bool seenTitle_ = false;
    bool finished_ = false;
    std::string stuckReason_;
    std::vector<std::string> trail_;
    std::vector<CampaignLevel> levels_;
    int levelsWon_ = 0;
    int levelsStarted_ = 0;
    std::vector<int> attempts_;  // by level index

    // The level being started or played.
    CampaignLevel current_;
    bool startRecorded_ = false;  // current_ holds this start's level and coins
    bool boosterTapped_ = false;  // in this opening of the popup
    bool playTapped_ = false;
    // The coin shop visit of this start.
    enum class Shopping { None, Wanted, Paying, Leaving, Done };
    Shopping shopping_ = Shopping::None;
    int shopCoinsBefore_ = 0;
    uint64_t paidAt_ = 0;
    std::unique_ptr<AutoplayBot> autoplay_;
    bool levelRecorded_ = false;
};

// Starts a campaign run the same way every time: audio stopped, a fresh save, the game's random
// numbers seeded with `seed`, and the title screen shown from the next frame.
void startFreshCampaign(long seed);

// The highest level the save file on disk has reached (1-based), or 0 when it cannot be read.
int savedHighestLevel();
