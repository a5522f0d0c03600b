/*
 * Builds the board of one level and drives its physics. init() makes the HUD, background, world
 * and obstacles, then waits 3.5 seconds before startGame() drops the pets and schedules ticked(),
 * so the world stands still until then. From there stepPhysics() moves the bodies and copies their
 * places to the nodes that draw them. The list `pets` holds what is on the board: createPet()
 * fills it and removeFromPets() takes from it. Popups reach the layer through the HUD callbacks
 * and four notifications, which lock or unlock input and start levels.
 */
#include "gameplay/GameplayLayer.h"

#include <cstdio>
#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "gameplay/HudLayer.h"
#include "platform/GAManager.h"
#include "platform/FlurryHelper.h"

using namespace engine;

namespace {
constexpr int kObstacleTagBase = 12;
constexpr int kPetZ = 99;
constexpr int kHudZ = 2000;
}

GameplayLayer* GameplayLayer::create() { return createAndInit<GameplayLayer>(); }

GameplayLayer::GameplayLayer() {
    // The callbacks capture `this`, so the destructor has to remove each name added here. A new
    // notification needs its name in both places.
    auto* center = NotificationCenter::getInstance();
    center->addObserver(this, "saveme_close", [this](Ref*) { onSaveMeClose(); });
    center->addObserver(this, "saveme_playon", [this](Ref*) { onSaveMePlayOn(); });
    center->addObserver(this, "saveme_skip", [this](Ref*) { onSaveMeSkip(); });
    center->addObserver(this, "show_shop", [this](Ref*) { onShowShop(); });
}

GameplayLayer::~GameplayLayer() {
    auto* center = NotificationCenter::getInstance();
    for (const char* name : {"saveme_close", "saveme_playon", "saveme_skip", "show_shop"})
        center->removeObserver(this, name);
    // Pets still on the layer keep pointers to their bodies; the world goes first, so they must
    // forget them.
    // Hint searches link pets to each other (retained both ways): break the rings.
    for (auto& pet : pets) {
        pet->clearBody();
        pet->nearPets.clear();
    }
    // Pets already taken off `pets` can still be children of the layer while they wait to pop, so
    // the list alone does not reach them all.
    for (auto* child : getChildren()) {
        if (auto* pet = dynamic_cast<Pet*>(child)) {
            pet->clearBody();
            pet->nearPets.clear();
        }
    }
    pets.clear();
    exPets.clear();
    world.reset();
}

bool GameplayLayer::init() {
    if (!Layer::init()) return false;
    LevelManager* levels = LevelManager::getInstance();
    // Map ids count from 0 and the reported numbers from 1: id 0 is tracked as "Level_1".
    int levelNumber = levels->getCurrMapId() + 1;
    char action[16], label[32];
    std::snprintf(action, sizeof action, "%d", levelNumber);
    std::snprintf(label, sizeof label, "Level_%d", levelNumber);
    GAManager::trackingScreen("GamePlayScreen");
    FlurryHelper::trackingEvent("GamePlayScreen");
    GAManager::trackingEvent("UserLevels", action, label, 1);
    FlurryHelper::trackingEvent(label);

    // Has to be set before placeObstacles(), which passes it to getTrapPos() to choose the sides.
    trapSide = -1;
    chainCount = 0;
    trapBody = nullptr;
    trapSprite = nullptr;
    isInputLocked = false;
    tutTimer = 5;
    isFingerDown = false;
    popsWaiting = 0;

    setHud(HudLayer::create());
    if (hud) {
        hud->setListener(this);
        addChild(hud, kHudZ);
    }

    Size win = Director::getInstance()->getVisibleSize();
    if (Sprite* background = Sprite::create("bg_menu.jpg")) {
        // With the anchor and the position both at the lower left corner, what the scaled picture
        // has to spare runs off the top or the right and no gap opens at the left or bottom.
        background->setAnchorPoint(Vec2::ZERO);
        background->setPosition(Vec2::ZERO);
        // The picture covers the whole field whatever the window's aspect.
        Size size = background->getContentSize();
        if (size.width > 0 && size.height > 0)
            background->setScale(std::max(win.width / size.width, win.height / size.height));
        // The field lies in the dark: the picture at 55/255 of its light is what a black veil of
        // opacity 200 over it showed, one full-screen pass fewer every frame.
        background->setColor(Color3B{55, 55, 55});
        addChild(background, -100);
    }

    // The world comes first because placeObstacles() creates its bodies in it.
    buildWorld();
    placeObstacles();

    winTimer = 4;
    isBonusRunning = false;
    runAction(Sequence::create({DelayTime::create(3.5f), CallFunc::create([this] { startGame(); })}));
    if (hud) hud->showTarget();

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // runTutorialTimer() stands still while this flag is set, so a cancelled touch must clear it
    // too or the hints would stay silent.
    touchListener->onTouchCancelled = [this](Touch*, Event*) { isFingerDown = false; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    return true;
}

void GameplayLayer::buildWorld() {
    world = std::make_unique<b2World>(b2Vec2(0, -25));
    world->SetContactListener(this);
    Size win = Director::getInstance()->getVisibleSize();
    float w = win.width / kPixelsPerMetre, h = win.height / kPixelsPerMetre;

    b2BodyDef groundDef;
    groundDef.position.Set(0, 0);
    b2Body* ground = world->CreateBody(&groundDef);
    b2EdgeShape edge;
    // CreateFixture() clones the shape it is given, which is why one edge and one definition can
    // be refilled for each wall.
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.density = 0;
    // The side walls stand inside the window by as much as a pet's art reaches past its body
    // (ears and tails), so a pet against a wall stays whole on screen.
    const float inset = kWallInset / kPixelsPerMetre;
    edge.SetTwoSided(b2Vec2(inset, 0), b2Vec2(inset, 2 * h));
    ground->CreateFixture(&fixture);
    edge.SetTwoSided(b2Vec2(w - inset, 0), b2Vec2(w - inset, 2 * h));
    ground->CreateFixture(&fixture);
    // A lid at twice the window's height closes the box. Pets spawn up to 199 points above the
    // window, so walls and lid have to reach well past its top.
    edge.SetTwoSided(b2Vec2(0, 2 * h), b2Vec2(w, 2 * h));
    ground->CreateFixture(&fixture);

    // The floor is a shallow V. A chain collides on the right of its direction, so the vertices
    // run right to left to hold pets from above; ghost vertices continue the arms beyond the walls.
    const b2Vec2 floor[3] = {b2Vec2(w, 320 / kPixelsPerMetre), b2Vec2(w / 2, 224 / kPixelsPerMetre),
                             b2Vec2(0, 320 / kPixelsPerMetre)};
    // The right arm as a vector. In a window 1080 points wide the floor runs (1080, 320), (540,
    // 224), (0, 320), so the slope is (540, 96) and the ghost vertices fall at (1620, 416) and
    // (-540, 416), in points.
    const b2Vec2 slope = floor[0] - floor[1];
    b2ChainShape chain;
    chain.CreateChain(floor, 3, floor[0] + slope, floor[2] + b2Vec2(-slope.x, slope.y));
    fixture.shape = &chain;
    ground->CreateFixture(&fixture);
}

void GameplayLayer::placeObstacles() {
    strMapData map = LevelManager::getInstance()->getMapData();
    // trapBody and trapSprite are overwritten on each pass, so after the loop they name the last
    // obstacle. That is the one ticked() keeps in step; earlier ones stay where they are placed
    // here.
    for (int i = 0; i < map.trapcount; ++i) {
        if (map.traptype != 1 && map.traptype != 2) {
            trapBody = nullptr;
            trapSprite = nullptr;
            continue;
        }
        trapSprite = Sprite::createWithSpriteFrameName(map.traptype == 2 ? "wheel.png" : "wood.png");
        if (!trapSprite) continue;
        Vec2 position = getTrapPos(trapSide, i);
        trapSprite->setPosition(position);
        addChild(trapSprite, 1, kObstacleTagBase + i);
        b2BodyDef def;
        // A static body ignores gravity and pushes. It changes place when ticked() sets its
        // transform from the sprite.
        def.type = b2_staticBody;
        def.position.Set(position.x / kPixelsPerMetre, position.y / kPixelsPerMetre);
        trapBody = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = trapSprite->getContentSize().width * trapSprite->getScaleX() / 64;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 0;
        trapBody->CreateFixture(&fixture);
    }
}

Vec2 GameplayLayer::getTrapPos(int side, int index) const {
    float w = Director::getInstance()->getVisibleSize().width;
    // Index 0 is the lower spot and any other index the upper one on the opposite side. With side
    // -1 and a width of 1080 they are (300, 650) and (780, 1200).
    if (index == 0) return {side == -1 ? 300.0f : w - 300, 650};
    return {side == -1 ? w - 300 : 300.0f, 1200};
}

Pet* GameplayLayer::createPet(ePetType type, Vec2 position) {
    // Both random numbers are drawn even when a position is given, so each call advances the
    // random sequence by the same two steps.
    long a = lrand48();
    Size win = Director::getInstance()->getVisibleSize();
    long b = lrand48();
    // Vec2::ZERO stands for "drop in from above", so a pet cannot be asked for at exactly (0, 0).
    // A width of 1080 gives a span of 680: x from 100 to 779, y from 0 to 199 above the window.
    // The span must not be zero, as it is a divisor.
    if (position == Vec2::ZERO) {
        long span = static_cast<long>(win.width - 400);
        position.x = static_cast<float>(a % span + 100);
        position.y = win.height + static_cast<float>(b % 200);
    }
    Pet* pet = Pet::create(this, position, type);
    if (!pet) return nullptr;
    addChild(pet, kPetZ, 0);
    pets.emplace_back(pet);
    // Bombs and colour pets arrive with a sound and shrink from three times their size; other
    // types just appear.
    if (type == kPetTypeBomb || type == kPetTypeColor) {
        GameManager::getInstance()->playEffect("sounds/move_to_bomb.mp3");
        pet->setScale(3);
        pet->runAction(EaseBounceOut::create(ScaleTo::create(0.75f, 1)));
    }
    return pet;
}

void GameplayLayer::startGame() {
    int total = LevelManager::getInstance()->getMapData().totalpet;
    // The pets exist before the first ticked() runs, so the first frame already works on a full
    // board.
    for (int i = 0; i < total; ++i) createPet(kPetTypeNormal, Vec2::ZERO);
    schedule([this](float dt) { ticked(dt); }, "ticked");
    if (hud) hud->start();
}

void GameplayLayer::stepPhysics(float dt) {
    world->Step(dt, 10, 10);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        Node* node = nodeOfBody(body);
        if (!node) continue;
        b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
        // Box2D angles are radians growing counterclockwise, node rotation is degrees growing
        // clockwise: a quarter turn of 1.5708 becomes -90.
        node->setRotation(-(body->GetAngle() * 57.29578f));
    }
}

void GameplayLayer::setHud(HudLayer* layer) {
    hud = layer;
    markers.setHud(layer);
}

// Compares addresses and does not read through `pet`, so it can be asked about a pointer whose pet
// may have left the board.
bool GameplayLayer::containsPet(const Pet* pet) const {
    for (const auto& p : pets)
        if (p.get() == pet) return true;
    return false;
}

// Drops the list's reference and leaves the node a child of the layer. The return right after
// erase() matters, since the iterator is no longer valid.
void GameplayLayer::removeFromPets(Pet* pet) {
    for (auto it = pets.begin(); it != pets.end(); ++it) {
        if (it->get() == pet) {
            pets.erase(it);
            return;
        }
    }
}

// --- HUD and popups -----------------------------------------------------------------------

void GameplayLayer::onPowerActive() {}

bool GameplayLayer::isGameOverOrWin() {
    LevelManager* levels = LevelManager::getInstance();
    return levels->IsGameWin() || levels->IsGameOver();
}

void GameplayLayer::onPause() {
    isInputLocked = true;
    pause();
}

void GameplayLayer::onResume() {
    resume();
    isInputLocked = false;
}

// Undoes the input lock set by onShowGameover(). Unlike onResume() it does not call resume(),
// because that path does not pause the layer.
void GameplayLayer::onContinue() {
    isInputLocked = false;
    if (hud) hud->onContinue();
}

void GameplayLayer::onRetry() {
    LevelManager* levels = LevelManager::getInstance();
    levels->startLevelFromScreen(levels->getCurrMapId());
}

void GameplayLayer::onSkipLevel() {
    LevelManager* levels = LevelManager::getInstance();
    levels->startLevelFromScreen(levels->getCurrMapId() + 1);
}

void GameplayLayer::onBacktoMain() {}

void GameplayLayer::onSaveMePlayOn() { onContinue(); }

// Input stays locked here: the player has turned down the offer and the level is not going on.
void GameplayLayer::onSaveMeClose() {
    if (hud) hud->showGameoverPopup();
}

void GameplayLayer::onSaveMeSkip() {
    // SKIP LEVEL on the last level starts that level again, as NEXT does there.
    LevelManager* levels = LevelManager::getInstance();
    levels->startLevelFromScreen(levels->getCurrMapId() + 1, LevelManager::LeftLevel::Skipped);
    GameManager::getInstance()->runSceneWithID(kSceneSelectLevel);
}

void GameplayLayer::onShowShop() {
    if (hud) hud->showShopPopup();
}
