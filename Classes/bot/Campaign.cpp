#include "bot/Campaign.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "GameManager.h"
#include "GameRecords.h"
#include "LevelManager.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/GameplayScene.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"
#include "screens/ItemLevel.h"
#include "screens/MenuLayer.h"
#include "screens/MenuScene.h"
#include "screens/PopupCoinShop.h"
#include "screens/PopupLose.h"
#include "screens/PopupSaveMe.h"
#include "screens/PopupSelectItem.h"
#include "screens/PopupWin.h"
#include "screens/SelectLevelLayer.h"
#include "screens/SelectLevelScene.h"

using namespace engine;

namespace {
constexpr int kFinger = 0;
// A tap that should have changed the screen is repeated after this long (a full-screen advert,
// say, took it).
constexpr uint64_t kRetryFrames = 60;
// Frames to let a screen settle before the first tap (opening animations, the title's bounce).
constexpr uint64_t kSettleFrames = 40;
// The map opens the booster popup by itself 2 s after a level asked for it.
constexpr uint64_t kOwnPopupFrames = 60 * 3;
// The win popup's NEXT button.
constexpr int kWinNextTag = 3;

bool visibleToTheTop(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

Vec2 centreOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

// A popup that has finished opening and is not closing.
bool standsOpen(const BasePopup* popup) {
    return popup && popup->isShow() && !popup->isClosing() && popup->getBackground() &&
           popup->getBackground()->getScale() > 0.999f;
}

int coins() { return LevelManager::getInstance()->getSaveData().currcoin; }
}

CampaignBot::CampaignBot(CampaignOptions options) : options_(options), attempts_(kMaxLevels, 0) {}

CampaignBot::~CampaignBot() = default;

bool CampaignBot::tap(Node* node, uint64_t thenWait) {
    if (!node || !visibleToTheTop(node)) return false;
    const Vec2 p = centreOf(node);
    Director::getInstance()->queueTouchBegan(kFinger, p);
    Director::getInstance()->queueTouchEnded(kFinger, p);
    waitUntil_ = frame_ + thenWait;
    return true;
}

void CampaignBot::stop(const std::string& reason) {
    stuckReason_ = reason;
    finished_ = true;
}

CampaignBot::Screen CampaignBot::lookAtScene(Scene* scene) {
    if (!scene) return Screen::None;
    if (dynamic_cast<MenuScene*>(scene)) return Screen::Title;
    if (dynamic_cast<SelectLevelScene*>(scene)) return Screen::Map;
    if (dynamic_cast<GameplayScene*>(scene)) return Screen::Level;
    return GameManager::getInstance()->getCurrentSceneId() == kSceneLoading ? Screen::Loading : Screen::Other;
}

void CampaignBot::think() {
    ++frame_;
    if (finished_) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    Screen now = lookAtScene(scene);
    // The campaign starts at the title: whatever ran before it (the scene a previous run ended
    // on, still shown until the title replaces it) is not looked at.
    if (!seenTitle_) {
        if (now == Screen::Title) seenTitle_ = true;
        else now = Screen::None;
    }
    if (now != screen_) {
        screen_ = now;
        arrivedAt_ = frame_;
        waitUntil_ = frame_ + kSettleFrames;
        switch (now) {
        case Screen::Title: trail_.emplace_back("title"); break;
        case Screen::Loading: trail_.emplace_back("loading"); break;
        case Screen::Map:
            trail_.emplace_back("map");
            startRecorded_ = boosterTapped_ = playTapped_ = false;
            shopping_ = Shopping::None;
            autoplay_.reset();
            // The last level asked for has been won and recorded: the map shows what comes next.
            if (levelsWon_ >= options_.levelsToWin) {
                finished_ = true;
                return;
            }
            break;
        case Screen::Level:
            trail_.emplace_back("level " + std::to_string(LevelManager::getInstance()->getCurrMapId() + 1));
            autoplay_ = std::make_unique<AutoplayBot>(options_.play);
            levelRecorded_ = false;
            break;
        case Screen::None: break;
        case Screen::Other:
            trail_.emplace_back("scene " + std::to_string(GameManager::getInstance()->getCurrentSceneId()));
            break;
        }
    }
    if (now == Screen::Level) {
        onLevel();
        return;
    }
    if (frame_ - arrivedAt_ > options_.patienceFrames) {
        stop("stuck on " + (trail_.empty() ? std::string("no scene") : trail_.back()));
        return;
    }
    if (frame_ < waitUntil_) return;
    if (now == Screen::Title) onTitle(scene);
    else if (now == Screen::Map) onMap(static_cast<SelectLevelScene*>(scene));
}

void CampaignBot::onTitle(Scene* scene) {
    MenuLayer* layer = static_cast<MenuScene*>(scene)->getMenuLayer();
    Node* play = layer && layer->getMenu() ? layer->getMenu()->getChildByTag(kMenuPlay) : nullptr;
    if (!tap(play, kRetryFrames)) stop("the title has no PLAY button");
}

void CampaignBot::onMap(SelectLevelScene* map) {
    auto* popup = dynamic_cast<PopupSelectItem*>(map->getSelectItemPopup());
    if (!popup) {
        stop("the level map has no booster popup");
        return;
    }
    auto* shop = dynamic_cast<PopupCoinShop*>(map->getCoinShopPopup());
    if (shop && shop->isShow()) {
        if (standsOpen(shop)) onShop(shop);
        return;
    }
    if (popup->isShow()) {
        if (standsOpen(popup)) onBoosterPopup(popup);
        return;
    }
    if (playTapped_) return;  // the level is on its way
    boosterTapped_ = false;   // the popup opens afresh
    SelectLevelLayer* layer = map->getLayer();
    if (shopping_ == Shopping::Wanted) {
        Node* addCoin = layer && layer->getLevelMenu() ? layer->getLevelMenu()->getChildByTag(kMapAddCoin) : nullptr;
        if (!tap(addCoin, kRetryFrames)) stop("the level map has no add-coin button");
        return;
    }
    LevelManager* levels = LevelManager::getInstance();
    // After a level the map opens the popup by itself; a player waits for it.
    if (levels->getIsShowPopItem() && shopping_ == Shopping::None && frame_ - arrivedAt_ < kOwnPopupFrames) return;
    ItemLevel* node = layer ? layer->markerNodeFor(levels->getCurrMapId()) : nullptr;
    Node* button = node && node->getMenu() && !node->getMenu()->getChildren().empty()
                       ? node->getMenu()->getChildren().front()
                       : nullptr;
    // A node still showing its unlock effect is not open yet: tapped again a second later.
    if (!tap(button, kRetryFrames)) waitUntil_ = frame_ + kRetryFrames;
}

int CampaignBot::wantedBooster() const {
    if (options_.buyEvery <= 0 || levelsStarted_ % options_.buyEvery != options_.buyEvery - 1) return -1;
    const strSaveData save = LevelManager::getInstance()->getSaveData();
    // Turn by turn a different booster is wanted first.
    const int first = (levelsStarted_ / options_.buyEvery) % kBoosterCount;
    for (int k = 0; k < kBoosterCount; ++k) {
        const int slot = (first + k) % kBoosterCount;
        if (save.items[slot]) return slot;
    }
    return -1;
}

int CampaignBot::chooseBooster() const {
    const int wanted = wantedBooster();
    if (wanted < 0) return -1;
    const strSaveData save = LevelManager::getInstance()->getSaveData();
    // The wanted one, else the next unlocked one the coins reach.
    for (int k = 0; k < kBoosterCount; ++k) {
        const int slot = (wanted + k) % kBoosterCount;
        if (save.items[slot] && save.currcoin >= kItemPrices[slot]) return slot;
    }
    return -1;
}

void CampaignBot::onShop(PopupCoinShop* shop) {
    switch (shopping_) {
    case Shopping::Wanted: {
        // The smallest package that makes the wanted booster affordable (the largest otherwise).
        const int wanted = wantedBooster();
        const int missing = wanted >= 0 ? kItemPrices[wanted] - coins() : 1;
        int package = kCoinPackageCount - 1;
        for (int i = kCoinPackageCount - 1; i >= 0; --i)
            if (kCoinPackageCoins[i] >= missing) package = i;
        shopCoinsBefore_ = coins();
        if (!tap(shop->getMenu() ? shop->getMenu()->getChildByTag(package) : nullptr, 1)) {
            stop("the coin shop has no package " + std::to_string(package));
            return;
        }
        current_.shopVisited = true;
        shopping_ = Shopping::Paying;
        paidAt_ = frame_;
        return;
    }
    case Shopping::Paying:
        // The store answers a moment later; a declined or cancelled purchase credits nothing.
        if (coins() == shopCoinsBefore_ && frame_ - paidAt_ < options_.storePatienceFrames) return;
        current_.coinsBought = coins() - shopCoinsBefore_;
        shopping_ = Shopping::Leaving;
        [[fallthrough]];
    case Shopping::Leaving:
    case Shopping::Done:
    case Shopping::None:
        // Closed until it goes (a tap while it opened may have missed).
        if (shopping_ == Shopping::Leaving) shopping_ = Shopping::Done;
        tap(shop->getMenu() ? shop->getMenu()->getChildByName("itemclose") : nullptr, kRetryFrames);
        return;
    }
}

void CampaignBot::onBoosterPopup(PopupSelectItem* popup) {
    LevelManager* levels = LevelManager::getInstance();
    if (!startRecorded_) {
        startRecorded_ = true;
        current_ = CampaignLevel{};
        current_.level = levels->getTempLevel() + 1;
        current_.coinsBefore = coins();
    }
    if (!boosterTapped_) {
        boosterTapped_ = true;
        const int wanted = wantedBooster();
        if (options_.shopping && shopping_ == Shopping::None && wanted >= 0 && coins() < kItemPrices[wanted]) {
            // Too dear: the popup is closed, coins are bought on the map, and the popup opened again.
            shopping_ = Shopping::Wanted;
            if (!tap(popup->getMenu()->getChildByName("itemclose"), kRetryFrames)) stop("the booster popup has no close button");
            return;
        }
        const int slot = chooseBooster();
        if (slot >= 0) {
            tap(popup->getSlot(slot), 20);
            return;
        }
    }
    if (shopping_ == Shopping::Wanted) {
        // Still open a second later: closed again.
        tap(popup->getMenu()->getChildByName("itemclose"), kRetryFrames);
        return;
    }
    if (!playTapped_) {
        for (int slot = 0; slot < kBoosterCount; ++slot)
            if (popup->isSelected(slot)) current_.booster = slot;
        const int index = levels->getTempLevel();
        if (index >= 0 && index < kMaxLevels &&
            ++attempts_[static_cast<size_t>(index)] > options_.maxAttemptsPerLevel) {
            stop("level " + std::to_string(index + 1) + " lost " + std::to_string(options_.maxAttemptsPerLevel) +
                 " times");
            return;
        }
        ++levelsStarted_;
        playTapped_ = true;
    }
    // Still open a second later: the tap went elsewhere, and PLAY is tapped again.
    if (!tap(popup->getMenu()->getChildByTag(PopupSelectItem::kPlayTag), kRetryFrames)) stop("the booster popup has no PLAY");
}

void CampaignBot::onLevel() {
    if (!autoplay_) return;
    if (!autoplay_->isFinished()) {
        autoplay_->think();
        if (!autoplay_->isFinished()) return;
    }
    const AutoplayResult& result = autoplay_->getResult();
    if (!levelRecorded_) {
        levelRecorded_ = true;
        if (result.timedOut) {
            stop("level " + std::to_string(result.level) + " did not end");
            return;
        }
        levelEnded(result);
    }
    if (frame_ < waitUntil_) return;
    // A level that runs longer than the patience without its end popup being taken is stuck.
    if (frame_ - arrivedAt_ > options_.play.frameLimit + options_.patienceFrames) {
        stop("stuck after level " + std::to_string(result.level));
        return;
    }
    GameplayLayer* board = AutoplayBot::findPlayField();
    HudLayer* hud = board ? board->getHud() : nullptr;
    if (!hud) return;
    if (result.won) {
        auto* win = dynamic_cast<PopupWin*>(hud->getChildByTag(kWinPopupTag));
        Node* next = win && win->getMenu() ? win->getMenu()->getChildByTag(kWinNextTag) : nullptr;
        // Its buttons pop in one after another; a player taps NEXT once it has.
        if (next && next->getScale() > 0.99f && standsOpen(win)) tap(next, kRetryFrames);
    } else {
        // Out of moves: the offer to play on is turned down (closed until it goes), then the
        // lose popup's RETRY is tapped once it stands open.
        auto* saveMe = dynamic_cast<PopupSaveMe*>(hud->getChildByTag(kSaveMePopupTag));
        auto* lose = dynamic_cast<PopupLose*>(hud->getChildByTag(kLosePopupTag));
        if (saveMe && saveMe->isShow()) {
            if (standsOpen(saveMe) && saveMe->getMenu()) tap(saveMe->getMenu()->getChildByName("close"), kRetryFrames);
        } else if (standsOpen(lose) && lose->getMenu()) {
            tap(lose->getMenu()->getChildByName("replayitem"), kRetryFrames);
        }
    }
}

void CampaignBot::levelEnded(const AutoplayResult& result) {
    current_.level = LevelManager::getInstance()->getCurrMapId() + 1;
    current_.won = result.won;
    current_.score = result.score;
    current_.stars = result.stars;
    current_.coinsAfter = coins();
    if (result.won) ++levelsWon_;
    levels_.push_back(current_);
    if (onLevelDone) onLevelDone(current_);
}

void startFreshCampaign(long seed) {
    AudioEngine::stopAll();
    GameManager* game = GameManager::getInstance();
    game->isLampMusic = false;
    LevelManager* levels = LevelManager::getInstance();
    levels->createDataUser();
    levels->advanceMarker = false;
    levels->setIsShowPopItem(false);
    levels->setIsNewLevelUnlocked(false);
    game->runSceneWithID(kSceneMenu);
    srand48(seed);
}

int savedHighestLevel() {
    std::ifstream file(LevelManager::getInstance()->getSaveFilePath(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() != kSaveDataSize) return 0;
    int32_t playable = 0;
    std::memcpy(&playable, bytes.data() + offsetof(strSaveData, playableid), sizeof playable);
    return playable + 1;
}
