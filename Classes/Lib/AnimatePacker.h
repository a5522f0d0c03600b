#pragma once
// Frame animations from small XML definition files: each names the sprite-sheet lists it needs
// and its animations (a name, a delay per frame, optional mirroring and the frame names).
// Loaded animations live in the engine's animation cache under their names.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Singleton.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/SaxParser.h"

// One animation definition.
struct AnimateStruct {
    std::string name;
    float delay = 0;
    bool flipX = false;
    bool flipY = false;
    std::vector<std::string> spriteFrames;
};

// Reads a definition file: recognised elements wherever they stand, everything else ignored.
class AnimateSaxDelegator : public engine::SaxDelegator {
public:
    enum Element {
        kElementNone = 0,
        kElementPlist,
        kElementAnimation,
        kElementName,
        kElementDelay,
        kElementFlipX,
        kElementFlipY,
        kElementSpriteFrame,
    };

    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string& name) override;
    void textHandler(const std::string& text) override;

    std::vector<std::string> plists;
    std::vector<AnimateStruct> animates;
    int currentElement = kElementNone;
};

class AnimatePacker : public Singleton<AnimatePacker> {
public:
    // Loads the file's sheets into the sprite-frame cache and its animations into the
    // animation cache. `path` is the key for freeAnimations, exactly as given.
    void loadAnimations(const char* path);
    // Removes what loadAnimations(path) added: the sheets' frames and the animations.
    void freeAnimations(const char* path);

    // A new animate action for a cached animation; null when there is none.
    engine::Animate* getAnimate(const char* name);
    // Flip-x and flip-y as defined, then the animate action; null when it is not cached.
    engine::Sequence* getSequence(const char* name);

    // ((a1, a2), a3), ... of at least two actions.
    static engine::FiniteTimeAction* createSequence(const std::vector<engine::FiniteTimeAction*>& actions);
    // The same for a null-terminated list.
    static engine::FiniteTimeAction* createSequence(engine::FiniteTimeAction* first, ...);

    // The stored definition of `name`, or null.
    const AnimateStruct* getDefinition(const std::string& name) const;

private:
    friend class Singleton<AnimatePacker>;
    AnimatePacker() = default;
    ~AnimatePacker() override = default;

    std::map<std::string, AnimateStruct> animations;
    std::map<std::string, std::vector<std::string>> plistsByFile;
    std::map<std::string, std::set<std::string>> animationNamesByFile;
};
