#pragma once
// One ball-shaped animal on the board: a dynamic circle body in the play field's world plus the
// skeletal animation that shows it. Its type, colour and selection state drive the chain rules.

#include <vector>

#include "engine/Node.h"
#include "gameplay/GameplayTypes.h"

namespace engine { class Armature; }

class BaseObject : public engine::Node {
public:
    bool init() override;
    ~BaseObject() override;

    b2Body* getBody() const { return body; }
    // Forgets the body (the world owns it; the play field destroys it).
    void clearBody() { body = nullptr; }
    bool getIsDelete() const { return isDelete; }
    void setIsDelete(bool value) { isDelete = value; }
    engine::Armature* getArmature() const { return armature; }

protected:
    b2Body* body = nullptr;
    engine::Armature* armature = nullptr;  // child, retained
    bool isDelete = false;
};

class Pet : public BaseObject {
public:
    static Pet* create(ObjectListener* listener, engine::Vec2 position, ePetType type);
    virtual bool init(ObjectListener* listener, engine::Vec2 position, ePetType type);

    virtual ePetState getPetState() const { return petState; }
    virtual void setPetState(ePetState state);
    virtual ePetColor getPetColor() const { return petColor; }
    virtual void setPetColor(ePetColor color);
    virtual ePetType getPetType() const { return petType; }
    virtual void setPetType(ePetType type);
    virtual bool getIsLast() const { return isLast; }
    virtual void setIsLast(bool value) { isLast = value; }
    virtual bool getIsBombEffect() const { return isBombEffect; }
    virtual void setIsBombEffect(bool value) { isBombEffect = value; }
    virtual bool getIsEffPar() const { return isEffPar; }
    virtual void setIsEffPar(bool value) { isEffPar = value; }
    virtual bool getIsEffCircle() const { return isEffCircle; }
    virtual void setIsEffCircle(bool value) { isEffCircle = value; }
    virtual bool getIsItem() const { return isItem; }
    virtual void setIsItem(bool value) { isItem = value; }
    virtual int getScore() const { return score; }
    virtual void setScore(int value) { score = value; }
    virtual bool getIsExPet() const { return isExPet; }
    virtual void setIsExPet(bool value) { isExPet = value; }
    virtual bool getIsExItem() const { return isExItem; }
    virtual void setIsExItem(bool value) { isExItem = value; }

    void update(float dt) override;
    // Fades the armature in over `seconds`.
    void FadeIn(float seconds);

    Pet* nextSelected = nullptr;
    Pet* prevSelected = nullptr;
    // Blocking radius in points used by the chain rules: radius × 8 / 6.
    int nearDistance = 0;
    std::vector<engine::RefPtr<Pet>> nearPets;
    bool isFalling = false;
    float minVelocityY = 0;  // metres per second
    float baseScale = 1;
    ObjectListener* listener = nullptr;

    // Radius in points of a pet of `type` on a level that drops `totalPets` pets.
    static int radiusFor(ePetType type, int totalPets);
    // The armature that shows a normal or big pet of `color`.
    static const char* armatureNameFor(ePetColor color);

private:
    ePetState petState = kPetStateNormal;
    ePetColor petColor = kPetColorPig;
    ePetType petType = kPetTypeNormal;
    bool isLast = false;
    bool isBombEffect = false;
    bool isEffPar = false;
    bool isEffCircle = false;
    bool isItem = false;
    int score = 10;
    bool isExPet = false;
    bool isExItem = false;
};
