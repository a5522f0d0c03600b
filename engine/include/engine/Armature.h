#pragma once
// Skeletal armatures: a tree of bones, each showing one sprite frame, posed by named movements.
//
// Files (*.ExportJson) hold armatures by name:
//   { "armatures": { "<name>": { "size": [w, h],
//       "bones": [ { "name", "parent" ("" for a root), "frame", "x", "y", "rotation", "scaleX",
//                    "scaleY", "opacity", "z" }, ... ],
//       "movements": { "<movement>": { "duration", "loop",
//                      "keys": { "<bone>": [ { "t", any of x/y/rotation/scaleX/scaleY/opacity } ] } } } } } }
// Points, degrees clockwise, seconds, opacity 0..255. Bones are listed parents first; a root bone
// is placed relative to the centre of the content box, a child relative to its parent's origin.
// A bone's transform is parent · translate(x, y) · rotate · scale and its opacity multiplies
// down the tree; its frame is drawn centred on its origin, and bones draw in ascending z across
// the whole armature (equal z: in listing order). A key sets the fields it names; each field is
// interpolated linearly between the keys that name it, holds the first key's value before it and
// the last key's after it, and keeps the bone's rest value when no key names it. A looping
// movement wraps its time at the duration; any other holds its end.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {

class Sprite;

// The six animated values of a bone, local to its parent.
struct BonePose {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
    float opacity = 255;

    static constexpr size_t kFields = 6;
    // Fields by index, in the order above.
    float& field(size_t i);
    float field(size_t i) const { return const_cast<BonePose*>(this)->field(i); }
    // parent → bone: translate(x, y) · rotate · scale.
    AffineTransform toTransform() const;
    static BonePose lerp(const BonePose& a, const BonePose& b, float t);
};

struct BoneData {
    std::string name, parent, frame;
    int parentIndex = -1;  // into the armature's bones, -1 for a root
    int z = 0;
    BonePose rest;
};

struct MovementData {
    struct KeyPoint {
        float t;
        float value;
    };
    // One track per bone and field: the keys that name that field, in time order.
    using BoneTracks = std::array<std::vector<KeyPoint>, BonePose::kFields>;

    std::string name;
    float duration = 0;  // seconds
    bool loop = false;
    std::vector<BoneTracks> bones;  // by bone index

    // Where the key search of each of a bone's tracks last stood: a hint that makes posing
    // forward in time cheap; any value gives the same pose.
    using TrackCursors = std::array<uint32_t, BonePose::kFields>;

    // The bone's pose at `seconds` into the movement (no wrapping or clamping of the time).
    BonePose poseAt(size_t boneIndex, const BonePose& rest, float seconds) const;
    BonePose poseAt(size_t boneIndex, const BonePose& rest, float seconds, TrackCursors& cursors) const;
};

struct ArmatureData {
    std::string name;
    Size size;
    std::vector<BoneData> bones;
    std::unordered_map<std::string, MovementData> movements;

    int boneIndex(const std::string& boneName) const;
    const MovementData* movement(const std::string& movementName) const;
};

// Armature definitions from every loaded file, by armature name.
class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();

    // Loads every armature of a file (resource name or full path); a later file's armature
    // replaces one of the same name. Loading the same file again does nothing. False when the
    // file cannot be read or is not an armature file.
    bool addArmatureFileInfo(const std::string& file);
    // Forgets the armatures that file added (armatures already made keep their data).
    void removeArmatureFileInfo(const std::string& file);
    // Null when no loaded file has the armature.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    // Reads armatures from JSON text; `origin` names the source in messages. Empty on errors.
    static std::vector<std::shared_ptr<ArmatureData>> parse(const std::string& jsonText, const std::string& origin);

private:
    ArmatureDataManager() = default;
    std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    // Full path of each loaded file → the armatures it added.
    std::unordered_map<std::string, std::vector<std::shared_ptr<const ArmatureData>>> loadedByFile_;
};

// One bone of a live armature.
class Bone {
public:
    const std::string& getName() const { return data_->name; }
    const BoneData& getData() const { return *data_; }
    // The pose now, local to the parent bone.
    const BonePose& getPose() const { return pose_; }
    // Bone origin → the armature's content box (origin bottom-left), as drawn now.
    const AffineTransform& getArmatureTransform() const { return armatureTransform_; }
    // Opacity down the bone tree, 0..1 (the armature's own opacity not included).
    float getTreeOpacity() const { return treeOpacity_; }
    // The sprite showing the bone's frame; null when the frame is not in the sprite-frame cache.
    Sprite* getDisplay() const { return display_.get(); }

private:
    friend class Armature;
    friend class ArmatureAnimation;
    const BoneData* data_ = nullptr;
    BonePose pose_;
    AffineTransform armatureTransform_;
    float treeOpacity_ = 1;
    RefPtr<Sprite> display_;
};

class Armature;

// Plays the movements of one armature. Time advances with the armature's per-frame update.
class ArmatureAnimation {
public:
    explicit ArmatureAnimation(Armature* armature) : armature_(armature) {}

    // Starts `movementName` from its beginning (again, if it is playing). `durationTo` is how
    // many frames (at 60 per second) the bones take to blend from their current pose into the
    // movement; -1 or 0 jumps at once. `loop` -1 follows the movement's own flag, 0 plays it
    // once, above 0 loops it. An unknown movement leaves things as they are.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    // Freezes the bones where they are; the movement is no longer current.
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    // Speed factor for the movement's time (1 = as authored).
    void setSpeedScale(float scale) { speedScale_ = scale; }
    float getSpeedScale() const { return speedScale_; }

    // The movement playing (or held at its end); empty when none.
    const std::string& getCurrentMovementID() const { return movementName_; }
    bool isPlaying() const { return movement_ != nullptr && !paused_ && !isComplete(); }
    // True once a movement that does not loop has reached its end.
    bool isComplete() const;
    bool isLooping() const { return loop_; }
    // Seconds since the movement started (not wrapped).
    float getElapsed() const { return elapsed_; }
    size_t getMovementCount() const;
    bool hasMovement(const std::string& movementName) const;

    // Advances by `dt` seconds; the bones are posed when next drawn or looked at.
    void update(float dt);

private:
    friend class Armature;
    // Poses the bones for the time now.
    void applyPose();
    void forgetMovement();

    Armature* armature_;
    const MovementData* movement_ = nullptr;
    std::string movementName_;
    float elapsed_ = 0;
    bool loop_ = false;
    bool paused_ = false;
    float speedScale_ = 1;
    std::vector<BonePose> blendFrom_;
    float blendSeconds_ = 0, blendElapsed_ = 0;
    // What the bones were last posed for (no blend), and where each track's key search stood.
    const MovementData* posedMovement_ = nullptr;
    float posedSeconds_ = 0;
    std::vector<MovementData::TrackCursors> cursors_;
};

class Armature : public Node {
public:
    // An armature of a loaded file by name; null when no loaded file has it.
    static Armature* create(const std::string& name);
    // An armature with no bones (init it with a name later).
    static Armature* create();
    Armature();
    ~Armature() override;

    bool init() override;
    // (Re)builds the bones, content size and movements of armature `name`, keeping the node's
    // position, scale, anchor, actions and parent; no movement is current afterwards. False (and
    // nothing changes) when no loaded file has the armature.
    bool init(const std::string& name);

    const std::string& getArmatureName() const { return name_; }
    ArmatureAnimation* getAnimation() { return animation_.get(); }
    const ArmatureData* getArmatureData() const { return data_.get(); }
    // Null when the armature has no bone of that name.
    const Bone* getBone(const std::string& boneName) const;
    size_t getBoneCount() const { return bones_.size(); }
    // The bones posed for the time now.
    const std::vector<Bone>& getBones() const;

    void setContentSize(const Size& size) override;
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    friend class ArmatureAnimation;
    // Recomputes every bone's armature transform and tree opacity from the poses.
    void updateBoneTransforms();
    // Poses the bones if time moved or a movement started since they were last posed: posing
    // waits until the bones are drawn or looked at, so an armature nobody draws costs no posing.
    void pose() const;

    std::string name_;
    std::shared_ptr<const ArmatureData> data_;
    mutable std::vector<Bone> bones_;
    mutable bool posed_ = true;
    std::vector<size_t> drawOrder_;  // bone indices by z, then listing order
    std::unique_ptr<ArmatureAnimation> animation_;
};

} // namespace engine
