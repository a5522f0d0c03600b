#pragma once
// Sprite frames by name, loaded from sprite-sheet property lists:
//   { frames: { name: { frame "{{x,y},{w,h}}", offset "{x,y}", rotated false,
//                       sourceSize "{w,h}" } }, metadata: { format 2, textureFileName, size } }
// (format 3's textureRect / spriteOffset / spriteSourceSize / textureRotated and format 0's
// x / y / width / height are read too). Frames remember the sheet they came from, so a sheet can be
// removed again.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads the sheet's frames; the texture is the sheet's textureFileName (beside the list), or
    // the list's name with .png. Returns false when the list or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Loads several sheets as addSpriteFramesWithFile does one after another, their pictures
    // decoded in parallel. False when any list or texture cannot be read (the others load).
    bool addSpriteFramesWithFiles(const std::vector<std::string>& plists);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no frame has the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Removes the frames the sheet added (frames still used by sprites stay alive in them).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& fullPlist, Texture2D* texture, const ValueMap& root);
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    // Full path of each loaded list → the names it added.
    std::unordered_map<std::string, std::unordered_set<std::string>> sheets_;
};

} // namespace engine
