/*
 * Turns XML definition files into cached frame animations and builds actions from them. A SAX pass
 * fills a delegator with sheet names and animation definitions; loadAnimations then loads the
 * sheets, looks up the frames by name and puts the finished animations in the engine's cache. The
 * definitions and the per-file lists of names stay in the packer: getSequence needs the first for
 * mirroring, and freeAnimations needs the second to undo a load. The getters read the engine's
 * cache, so a name yields an action only once something has put it there.
 */
#include "Lib/AnimatePacker.h"

#include <cassert>
#include <cstdarg>
#include <cstdlib>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"

namespace {

// Matching is exact and case-sensitive: "flipX" is known, while "flipx" gives kElementNone and
// textHandler then drops its text.
int elementOf(const std::string& name) {
    static const std::map<std::string, int> elements = {
        {"plist", AnimateSaxDelegator::kElementPlist},
        {"animation", AnimateSaxDelegator::kElementAnimation},
        {"name", AnimateSaxDelegator::kElementName},
        {"delay", AnimateSaxDelegator::kElementDelay},
        {"flipX", AnimateSaxDelegator::kElementFlipX},
        {"flipY", AnimateSaxDelegator::kElementFlipY},
        {"spriteFrame", AnimateSaxDelegator::kElementSpriteFrame},
    };
    auto found = elements.find(name);
    return found == elements.end() ? AnimateSaxDelegator::kElementNone : found->second;
}

// Keeps the trailing slash so that a file name can be appended directly: "anim/hero.xml" gives
// "anim/", and "hero.xml" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// --- reading a definition file -----------------------------------------------------------------

void AnimateSaxDelegator::startElement(const std::string& name, const Attributes&) {
    currentElement = elementOf(name);
    if (currentElement == kElementAnimation) animates.emplace_back();
}

// Goes back to none rather than to the enclosing element, so the white space between two closed
// tags is not taken for a value.
void AnimateSaxDelegator::endElement(const std::string&) { currentElement = kElementNone; }

// Each call counts as one whole value: plist and spriteFrame text appends an entry, while the
// other fields are overwritten.
void AnimateSaxDelegator::textHandler(const std::string& text) {
    if (currentElement == kElementNone || currentElement == kElementAnimation) return;
    if (currentElement == kElementPlist) {
        plists.push_back(text);
        return;
    }
    // Definition text before the first animation has nothing to go to.
    if (animates.empty()) return;
    AnimateStruct& animate = animates.back();
    switch (currentElement) {
    case kElementName: animate.name = text; break;
    // strtod yields 0 for text that does not start with a number, and stops at the first character
    // that does not fit: "0.1s" gives 0.1.
    case kElementDelay: animate.delay = static_cast<float>(std::strtod(text.c_str(), nullptr)); break;
    // Only the exact text "true" mirrors; "1" or "True" leaves the flag false.
    case kElementFlipX: animate.flipX = text == "true"; break;
    case kElementFlipY: animate.flipY = text == "true"; break;
    case kElementSpriteFrame: animate.spriteFrames.push_back(text); break;
    default: break;
    }
}

// --- the packer --------------------------------------------------------------------------------

void AnimatePacker::loadAnimations(const char* path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    AnimateSaxDelegator delegator;
    std::string fullPath = files->fullPathForFilename(path);
    // A path that cannot be resolved skips the parse, and the rest runs on empty lists: nothing is
    // cached, and empty entries are stored under the path.
    if (!fullPath.empty()) {
        engine::SaxParser parser;
        parser.setDelegator(&delegator);
        parser.parse(fullPath);
    }

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheets have to come first, because the frame lookups below search the sprite-frame
    // cache.
    for (const std::string& plist : delegator.plists) {
        std::string sheet = files->fullPathForFilename(plist);
        if (!sheet.empty()) frames->addSpriteFramesWithFile(sheet);
    }

    // A set, so a name defined twice in one file is listed once; the later definition is the one
    // left in `animations`.
    std::set<std::string> names;
    for (const AnimateStruct& animate : delegator.animates) {
        std::vector<engine::SpriteFrame*> animationFrames;
        for (const std::string& frameName : animate.spriteFrames) {
            // A frame no loaded sheet provides is left out.
            if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(frameName)) animationFrames.push_back(frame);
        }
        engine::Animation* animation = engine::Animation::createWithSpriteFrames(animationFrames, animate.delay, 1);
        engine::AnimationCache::getInstance()->addAnimation(animation, animate.name);
        animations[animate.name] = animate;
        names.insert(animate.name);
    }
    // Keeps the names as the file spells them, not the resolved paths; freeAnimations resolves
    // them again.
    plistsByFile[path] = delegator.plists;
    animationNamesByFile[path] = names;
}

// Works from the lists stored at load time, without parsing the file again. Both entries are
// erased at the end, so a second call for the same path finds nothing to remove.
void AnimatePacker::freeAnimations(const char* path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string directory = directoryOf(files->fullPathForFilename(path));

    if (auto sheets = plistsByFile.find(path); sheets != plistsByFile.end()) {
        for (const std::string& plist : sheets->second) {
            // Beside the definition file; else wherever the search paths found it when loading.
            std::string sheet = directory + plist;
            if (directory.empty() || !files->isFileExist(sheet)) sheet = files->fullPathForFilename(plist);
            if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        }
        plistsByFile.erase(sheets);
    }
    if (auto names = animationNamesByFile.find(path); names != animationNamesByFile.end()) {
        for (const std::string& name : names->second) {
            engine::AnimationCache::getInstance()->removeAnimation(name);
            animations.erase(name);
        }
        animationNamesByFile.erase(names);
    }
}

engine::Animate* AnimatePacker::getAnimate(const char* name) {
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(name);
    return animation ? engine::Animate::create(animation) : nullptr;
}

engine::Sequence* AnimatePacker::getSequence(const char* name) {
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(name);
    if (!animation) return nullptr;
    auto found = animations.find(name);
    // An animation cached by other code has no definition here. It gets a default one without
    // mirroring, which getDefinition also finds from then on.
    if (found == animations.end()) {
        AnimateStruct definition;
        definition.name = name;
        found = animations.emplace(name, definition).first;
    }
    // Both flips are added even when false, so a sprite left mirrored by an earlier sequence is
    // turned back before the first frame.
    return engine::Sequence::create({engine::FlipX::create(found->second.flipX),
                                     engine::FlipY::create(found->second.flipY),
                                     engine::Animate::create(animation)});
}

engine::FiniteTimeAction* AnimatePacker::createSequence(const std::vector<engine::FiniteTimeAction*>& actions) {
    assert(actions.size() >= 2 && "a sequence needs two actions at least");
    if (actions.empty()) return nullptr;
    engine::FiniteTimeAction* sequence = actions[0];
    // Nests to the left: for a, b, c the first pass gives (a, b) and the second ((a, b), c). With
    // assertions compiled out, a single action comes back unwrapped.
    for (size_t i = 1; i < actions.size(); ++i) sequence = engine::Sequence::create({sequence, actions[i]});
    return sequence;
}

engine::FiniteTimeAction* AnimatePacker::createSequence(engine::FiniteTimeAction* first, ...) {
    std::vector<engine::FiniteTimeAction*> actions;
    va_list arguments;
    va_start(arguments, first);
    // The argument count is unknown, so the null pointer is the only stop: without it the loop
    // reads past the arguments, and a null in the middle cuts off the rest.
    for (engine::FiniteTimeAction* action = first; action; action = va_arg(arguments, engine::FiniteTimeAction*)) {
        actions.push_back(action);
    }
    va_end(arguments);
    return createSequence(actions);
}

// The pointer leads into the map. It stays valid while other names come and go, until
// freeAnimations erases this one.
const AnimateStruct* AnimatePacker::getDefinition(const std::string& name) const {
    auto found = animations.find(name);
    return found == animations.end() ? nullptr : &found->second;
}
