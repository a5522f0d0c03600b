#pragma once
// Shared vocabulary of the play field: pet kinds, colours and states, the physics scale, and the
// listener interfaces through which the board, the HUD and the popups talk.

#include <box2d/box2d.h>

#include "Lib/EventPopup.h"
#include "engine/Types.h"

namespace engine { class Node; }

// Design points (not pixels, despite the name the game has always used) per physics metre, in
// every conversion between the screen and the world. The pets' sizes, speeds and the whole
// balance are tuned to this scale: changing it changes how the game plays.
constexpr float kPixelsPerMetre = 32.0f;

enum ePetColor {
    kPetColorPig = 0,
    kPetColorPanda = 1,
    kPetColorDog = 2,
    kPetColorSquirrel = 3,
    kPetColorPenguin = 4,
    kPetColorFrog = 5,
};
constexpr int kPetColorCount = 6;

enum ePetType {
    kPetTypeNormal = 0,
    kPetTypeBig = 1,
    kPetTypeBomb = 2,
    kPetTypeColor = 3,
};

enum ePetState {
    kPetStateNormal = 0,
    kPetStateSelected = 1,
    kPetStatePreselected = 2,
};

// The hint steps of the first three levels.
enum eTutorial {
    kTutLink = 0,
    kTutCoinsAndBigPet = 1,
    kTutBigPetBonus = 2,
    kTutBomb = 3,
    kTutShuffle = 4,
    kTutNone = 5,
};

// Gives pets access to the physics world they live in.
class ObjectListener {
public:
    virtual ~ObjectListener() = default;
    virtual b2World* getworld() = 0;
};

// What the HUD asks of the play field. Points are window points.
class EventHud {
public:
    virtual ~EventHud() = default;
    virtual void onPowerActive() = 0;
    // A dragged booster was released at `point`; true when it was used.
    virtual bool onUseItem(int index, engine::Vec2 point) = 0;
    virtual void onItemMove(int index, engine::Vec2 point) = 0;
    virtual void onItemUp() = 0;
    virtual void onPause() = 0;
    virtual void onResume() = 0;
    virtual bool isGameOverOrWin() = 0;
    virtual void onReOrder() = 0;
};

// The play field's end-of-level operations. The popups do not call them: they leave the level
// through LevelManager::startLevelFromScreen, the same rule onRetry and onSkipLevel follow.
class EventGameOver {
public:
    virtual ~EventGameOver() = default;
    virtual void onContinue() = 0;
    virtual void onSkipLevel() = 0;
    virtual void onRetry() = 0;
    virtual void onBacktoMain() = 0;
};

// What the pause popup asks of the HUD.
class EventPause {
public:
    virtual ~EventPause() = default;
    virtual void onResume() = 0;
    virtual void onPause() = 0;
};

// Body user data: the node that shows the body, or none for walls and obstacles.
inline engine::Node* nodeOfBody(b2Body* body) {
    return reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
}
