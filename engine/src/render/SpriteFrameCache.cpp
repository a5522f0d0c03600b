/*
 * Turns sprite sheets into frames that are looked up by name. A sheet's path is resolved to a full
 * path, its picture comes from TextureCache, and addFrames makes a SpriteFrame for each readable
 * entry. Two maps work together: frames_ holds the frame for a name, and sheets_ holds the names
 * each loaded sheet owns, so that removing a sheet takes out just those. Being listed in sheets_
 * is also what makes a second load of a sheet return early.
 */
#include "engine/SpriteFrameCache.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Value.h"

namespace engine {

namespace {

// Keeps the trailing slash, so a file name can be appended directly: "ui/hero.plist" gives "ui/",
// and a bare "hero.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a directory, not to an extension: "ui/hero.plist" becomes
// "ui/hero.png", but "v1.2/hero" becomes "v1.2/hero.png".
std::string withExtension(const std::string& path, const std::string& extension) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

// An absolute path is kept even when the look-up finds nothing; for a relative one, an empty
// result tells the callers there is no such file.
std::string fullPathOf(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty() && !file.empty() && file.front() == '/') full = file;
    return full;
}

// One frame entry of a sheet, in any of the formats sheet tools write.
bool readFrame(const ValueMap& entry, int format, Rect& rect, bool& rotated, Vec2& offset, Size& sourceSize) {
    switch (format) {
    case 0: {
        rect = Rect(valueForKey(entry, "x").asFloat(), valueForKey(entry, "y").asFloat(),
                    valueForKey(entry, "width").asFloat(), valueForKey(entry, "height").asFloat());
        offset = Vec2(valueForKey(entry, "offsetX").asFloat(), valueForKey(entry, "offsetY").asFloat());
        sourceSize = Size(valueForKey(entry, "originalWidth").asFloat(), valueForKey(entry, "originalHeight").asFloat());
        // An entry without a usable original size counts as untrimmed and takes the region's own
        // size.
        if (sourceSize.width == 0 || sourceSize.height == 0) sourceSize = rect.size;
        rotated = false;
        return true;
    }
    case 1:
    case 2: {
        const Value& frame = valueForKey(entry, "frame");
        // An entry without its rectangle is refused, and addFrames then skips it and goes on with
        // the others.
        if (frame.isNull()) return false;
        rect = rectFromString(frame.asString());
        // Formats 1 and 2 share their keys; the turned flag is read for format 2 alone.
        rotated = format == 2 && valueForKey(entry, "rotated").asBool();
        offset = pointFromString(valueForKey(entry, "offset").asString());
        const Value& source = valueForKey(entry, "sourceSize");
        sourceSize = source.isNull() ? rect.size : sizeFromString(source.asString());
        return true;
    }
    case 3: {
        const Value& textureRect = valueForKey(entry, "textureRect");
        if (textureRect.isNull()) return false;
        rect = rectFromString(textureRect.asString());
        rotated = valueForKey(entry, "textureRotated").asBool();
        offset = pointFromString(valueForKey(entry, "spriteOffset").asString());
        const Value& source = valueForKey(entry, "spriteSourceSize");
        sourceSize = source.isNull() ? rect.size : sizeFromString(source.asString());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

namespace {

// The picture a sheet names (relative to itself, else through the search paths), or the
// sheet's own name with .png; empty when there is none.
std::string texturePathOf(const std::string& fullPlist, const ValueMap& root) {
    std::string textureName = valueForKey(valueForKey(root, "metadata").asValueMap(), "textureFileName").asString();
    if (textureName.empty()) return fullPathOf(withExtension(fullPlist, ".png"));
    std::string texturePath = fullPathOf(directoryOf(fullPlist) + textureName);
    return texturePath.empty() ? fullPathOf(textureName) : texturePath;
}

} // namespace

// The check against sheets_ comes before the file is read, so asking again costs only the path
// look-up. When the file, the picture or the frames are missing, the sheet is not listed in
// sheets_ and a later call tries again.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = fullPathOf(plist);
    if (full.empty()) return false;
    if (sheets_.count(full)) return true;
    ValueMap root = FileUtils::getInstance()->getValueMapFromFile(full);
    if (root.empty()) return false;
    std::string texturePath = texturePathOf(full, root);
    Texture2D* texture = texturePath.empty() ? nullptr : TextureCache::getInstance()->addImage(texturePath);
    return texture && addFrames(full, texture, root);
}

// Works in two passes: the first reads the sheets and gathers their pictures, then addImages loads
// those together, and the second pass builds the frames. A sheet that fails does not stop the
// rest, but makes the result false.
bool SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plists) {
    struct Sheet {
        std::string full, texturePath;
        ValueMap root;
    };
    std::vector<Sheet> sheets;
    std::vector<std::string> pictures;
    bool ok = true;
    for (const std::string& plist : plists) {
        Sheet sheet{fullPathOf(plist), {}, {}};
        // sheets_ is only filled in the second pass, so a repeat within this list has to be looked
        // for among the sheets gathered so far.
        if (!sheet.full.empty() && (sheets_.count(sheet.full) || std::any_of(sheets.begin(), sheets.end(), [&](const Sheet& other) {
                                        return other.full == sheet.full;
                                    })))
            continue;  // loaded before, or earlier in this list
        if (!sheet.full.empty()) sheet.root = FileUtils::getInstance()->getValueMapFromFile(sheet.full);
        if (sheet.root.empty()) {
            ok = false;
            continue;
        }
        sheet.texturePath = texturePathOf(sheet.full, sheet.root);
        // An empty path may go in here: addImages passes over it silently, and the second pass
        // counts that sheet as failed.
        pictures.push_back(sheet.texturePath);
        sheets.push_back(std::move(sheet));
    }
    TextureCache* textures = TextureCache::getInstance();
    textures->addImages(pictures);
    for (const Sheet& sheet : sheets) {
        Texture2D* texture = sheet.texturePath.empty() ? nullptr : textures->addImage(sheet.texturePath);
        // The old value of ok stands last on purpose: placed first, one failure would
        // short-circuit the expression and the sheets after it would never reach addFrames.
        ok = texture && addFrames(sheet.full, texture, sheet.root) && ok;
    }
    return ok;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    return texture && addSpriteFramesWithFile(plist, texture);
}

// Uses the given texture and ignores the picture the sheet names. A sheet that is already loaded
// keeps the frames it has, whatever texture is passed now.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string full = fullPathOf(plist);
    if (full.empty() || !texture) return false;
    if (sheets_.count(full)) return true;
    return addFrames(full, texture, FileUtils::getInstance()->getValueMapFromFile(full));
}

// Returns true once the sheet has any entries, even if some could not be read and were skipped.
bool SpriteFrameCache::addFrames(const std::string& full, Texture2D* texture, const ValueMap& root) {
    const ValueMap& frames = valueForKey(root, "frames").asValueMap();
    if (frames.empty()) return false;
    int format = valueForKey(valueForKey(root, "metadata").asValueMap(), "format").asInt();
    // The sheet is entered only after the check for empty frames, so a failed one does not pass
    // for loaded. The reference is used throughout the loop, which adds no further sheets.
    auto& names = sheets_[full];
    for (const auto& [name, value] : frames) {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size sourceSize;
        if (!readFrame(value.asValueMap(), format, rect, rotated, offset, sourceSize)) continue;
        frames_[name] = SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);
        // A later sheet that reuses a name owns it from now on.
        for (auto& [otherSheet, otherNames] : sheets_) {
            // If sheets A and B both define "hero" and B is loaded last, A gives up the name, and
            // removing A later leaves B's frame in place.
            if (otherSheet != full) otherNames.erase(name);
        }
        names.insert(name);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return sheets_.count(fullPathOf(plist)) > 0;
}

// Replaces a frame already stored under the name; a null frame changes nothing.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

// The cache keeps its own reference; a caller that needs the frame beyond its removal from here
// must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// Only the cache's references go: a frame that something else retains lives on. The sheet's own
// entry is erased last, since the loop reads the names from it, and after that the sheet can be
// loaded anew.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = sheets_.find(fullPathOf(plist));
    if (sheet == sheets_.end()) return;
    for (const auto& name : sheet->second) frames_.erase(name);
    sheets_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
    // The name also leaves its sheet's list; otherwise removing that sheet would take out an
    // unrelated frame added under the same name afterwards.
    for (auto& [sheet, names] : sheets_) names.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means the cache holds the last reference.
        if (it->second->getReferenceCount() == 1) {
            // This has to come before the erase below, which destroys the key that it->first
            // refers to.
            for (auto& [sheet, names] : sheets_) names.erase(it->first);
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // With the sheets forgotten too, each can be read again by a later load.
    sheets_.clear();
}

} // namespace engine
