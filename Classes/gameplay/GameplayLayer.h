#pragma once
// The play field of one level: the physics world the pets fall and rest in, the list of pets,
// the obstacles, the chain being drawn and the end-of-level sequence.
//
// The implementation is split by concern:
//   GameplayLayer.cpp        set-up, world, obstacles, spawning, physics step, notifications
//   GameplayChain.cpp        touches → chain selection, candidates, chain markers, release
// with the chain's HUD markers in ChainMarkers and the blocked-link rule in LinkBlocking.
//   GameplayDestruction.cpp  scoring, popping, coins and energy, bombs
//   GameplayLoop.cpp         the frame step, refill, end of level, popups' handlers
//   GameplayBoosters.cpp     boosters dragged from the HUD, shuffle
//   GameplayTutorial.cpp     hints of the first three levels

#include <memory>
#include <vector>

#include "engine/Layer.h"
#include "gameplay/ChainMarkers.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/LinkBlocking.h"
#include "gameplay/Pet.h"

namespace engine {
class Sprite;
class Touch;
class Event;
class EventListenerTouchOneByOne;
}
class HudLayer;

// Chain rule distances, in points between pet centres.
constexpr int kLinkDistance = 349;
constexpr int kBombReach = 349;
// Points between the window's side edges and the walls: the art of the biggest pet (drawn 2.25
// radii high on a square box) reaches an eighth of its radius of 140 points past its body.
constexpr float kWallInset = 18;
constexpr int kBoosterBombReach = 399;
constexpr int kColorPetReach = 369;
constexpr int kExtraReach = 199;

class GameplayLayer : public engine::Layer,
                      public b2ContactListener,
                      public ObjectListener,
                      public EventHud,
                      public EventGameOver {
public:
    static GameplayLayer* create();
    GameplayLayer();
    ~GameplayLayer() override;
    bool init() override;

    // EventHud
    void onPowerActive() override;
    bool onUseItem(int index, engine::Vec2 point) override;
    void onItemMove(int index, engine::Vec2 point) override;
    void onItemUp() override;
    void onPause() override;
    bool isGameOverOrWin() override;
    void onResume() override;
    void onReOrder() override;

    // b2ContactListener: the board reads nothing from contacts.
    void BeginContact(b2Contact*) override {}
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Chain input, in metres.
    virtual bool MouseDown(const b2Vec2& point);
    virtual void MouseUp(const b2Vec2& point);
    virtual void MouseMove(const b2Vec2& point);

    b2World* getworld() override { return world.get(); }
    virtual HudLayer* getHud() const { return hud; }
    virtual void setHud(HudLayer* layer);

    // EventGameOver
    void onContinue() override;
    void onSkipLevel() override;
    void onRetry() override;
    void onBacktoMain() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Board
    engine::Vec2 getTrapPos(int side, int index) const;
    Pet* createPet(ePetType type, engine::Vec2 position);
    void startGame();
    void ticked(float dt);

    // Chain rules
    void checkNear(Pet* head);
    void checkExNear(Pet* head);
    void checkSameColor(Pet* pet);
    static double countDistanceFromPointToLine(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b);
    bool checkExist(Pet* pet) const;
    bool checkExExist(Pet* pet) const;
    int countSelectedPet() const;
    Pet* getReverseNodeFromPosition(Pet* head, int k) const;
    void clearNear();
    void clearExNear();
    void displayCountPet(Pet* pet);

    // Destruction, scoring and rewards
    static int scoreFor(const Pet* pet, bool scoreBooster);
    void onDestroyPet(Pet* pet);
    void onDestroyColor(Pet* pet);
    void onDestroyWinPet(Pet* bomb);
    void onPetTransform(Pet* pet);
    std::vector<Pet*> getBombPets() const;
    void onMoveEndEnergy(engine::Node* marker);
    void onMoveEndCoin(engine::Node* coin);

    // End of level
    void onShowGameover();
    void onShowGameWin();
    void restartEffect();
    void onSaveMePlayOn();
    void onSaveMeClose();
    void onSaveMeSkip();
    void onShowShop();

    // Hints of the first three levels
    bool isTutCondition(eTutorial step) const;
    void tutShowTutorial(eTutorial step);
    void tutTouchBegan(engine::Touch* touch);
    std::vector<Pet*> tutShowTutLinkWithPet(Pet* pet);
    std::vector<Pet*> tutSearchAllNearPoint(std::vector<Pet*> list);
    std::vector<Pet*> tutFindLowestLevelPets(const std::vector<Pet*>& group) const;
    std::vector<Pet*> tutFindLongestPath(const std::vector<Pet*>& path, const std::vector<Pet*>& group) const;

    // Read-only views for the HUD, tests and the bot.
    const std::vector<engine::RefPtr<Pet>>& getPets() const { return pets; }
    Pet* getChainHead() const { return chainHead; }
    bool getIsInputLocked() const { return isInputLocked; }
    engine::Sprite* getTrapSprite() const { return trapSprite; }
    const b2World& getWorld() const { return *world; }
    const ChainMarkers& getChainMarkers() const { return markers; }
    bool containsPet(const Pet* pet) const;
    // The pet whose fixture contains `point` (metres), if any; `claimed` tells whether any
    // dynamic body was there at all.
    Pet* petAtPoint(const b2Vec2& point, bool* hitBody = nullptr) const;

private:
    friend class GameplayTestAccess;
    struct RemovedCounts { int normal = 0; int big = 0; };

    void buildWorld();
    void placeObstacles();
    void stepPhysics(float dt);
    void drawChain();
    RemovedCounts destroyMarkedPets();
    void refill(RemovedCounts removed);
    void runBonusStep(float dt, int movesLeftAtFrameStart);
    void announceCompletion();
    void warnFiveMovesLeft(int movesLeft);
    void runTutorialTimer(float dt);
    // An energy marker of the first or the last pet of a released chain is still flying.
    bool isLastEnergyInFlight() const;
    // Some pet marked for destruction has not popped yet (popping a chain takes 0.15 s a pet).
    bool isPopPending() const;
    // Judges a level that is over and not won: the held chain pops first, and the out-of-moves
    // popup opens only once nothing that could still reach the target is under way.
    void judgeOutOfMoves();
    // A level won while the out-of-moves popup was up: the popup goes and the win path is taken.
    void takeBackOutOfMoves();
    // The hints' idle time starts again (after a release or a shuffle).
    void restartHintIdle();
    void removeFromPets(Pet* pet);
    // Drops the chain being held, when `pet` is part of it, before the pet leaves the board: its
    // pets go back to normal and its markers go. Nothing may keep pointing at a departed pet.
    void releaseChainHolding(Pet* pet);
    void moveWheelIfDue();
    void addBlast(engine::Vec2 position);
    bool isBlocked(const Pet* head, const Pet* q, const LinkBlockRule& rule) const;
    void unmark(Pet* q);

    HudLayer* hud = nullptr;
    ChainMarkers markers;
    float tutTimer = 5;
    // A touch the board claimed is still down: the hints' idle time does not run.
    bool isFingerDown = false;
    // Pets taken off the board whose pop is still to come.
    int popsWaiting = 0;
    std::vector<engine::RefPtr<Pet>> pets;
    std::vector<engine::RefPtr<Pet>> exPets;
    std::unique_ptr<b2World> world;
    Pet* chainHead = nullptr;
    int trapSide = -1;
    int chainCount = 0;
    b2Body* trapBody = nullptr;
    engine::Sprite* trapSprite = nullptr;
    float winTimer = 4;
    bool isInputLocked = false;
    bool isBonusRunning = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};
