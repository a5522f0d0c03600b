/*
 * Builds a ball from a physics body and an armature, and keeps its look in step with type, colour
 * and selection state. The radius comes from the type and the level's pet count; body size,
 * blocking distance and art scale all follow from it. The armature must exist before setPetColor
 * can load art into it, so init creates it first. Each frame, update reads the body's vertical
 * speed to sound a landing.
 */
#include "gameplay/Pet.h"

#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Actions.h"
#include "engine/Armature.h"

using namespace engine;

BaseObject::~BaseObject() {
    // Gives back the reference taken by the retain in Pet::init.
    if (armature) armature->release();
}

bool BaseObject::init() {
    if (!Node::init()) return false;
    body = nullptr;
    armature = nullptr;
    isDelete = false;
    return true;
}

Pet* Pet::create(ObjectListener* listener, Vec2 position, ePetType type) {
    return createAndInit<Pet>(listener, position, type);
}

int Pet::radiusFor(ePetType type, int totalPets) {
    int radius = 0;
    switch (type) {
    case kPetTypeNormal: radius = 90; break;
    case kPetTypeBig: radius = 140; break;
    case kPetTypeBomb:
    case kPetTypeColor: radius = 120; break;
    }
    // Crowded levels get smaller balls: a normal pet has radius 90 below 50 pets, 81 from 50 to 59
    // and 75 from 60 up.
    if (totalPets >= 50 && totalPets <= 59) radius = radius * 9 / 10;
    else if (totalPets >= 60) radius = radius * 5 / 6;
    return radius;
}

const char* Pet::armatureNameFor(ePetColor color) {
    static const char* const names[kPetColorCount] = {"PigAnim", "PandaAnim", "DogAnim",
                                                      "SquirrelAnim", "PenguinAnim", "FrogAnim"};
    return color >= 0 && color < kPetColorCount ? names[color] : names[0];
}

bool Pet::init(ObjectListener* objectListener, Vec2 position, ePetType type) {
    if (!BaseObject::init()) return false;
    listener = objectListener;
    LevelManager* levels = LevelManager::getInstance();
    strMapData map = levels->getMapData();

    score = 10;
    nextSelected = prevSelected = nullptr;
    isExItem = isExPet = isItem = isLast = false;
    petType = type;
    petState = kPetStateNormal;

    int radius = radiusFor(type, map.totalpet);
    // Multiplied first, then truncated: radius 140 gives 1120 / 6 = 186.
    nearDistance = radius * 8 / 6;

    // The scale is measured on this art whatever the pet's colour or type. setPetColor later swaps
    // the art inside the same armature and leaves baseScale alone.
    armature = Armature::create("PandaAnim");
    if (armature) {
        float height = armature->getContentSize().height;
        baseScale = height > 0 ? radius * 2.25f / height : 1;
        armature->setScale(baseScale);
        armature->retain();
        armature->setPosition(Vec2::ZERO);
        addChild(armature);
    }

    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.position.Set(position.x / kPixelsPerMetre, position.y / kPixelsPerMetre);
    // Stored as a Node pointer, so a reader must turn the value back into Node* before casting
    // down to Pet.
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Node*>(this));
    bodyDef.gravityScale = 1.5f;
    body = listener->getworld()->CreateBody(&bodyDef);
    b2CircleShape circle;
    circle.m_radius = radius / kPixelsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0.2f;
    fixture.restitution = 0;
    fixture.density = 50;
    // Box2D clones the shape here, so the circle may live on the stack.
    body->CreateFixture(&fixture);
    setPosition(position);

    int colours = map.totalpetcolor;
    const bool* boosters = levels->getItemSelecteds();
    // The booster takes the highest-numbered colour out of the draw: with 5 colours the remainder
    // runs from 0 to 3 instead of 0 to 4.
    if (boosters[3] && colours > 0) colours -= 1;
    // A one-colour level with the colour booster leaves no colour to draw from: use the first.
    long draw = lrand48();
    setPetColor(static_cast<ePetColor>(colours > 0 ? draw % colours : 0));

    isEffPar = isEffCircle = true;
    isBombEffect = false;
    scheduleUpdate();
    return true;
}

// The colour is recorded even without an armature. Bomb and colour pets keep it too, though their
// art does not depend on it.
void Pet::setPetColor(ePetColor color) {
    petColor = color;
    if (!armature) return;
    const char* art = nullptr;
    switch (petType) {
    case kPetTypeNormal:
    case kPetTypeBig: art = armatureNameFor(color); break;
    case kPetTypeBomb: art = "BombAnim"; break;
    case kPetTypeColor: art = "ColorAnim"; break;
    default: return;
    }
    armature->init(art);
    armature->getAnimation()->play("normal");
}

void Pet::setPetType(ePetType type) {
    ePetType old = petType;
    petType = type;
    // petType is already the new one here, because setPetColor picks the art from it. Other type
    // changes leave the current art in place.
    if ((old == kPetTypeNormal || old == kPetTypeBig) && type == kPetTypeBomb) setPetColor(kPetColorPig);
}

void Pet::setPetState(ePetState state) {
    // Setting the same state again must not restart its animation. A return to normal clears this
    // pet's own two chain links, not those its neighbours hold.
    if (state == petState) return;
    petState = state;
    if (state == kPetStateNormal) nextSelected = prevSelected = nullptr;
    if (!armature) return;
    // The preselected pulse repeats forever and would go on changing the scale under the next
    // state.
    armature->stopAllActions();
    switch (state) {
    case kPetStateNormal:
        armature->setScale(baseScale);
        armature->getAnimation()->play("normal");
        break;
    case kPetStateSelected:
        armature->getAnimation()->play("selected");
        armature->runAction(Sequence::create({ScaleTo::create(0.15f, baseScale * 1.2f),
                                              ScaleTo::create(0.1f, baseScale),
                                              ScaleTo::create(0.1f, baseScale * 1.2f)}));
        break;
    case kPetStatePreselected:
        armature->getAnimation()->play("preselected");
        armature->runAction(RepeatForever::create(Sequence::create(
            {ScaleTo::create(0.4f, baseScale * 1.2f), ScaleTo::create(0.4f, baseScale)})));
        break;
    }
}

void Pet::FadeIn(float seconds) {
    if (armature) armature->runAction(engine::FadeIn::create(seconds));
}

void Pet::update(float) {
    if (!body) return;
    float vy = body->GetLinearVelocity().y;
    // Keeps the fastest fall seen, so a landing is noticed even when the speed drops between two
    // frames. Speeds of -12, -34 and -6 arm the flag at -34 and play the sound at -6. The minimum
    // is then reset to -6; left at -34 it would arm the flag again in the next frame.
    if (vy < minVelocityY) minVelocityY = vy;
    if (minVelocityY < -30) isFalling = true;
    if (isFalling && vy > -10) {
        minVelocityY = vy;
        isFalling = false;
        GameManager::getInstance()->playEffect("sounds/select_2.mp3");
    }
}
