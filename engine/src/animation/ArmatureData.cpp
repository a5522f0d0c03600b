// Armature files: parsing, the data manager and pose evaluation.
#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The position of a name here is the index that BonePose::field() switches on, so both orders must
// change together: index 3 is "scaleX" in the file and scaleX in the struct.
constexpr const char* kFieldNames[BonePose::kFields] = {"x", "y", "rotation", "scaleX", "scaleY", "opacity"};

// What one file may ask for: enough for any exported character many times over, little enough
// that a hostile file cannot take the memory (bones × movements tracks are allocated).
constexpr size_t kMaxArmatures = 256;
constexpr size_t kMaxBones = 256;
constexpr size_t kMaxMovements = 256;
constexpr size_t kMaxKeyPoints = 1 << 20;  // per armature, over all its tracks
constexpr float kLargestCoordinate = 1e7f;

// File numbers become floats kept finite and within ±1e7 (a NaN takes the fallback).
float toFloat(double value, float fallback) {
    // NaN is the one value that differs from itself. It has to be caught before the clamp, whose
    // comparisons would all be false and let it through.
    if (!(value == value)) return fallback;
    // Clamped while still a double: 1e300 does not fit a float, so it must become 1e7 before it is
    // narrowed.
    return static_cast<float>(std::clamp(value, -double(kLargestCoordinate), double(kLargestCoordinate)));
}

// A missing key and a value of another type, such as "12" in quotes, both give the fallback
// instead of failing the file. `object` must already be known to be a JSON object, which
// FindMember requires.
float numberOr(const rapidjson::Value& object, const char* key, float fallback) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? toFloat(it->value.GetDouble(), fallback) : fallback;
}

// A drawing order from the file, within what an int holds comfortably.
int toDrawOrder(float z) { return static_cast<int>(std::clamp(z, -1e6f, 1e6f)); }

// A missing or non-string value reads as an empty string, which readArmature() takes as "no
// parent" for a bone.
std::string stringOr(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                          : std::string();
}

// One armature from its JSON object; false when its shape is wrong.
bool readArmature(const rapidjson::Value& json, ArmatureData& out, const std::string& origin) {
    // When this returns false, `out` may be half filled, so the caller has to throw it away as
    // parse() does.
    if (!json.IsObject()) return false;
    auto size = json.FindMember("size");
    // A size that is not exactly two numbers is ignored, not an error: out.size keeps the value it
    // came with.
    if (size != json.MemberEnd() && size->value.IsArray() && size->value.Size() == 2 && size->value[0].IsNumber() &&
        size->value[1].IsNumber())
        out.size = {toFloat(size->value[0].GetDouble(), 0), toFloat(size->value[1].GetDouble(), 0)};

    // The bones array is required, though it may be empty; movements further down are optional.
    auto bones = json.FindMember("bones");
    if (bones == json.MemberEnd() || !bones->value.IsArray()) return false;
    if (bones->value.Size() > kMaxBones) {
        log(LogLevel::Warning, "armatures", "%s (%s): %u bones, at most %zu", out.name.c_str(), origin.c_str(),
                     bones->value.Size(), kMaxBones);
        return false;
    }
    for (const auto& b : bones->value.GetArray()) {
        if (!b.IsObject()) return false;
        BoneData bone;
        bone.name = stringOr(b, "name");
        bone.parent = stringOr(b, "parent");
        bone.frame = stringOr(b, "frame");
        bone.z = toDrawOrder(numberOr(b, "z", 0));
        // The fallback is what a new BonePose already holds, so a field the file leaves out keeps
        // its default.
        for (size_t f = 0; f < BonePose::kFields; ++f)
            bone.rest.field(f) = numberOr(b, kFieldNames[f], bone.rest.field(f));
        if (!bone.parent.empty()) {
            // The bone itself is appended only at the end of the loop, so the search sees earlier
            // bones alone. A parent found here has a smaller index than its child, and no chain of
            // parents can form a circle; a bone that names itself gets -1 too.
            bone.parentIndex = out.boneIndex(bone.parent);
            if (bone.parentIndex < 0)
                log(LogLevel::Warning, "armatures", "%s (%s): bone %s comes before its parent %s; drawn as a root",
                             out.name.c_str(), origin.c_str(), bone.name.c_str(), bone.parent.c_str());
        }
        out.bones.push_back(std::move(bone));
    }

    auto movements = json.FindMember("movements");
    if (movements == json.MemberEnd() || !movements->value.IsObject()) return true;
    if (movements->value.MemberCount() > kMaxMovements) {
        log(LogLevel::Warning, "armatures", "%s (%s): %u movements, at most %zu", out.name.c_str(), origin.c_str(),
                     movements->value.MemberCount(), kMaxMovements);
        return false;
    }
    size_t keyPoints = 0;
    for (const auto& m : movements->value.GetObject()) {
        // A movement of the wrong shape is skipped by itself; the others and the bones are kept.
        if (!m.value.IsObject()) continue;
        MovementData movement;
        movement.name.assign(m.name.GetString(), m.name.GetStringLength());
        movement.duration = std::max(0.0f, numberOr(m.value, "duration", 0));
        auto loop = m.value.FindMember("loop");
        movement.loop = loop != m.value.MemberEnd() && loop->value.IsBool() && loop->value.GetBool();
        // One set of tracks per bone, sized once the bones are complete, so an index from
        // boneIndex() fits here too. Bones without keys keep empty tracks, which evaluate to the
        // rest pose.
        movement.bones.resize(out.bones.size());
        auto keys = m.value.FindMember("keys");
        if (keys != m.value.MemberEnd() && keys->value.IsObject()) {
            for (const auto& track : keys->value.GetObject()) {
                int bone = out.boneIndex(std::string(track.name.GetString(), track.name.GetStringLength()));
                // Keys for a bone this armature does not have are passed over without a warning.
                if (bone < 0 || !track.value.IsArray()) continue;
                auto& tracks = movement.bones[static_cast<size_t>(bone)];
                for (const auto& key : track.value.GetArray()) {
                    if (!key.IsObject()) continue;
                    float t = numberOr(key, "t", 0);
                    // Fields have separate tracks. A key {"t": 0.5, "x": 10} adds one point to the
                    // x track only, and rotation runs on between its own neighbouring keys as if
                    // this key were not there.
                    for (size_t f = 0; f < BonePose::kFields; ++f) {
                        auto field = key.FindMember(kFieldNames[f]);
                        if (field == key.MemberEnd() || !field->value.IsNumber()) continue;
                        // Points are counted, not keys: a key with all six fields counts six, so
                        // 174,762 such keys fit under the limit of 1,048,576 and the next one
                        // rejects the armature.
                        if (++keyPoints > kMaxKeyPoints) {
                            log(LogLevel::Warning, "armatures", "%s (%s): more than %zu key points", out.name.c_str(),
                                         origin.c_str(), kMaxKeyPoints);
                            return false;
                        }
                        tracks[f].push_back({t, toFloat(field->value.GetDouble(), 0)});
                    }
                }
                // valueAt() needs ascending times, which the file need not provide. Stable,
                // because two points at the same time make a jump and their file order gives its
                // direction: with (1, 0) then (1, 5), the value at 1 is 0 and just after 1 it
                // starts from 5.
                for (auto& keyPoints : tracks)
                    std::stable_sort(keyPoints.begin(), keyPoints.end(),
                                     [](const auto& a, const auto& b) { return a.t < b.t; });
            }
        }
        // A repeated name replaces the earlier movement. The name can still serve as the key
        // because std::move alone moves nothing; the assignment does, after the lookup.
        out.movements[movement.name] = std::move(movement);
    }
    return true;
}

// The track's value at `t`: between the first key at or after `t` and the one before it. The
// search starts at `cursor` when every key before it is earlier than `t` (time moving forward)
// and leaves it at the key found, so the result never depends on the cursor's value.
float valueAt(const std::vector<MovementData::KeyPoint>& keys, float t, float rest, uint32_t& cursor) {
    if (keys.empty()) return rest;
    // The first value holds before the first key. Past this line keys[0] is earlier than `t`,
    // which is why the search may begin at 1.
    if (t <= keys.front().t) return keys.front().value;
    // With keys at 0, 1, 2, 3 and t = 2.5, a cursor of 2 is accepted (key 1 is earlier) and one
    // step reaches 3. If time then jumps back to 0.5, key 2 is not earlier, so the search restarts
    // at 1.
    size_t i = cursor >= 1 && cursor < keys.size() && keys[cursor - 1].t < t ? cursor : 1;
    while (i < keys.size() && t > keys[i].t) ++i;
    // After the last key its value holds. A track with a single key ends here as well, since the
    // search starts at 1.
    if (i == keys.size()) return keys.back().value;
    cursor = static_cast<uint32_t>(i);
    const auto &a = keys[i - 1], &b = keys[i];
    float span = b.t - a.t;
    // The search leaves a.t < t <= b.t. Keys (1, 10) and (3, 20) at t = 1.5 give u = 0.5 / 2 =
    // 0.25 and a value of 12.5.
    float u = span > 0 ? (t - a.t) / span : 1;
    return a.value + (b.value - a.value) * u;
}

} // namespace

// An index past the last field also lands on opacity, so callers have to stay below kFields.
float& BonePose::field(size_t i) {
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return rotation;
    case 3: return scaleX;
    case 4: return scaleY;
    default: return opacity;
    }
}

AffineTransform BonePose::toTransform() const {
    // Most bones are not turned: no sine and cosine for them.
    if (rotation == 0) return AffineTransform::translation(x, y) * AffineTransform::scale(scaleX, scaleY);
    // The same order of factors as the unrotated case, so a bone whose rotation passes through 0
    // does not jump.
    return AffineTransform::translation(x, y) * AffineTransform::rotationClockwise(rotation) *
           AffineTransform::scale(scaleX, scaleY);
}

// `t` is not clamped, so values outside 0..1 extrapolate. Rotation is blended as a plain number,
// not the short way round: halfway from 350 to 10 is 180.
BonePose BonePose::lerp(const BonePose& a, const BonePose& b, float t) {
    BonePose out;
    for (size_t f = 0; f < kFields; ++f) out.field(f) = a.field(f) + (b.field(f) - a.field(f)) * t;
    return out;
}

// For single lookups: zeroed cursors make each track search from its start, with the same result
// as the overload below.
BonePose MovementData::poseAt(size_t boneIndex, const BonePose& rest, float seconds) const {
    TrackCursors cursors{};
    return poseAt(boneIndex, rest, seconds, cursors);
}

// There is a cursor for each field because the tracks have keys at different times. `seconds` is
// used as given; wrapping it for a loop or limiting it to the duration is up to the caller.
BonePose MovementData::poseAt(size_t boneIndex, const BonePose& rest, float seconds, TrackCursors& cursors) const {
    if (boneIndex >= bones.size()) return rest;
    BonePose pose;
    for (size_t f = 0; f < BonePose::kFields; ++f)
        pose.field(f) = valueAt(bones[boneIndex][f], seconds, rest.field(f), cursors[f]);
    return pose;
}

// A linear search in which the first of several bones with the same name wins; -1 when there is
// none.
int ArmatureData::boneIndex(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

// The pointer leads into this armature's own map, so it must not outlive the armature.
const MovementData* ArmatureData::movement(const std::string& movementName) const {
    auto it = movements.find(movementName);
    return it == movements.end() ? nullptr : &it->second;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager manager;
    return &manager;
}

std::vector<std::shared_ptr<ArmatureData>> ArmatureDataManager::parse(const std::string& jsonText,
                                                                      const std::string& origin) {
    std::vector<std::shared_ptr<ArmatureData>> result;
    rapidjson::Document doc;
    // Iterative: a file nested 200,000 deep is an error, not a stack overflow. (The document's
    // pool allocator frees without recursing too.)
    doc.Parse<rapidjson::kParseIterativeFlag>(jsonText.data(), jsonText.size());
    if (doc.HasParseError()) {
        log(LogLevel::Warning, "armatures", "%s: %s at byte %zu", origin.c_str(), rapidjson::GetParseError_En(doc.GetParseError()),
                     doc.GetErrorOffset());
        return result;
    }
    // Valid JSON of another shape gives an empty result without a log line, unlike a syntax error.
    if (!doc.IsObject()) return result;
    auto armatures = doc.FindMember("armatures");
    if (armatures == doc.MemberEnd() || !armatures->value.IsObject()) return result;
    if (armatures->value.MemberCount() > kMaxArmatures) {
        log(LogLevel::Warning, "armatures", "%s: %u armatures, at most %zu", origin.c_str(), armatures->value.MemberCount(),
                     kMaxArmatures);
        return result;
    }
    for (const auto& a : armatures->value.GetObject()) {
        auto data = std::make_shared<ArmatureData>();
        // Named before reading, because the warnings in readArmature() print the name.
        data->name.assign(a.name.GetString(), a.name.GetStringLength());
        if (readArmature(a.value, *data, origin)) {
            result.push_back(std::move(data));
        } else {
            log(LogLevel::Warning, "armatures", "%s: %s is malformed", origin.c_str(), data->name.c_str());
        }
    }
    return result;
}

// True also when the file is already loaded; false when it is not found, cannot be read or yields
// no armature. A failure records nothing, so a later call tries again.
bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(file);
    if (fullPath.empty()) return false;
    // Keyed by the resolved path, so two spellings of one file load it once.
    if (loadedByFile_.count(fullPath)) return true;
    auto text = files->getStringFromFile(fullPath);
    if (!text) return false;
    auto armatures = parse(*text, fullPath);
    if (armatures.empty()) return false;
    auto& loaded = loadedByFile_[fullPath];
    for (auto& armature : armatures) {
        loaded.push_back(armature);
        // The newest armature takes the name. One it replaces stays in its own file's list, where
        // removal compares by object.
        armatures_[armature->name] = armature;
    }
    return true;
}

// If files A and B both bring "hero" and B came later, removing A leaves B's in place. Removing B
// first drops the name altogether; A's is not brought back.
void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = loadedByFile_.find(fullPath);
    if (it == loadedByFile_.end()) return;
    for (const auto& armature : it->second) {
        // A later file may have replaced it: that one stays.
        auto current = armatures_.find(armature->name);
        if (current != armatures_.end() && current->second == armature) armatures_.erase(current);
    }
    // Only the manager's references go: whoever still holds a pointer from getArmatureData() keeps
    // that armature alive.
    loadedByFile_.erase(it);
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

} // namespace engine
