#pragma once
// A level with its HUD and popups, the platform side recorded, the notifications of the
// out-of-moves popup logged, and taps on nodes through the real touch dispatch.

#include <array>
#include <string>
#include <vector>

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "gameplay/HudTags.h"
#include "gameplay/PopTutorial.h"
#include "screens/PopupLose.h"
#include "screens/PopupPause.h"
#include "screens/PopupSaveMe.h"
#include "screens/PopupTarget.h"
#include "screens/PopupWin.h"
#include "support/GameplayFixture.h"
#include "support/PlatformRecorder.h"

namespace bq::test {

// Forwards to the play field and counts what the HUD asks of it.
class CountingEventHud : public EventHud {
public:
    explicit CountingEventHud(EventHud* inner) : inner(inner) {}
    void onPowerActive() override { inner->onPowerActive(); }
    bool onUseItem(int index, engine::Vec2 point) override {
        ++uses;
        return inner->onUseItem(index, point);
    }
    void onItemMove(int index, engine::Vec2 point) override { inner->onItemMove(index, point); }
    void onItemUp() override {
        ++itemUps;
        inner->onItemUp();
    }
    void onPause() override {
        ++pauses;
        inner->onPause();
    }
    void onResume() override {
        ++resumes;
        inner->onResume();
    }
    bool isGameOverOrWin() override { return inner->isGameOverOrWin(); }
    void onReOrder() override {
        ++reorders;
        inner->onReOrder();
    }
    EventHud* inner;
    int uses = 0, itemUps = 0, pauses = 0, resumes = 0, reorders = 0;
};

class PopupsFixture : public GameplayFixture {
protected:
    static constexpr int kLoseTag = kLosePopupTag, kSaveMeTag = kSaveMePopupTag, kPauseTag = kPausePopupTag,
                         kTargetTag = kTargetPopupTag, kWinTag = kWinPopupTag, kTutorialTag = kTutorialPopupTag,
                         kShopTag = kCoinShopPopupTag;

    void SetUp() override {
        GameplayFixture::SetUp();
        platform = std::make_unique<PlatformRecorder>();
        auto* center = engine::NotificationCenter::getInstance();
        for (const char* name : {"saveme_playon", "saveme_skip", "saveme_close", "show_shop"})
            center->addObserver(this, name, [this, name](engine::Ref*) { posted.emplace_back(name); });
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        GameplayFixture::TearDown();
        platform.reset();
    }

    // A running level whose target popup has already gone (startLevel waits it out).
    GameplayLayer* playLevel(const strMapData& map, int index = 3) {
        startLevel(map, index);
        startTicking();
        step();
        return layer;
    }

    // As startLevel, with boosters chosen for the run (choosing them before the level starts,
    // as the booster popup does, since starting a level clears the choice).
    GameplayLayer* startLevelWithBoosters(const strMapData& map, int index, std::array<bool, kBoosterCount> chosen) {
        levels->playLevel(index);
        levels->setMapData(map);
        levels->resetCurrentData();
        levels->setItemSelecteds(chosen.data());
        auto* gameplay = GameplayScene::create();
        director->replaceScene(gameplay);
        step();
        layer = gameplay->getGameplayLayer();
        layer->stopAllActions();
        layer->getworld()->SetGravity(b2Vec2(0, 0));
        return layer;
    }

    HudLayer* hud() const { return layer->getHud(); }
    template <class T>
    T* popup(int tag) const {
        return dynamic_cast<T*>(hud()->getChildByTag(tag));
    }
    engine::Node* pauseButton() const { return hud()->getMenu()->getChildByTag(kPauseButtonTag); }
    engine::Node* shuffleButton() const { return hud()->getMenu()->getChildByTag(kShuffleButtonTag); }

    // The window point at the middle of a node.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    void tapAt(engine::Vec2 p) { tap(p.x, p.y); }
    void tapNode(const engine::Node* node) { tapAt(centreOf(node)); }
    // The menu item named `name` in `menu`.
    static engine::Node* item(engine::Menu* menu, const std::string& name) { return menu->getChildByName(name); }

    // Opens the win popup as the HUD does and waits until its buttons have popped in; its button with `tag`.
    engine::Node* openWinButton(int tag) {
        hud()->showGameWinPoup();
        stepFor(2.5f);
        return popup<PopupWin>(kWinTag)->getMenu()->getChildByTag(tag);
    }
    // Opens the lose popup as the HUD does and lets it finish opening; its button named `name`.
    engine::Node* openLoseButton(const char* name) {
        hud()->showGameoverPopup();
        stepFor(0.6f);
        return item(popup<PopupLose>(kLoseTag)->getMenu(), name);
    }

    // Makes the out-of-moves popup open as the play field does, and lets it finish opening.
    void runOutOfMoves() {
        strCurrentData now = levels->getCurrentData();
        if (levels->getMapData().timetype == 0) levels->setPlayTime(0);
        else levels->addStep(-now.movesLeft);
        layer->onShowGameover();
        stepFor(0.6f);
    }

    int postedCount(const std::string& name) const {
        int n = 0;
        for (const auto& p : posted) n += p == name;
        return n;
    }

    std::unique_ptr<PlatformRecorder> platform;
    std::vector<std::string> posted;
};

// A popup that records its reports, with the time each arrived.
struct PopupReports : public EventPopup {
    struct Report {
        std::string what;
        double at;
        engine::Node* popup;
    };
    void onPopupClose(engine::Node* popup) override { reports.push_back({"close", now(), popup}); }
    void onPopupOpen(engine::Node* popup) override { reports.push_back({"open", now(), popup}); }
    static double now() { return engine::Director::getInstance()->getElapsedTime(); }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& r : reports) n += r.what == what;
        return n;
    }
    std::vector<Report> reports;
};

} // namespace bq::test
