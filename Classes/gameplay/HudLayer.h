#pragma once
// The heads-up display above the board: target and progress, score, moves or seconds, coins,
// the power meter with its lamps and music, the level number, the pause and shuffle buttons, the
// booster bar, and every popup of a level.
//
//   HudLayer.cpp       layout; the frame: target chimes, power mode, display refresh, clock
//   HudControls.cpp    buttons, booster drag, continue, popups and hints

#include <array>
#include <climits>
#include <utility>

#include "engine/Layer.h"
#include "gameplay/GameplayTypes.h"

namespace engine {
class Label;
class Menu;
class Touch;
class Event;
class ProgressTimer;
class EventListenerTouchOneByOne;
}
class PopupPause;
class PopupSaveMe;
class PopupLose;
class PopupTarget;
class PopupWin;
class PopTutorial;
class PopupCoinShop;

class HudLayer : public engine::Layer, public EventPause, public EventPopup {
public:
    static HudLayer* create();
    HudLayer();
    bool init() override;
    void update(float dt) override;

    virtual EventHud* getListener() const { return listener; }
    virtual void setListener(EventHud* value) { listener = value; }
    virtual eTutorial getCurrTutType() const { return currTutType; }
    void onResume() override;
    void onPause() override;
    virtual bool getIsShowTut() const { return isShowTut; }
    virtual bool getIsShowGameOver() const { return isShowGameOver; }
    virtual bool getIsShowGameWin() const { return isShowGameWin; }
    virtual bool getIsShowTargetComplete() const { return isShowTargetComplete; }
    void onPopupClose(engine::Node* popup) override;
    void onPopupOpen(engine::Node* popup) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Called by the play field.
    void start();
    // The level is over (won or out of moves): the clock stops.
    void onGameOver(int unused);
    void onGameWin(int) {}
    void showLamp();
    void hideLamp();
    engine::Vec2 getProcessPos() const;
    std::array<engine::Vec2, 3> getPosForPets(int n) const;
    engine::Vec2 getPosByTag(int tag) const;

    void showTarget();
    void showTargetComplete();
    void showSaveMePopup();
    void showShopPopup();
    void showGameoverPopup();
    void showGameWinPoup();
    void onContinue();
    // Closes the out-of-moves popup of a level that turned out won; false when it is not up (or
    // already leaving, or the player has gone on to the lose popup).
    bool withdrawSaveMePopup();
    void showTutorial(eTutorial step);
    void hideTut();
    bool isItemUsing() const { return draggedItem != nullptr; }
    // The tutorial popup exists and is open.
    bool isTutorialOpen() const;
    // The tutorial popup is open on `step`.
    bool isTutorialShowingStep(eTutorial step) const;

    void onSelected(engine::Node* sender);
    bool getIsPaused() const { return isPaused; }
    float getClock() const { return clock; }
    engine::Node* getLampNode() const { return lampNode; }
    engine::Menu* getMenu() const { return menu; }

private:
    // The level clock counts down while the HUD is not paused and gives the level its time left.
    void stepClock(float dt);
    // The chime of a colour target reached this frame (its check mark not yet shown).
    void announceReachedTargets();
    // Power mode: while the meter is full the lamps burn (and their music plays) for ten seconds
    // of play, then the meter empties; otherwise the lamps follow the end-of-level popups.
    void stepPowerMode(float dt);
    // Counters, check marks and bars as the level stands; changes nothing but the display.
    void refreshDisplay();
    // Shows `format` of the numbers on `label` unless it shows them already (slot: which label).
    void showNumber(engine::Label* label, size_t slot, const char* format, int value, int second = 0);
    void onAnimStart(engine::Node* lamp);
    void createPopups();

    std::array<engine::Vec2, 9> labelPositions{};
    std::array<int, 9> labelSizes{25, 25, 25, 30, 30, 30, 30, 20, 35};
    float lampTimer = 10;
    // What the power bar shows this frame: the meter, the lamps' time left, or the meter just emptied.
    enum class PowerBarShows { METER, LAMP_TIME, EMPTIED };
    PowerBarShows powerBarShows = PowerBarShows::METER;
    // The numbers each counter label and then each booster-uses label shows.
    static constexpr size_t kCounterSlots = 9;  // the counter labels' tags: 0 to 8
    std::array<std::pair<int, int>, kCounterSlots + 2> shownNumbers = [] {
        std::array<std::pair<int, int>, kCounterSlots + 2> none{};
        none.fill({INT_MIN, INT_MIN});
        return none;
    }();
    float clock = 0;
    EventHud* listener = nullptr;
    engine::RefPtr<engine::Menu> menu;
    bool isPaused = true;
    eTutorial currTutType = kTutNone;
    engine::Node* draggedItem = nullptr;
    PopupPause* pausePopup = nullptr;
    PopupSaveMe* saveMePopup = nullptr;
    PopupLose* losePopup = nullptr;
    PopupTarget* targetPopup = nullptr;
    PopupWin* winPopup = nullptr;
    PopTutorial* tutorialPopup = nullptr;
    PopupCoinShop* coinShopPopup = nullptr;
    engine::Node* lampNode = nullptr;
    bool isShowTut = false;
    bool isShowGameOver = false;
    bool isShowGameWin = false;
    bool isShowTargetComplete = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};
