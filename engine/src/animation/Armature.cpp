/*
 * Plays skeletal movements and draws the bones' sprites. ArmatureAnimation keeps the time and
 * Armature keeps the bones. Advancing time only clears posed_; the bones are worked out when
 * someone needs them, through pose(), which calls applyPose and from there updateBoneTransforms.
 * Code that reads bone poses must therefore call pose() first, as draw and the bone getters do.
 */
#include "engine/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace engine {

// --- ArmatureAnimation -------------------------------------------------------------------------

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    const ArmatureData* data = armature_->getArmatureData();
    const MovementData* movement = data ? data->movement(movementName) : nullptr;
    // An unknown name leaves the current movement running.
    if (!movement) return;
    blendFrom_.clear();
    blendSeconds_ = blendElapsed_ = 0;
    if (durationTo > 0) {
        // Brings the bones up to date with the old movement before copying them, so the blend
        // starts from what belongs on screen now.
        armature_->pose();
        for (const Bone& bone : armature_->bones_) blendFrom_.push_back(bone.pose_);
        // durationTo counts sixtieths of a second: 30 gives a blend of 0.5 seconds.
        blendSeconds_ = float(durationTo) / 60;
    }
    movement_ = movement;
    if (movementName_ != movementName) movementName_ = movementName;
    // A negative loop takes the movement's own setting, 0 plays once and a positive value repeats.
    loop_ = loop < 0 ? movement->loop : loop > 0;
    elapsed_ = 0;
    paused_ = false;
    armature_->posed_ = false;
}

void ArmatureAnimation::stop() {
    // Must come before the movement is forgotten: applyPose does nothing without one, so the bones
    // would miss the time passed since they were last posed.
    armature_->pose();
    forgetMovement();
}

void ArmatureAnimation::forgetMovement() {
    movement_ = nullptr;
    movementName_.clear();
    elapsed_ = 0;
    blendFrom_.clear();
    blendSeconds_ = blendElapsed_ = 0;
}

// elapsed_ is not held at the end, so it can pass the duration; applyPose limits it for posing. A
// looping movement is never complete, nor is a stopped one.
bool ArmatureAnimation::isComplete() const {
    return movement_ != nullptr && !loop_ && elapsed_ >= movement_->duration;
}

size_t ArmatureAnimation::getMovementCount() const {
    const ArmatureData* data = armature_->getArmatureData();
    return data ? data->movements.size() : 0;
}

bool ArmatureAnimation::hasMovement(const std::string& movementName) const {
    const ArmatureData* data = armature_->getArmatureData();
    return data && data->movement(movementName);
}

void ArmatureAnimation::update(float dt) {
    if (!movement_ || paused_) return;
    float step = dt * speedScale_;
    elapsed_ += step;
    // The blend runs on the same scaled time as the movement, so a higher speed shortens it too.
    if (blendSeconds_ > 0) blendElapsed_ += step;
    armature_->posed_ = false;
}

void ArmatureAnimation::applyPose() {
    if (!movement_) return;
    float t = elapsed_;
    const float duration = movement_->duration;
    // A loop wraps: with duration 2, 4.5 seconds elapsed gives 0.5. A duration of 0 takes the
    // other branch, as fmod by 0 would give no number.
    if (loop_ && duration > 0) t = std::fmod(elapsed_, duration);
    else t = std::min(elapsed_, duration);

    float blend = 1;
    if (blendSeconds_ > 0 && blendElapsed_ < blendSeconds_) blend = blendElapsed_ / blendSeconds_;
    // The same movement at the same time without a blend: the bones already stand there (a
    // movement restarted every frame, one held at its end, a paused one).
    if (blend >= 1 && movement_ == posedMovement_ && t == posedSeconds_) return;
    auto& bones = armature_->bones_;
    // One cursor per bone is handed to poseAt; the list is rebuilt when the number of bones has
    // changed.
    if (cursors_.size() != bones.size()) cursors_.assign(bones.size(), {});
    for (size_t i = 0; i < bones.size(); ++i) {
        BonePose target = movement_->poseAt(i, bones[i].data_->rest, t, cursors_[i]);
        // Example: a blend of 0.5 seconds with 0.125 elapsed gives 0.25, a quarter of the way from
        // the stored pose to the moving target. Bones without a stored pose go straight to the
        // target.
        bones[i].pose_ = blend < 1 && i < blendFrom_.size() ? BonePose::lerp(blendFrom_[i], target, blend) : target;
    }
    if (blend >= 1) {
        blendSeconds_ = 0;
        posedMovement_ = movement_;
        posedSeconds_ = t;
    } else {
        // While blending, the bones do not stand at the movement's pure pose, so the shortcut
        // above must not match next time.
        posedMovement_ = nullptr;
    }
    armature_->updateBoneTransforms();
}

// --- Armature ----------------------------------------------------------------------------------

Armature::Armature() : animation_(std::make_unique<ArmatureAnimation>(this)) { anchor_ = Vec2::ANCHOR_MIDDLE; }

Armature::~Armature() = default;

Armature* Armature::create(const std::string& name) {
    // The named init does not call Node::init, so it is run here first.
    return createWith<Armature>([&](Armature& armature) { return armature.Node::init() && armature.init(name); });
}

Armature* Armature::create() { return createAndInit<Armature>(); }

bool Armature::init() { return Node::init(); }

bool Armature::init(const std::string& name) {
    std::shared_ptr<const ArmatureData> data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) return false;
    // movement_ points into the old data, so it is dropped before data_ is replaced.
    // posedMovement_ goes too, as the bones return to their rest pose.
    animation_->forgetMovement();
    animation_->posedMovement_ = nullptr;
    animation_->cursors_.clear();
    posed_ = true;
    name_ = name;
    data_ = std::move(data);
    setContentSize(data_->size);

    bones_.assign(data_->bones.size(), Bone());
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        // Bones point into data_, which the armature keeps alive by sharing its ownership.
        bone.data_ = &data_->bones[i];
        bone.pose_ = bone.data_->rest;
        // A bone without a frame name has no picture but still moves its children.
        bone.display_ = bone.data_->frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(bone.data_->frame);
    }
    drawOrder_.resize(bones_.size());
    for (size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = i;
    // Sorts indices and not the bones, because parentIndex refers to their places in bones_. The
    // stable sort keeps the data's order among bones of equal z.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [this](size_t a, size_t b) { return bones_[a].data_->z < bones_[b].data_->z; });
    updateBoneTransforms();
    return true;
}

void Armature::pose() const {
    if (posed_) return;
    // Set before the work so that one pose serves all readers until time advances again.
    posed_ = true;
    animation_->applyPose();
}

const std::vector<Bone>& Armature::getBones() const {
    pose();
    return bones_;
}

const Bone* Armature::getBone(const std::string& boneName) const {
    pose();
    for (const Bone& bone : bones_)
        if (bone.data_->name == boneName) return &bone;
    return nullptr;
}

// Multiplies each bone's pose onto its parent's result from this same pass, so a parent must stand
// before its children in bones_. Opacity passes down in the same way as a fraction: a parent at
// 0.5 and a child at 127.5 of 255 give 0.25.
void Armature::updateBoneTransforms() {
    // Root bones hang from the centre of the content box.
    const AffineTransform centre = AffineTransform::translation(contentSize_.width / 2, contentSize_.height / 2);
    for (Bone& bone : bones_) {
        int parent = bone.data_->parentIndex;
        const AffineTransform& base = parent >= 0 ? bones_[size_t(parent)].armatureTransform_ : centre;
        float parentOpacity = parent >= 0 ? bones_[size_t(parent)].treeOpacity_ : 1;
        bone.armatureTransform_ = base * bone.pose_.toTransform();
        bone.treeOpacity_ = parentOpacity * std::clamp(bone.pose_.opacity, 0.0f, 255.0f) / 255;
    }
}

void Armature::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The root bones hang from the centre, which moves with the size.
    updateBoneTransforms();
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) { animation_->update(dt); }

void Armature::draw(Renderer& renderer, const AffineTransform& transform) {
    pose();
    const Color3B color = getDisplayedColor();
    const float opacity = getDisplayedOpacity();
    for (size_t index : drawOrder_) {
        const Bone& bone = bones_[index];
        Sprite* display = bone.display_.get();
        // Bones without a picture or with no opacity left are skipped; their children are separate
        // entries and decided on their own.
        if (!display || bone.treeOpacity_ <= 0) continue;
        const Size& size = display->getContentSize();
        // The armature's colour and opacity are put on the sprite at each draw, since it is drawn
        // directly from here and takes its look from these calls.
        display->setColor(color);
        display->setOpacity(static_cast<uint8_t>(std::lround(opacity * bone.treeOpacity_)));
        // The last translation applies first: it puts the sprite's centre on the bone's origin, so
        // the bone turns and scales the picture around its middle.
        display->draw(renderer, transform * bone.armatureTransform_ *
                                    AffineTransform::translation(-size.width / 2, -size.height / 2));
    }
}

} // namespace engine
