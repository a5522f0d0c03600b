#pragma once
// Particle systems: an emitter that throws out textured, coloured, spinning quads and moves them
// under gravity with radial and tangential acceleration ("gravity mode").
//
// Emitters come from property lists with the usual keys (maxParticles, duration, angle, speed,
// gravityx/y, radial/tangential acceleration, particleLifespan, start/finish size, colour and
// rotation, sourcePositionVariancex/y, each with its variance; textureFileName beside the list;
// blendFuncSource/Destination, where a destination of 1 (GL_ONE) means additive blending), or
// from presets such as ParticleGalaxy. Angles in degrees counter-clockwise from +x (90 is up),
// speeds in points per second, accelerations in points per second², sizes in points, colours
// 0..1, times in seconds. Unless the list says otherwise ("emissionRate"), a system emits
// maxParticles / particleLifespan particles per second, so a full pool is renewed once a life.
//
// The system advances in its per-frame update while it is in the running scene. Randomness
// comes from the system's own generator (seeded per system, see setRandomSeed), never from the C
// library's lrand48, whose sequence the game's determinism depends on.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Value.h"

namespace engine {

class Texture2D;

// A small, fast generator (splitmix64) private to a particle system.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 0) : state_(seed) {}
    void seed(uint64_t seed) { state_ = seed; }
    uint64_t next();
    // Uniform in [0, 1).
    float unit() { return float(next() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float minus1To1() { return unit() * 2 - 1; }

private:
    uint64_t state_;
};

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;

    // Where particles live once emitted: FREE stay where they were thrown out in the world (a
    // moving emitter leaves a trail), RELATIVE move with the emitter's parent but not with the
    // emitter, GROUPED move with the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };

    struct Particle {
        Vec2 pos;       // from the emission point, in the system's space
        Vec2 startPos;  // the emission point: world (FREE) or parent (RELATIVE) space
        Vec2 dir;       // points per second
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees, clockwise
        float radialAccel = 0, tangentialAccel = 0;
        float timeToLive = 0;
    };

    bool init() override;
    // Reads an emitter property list (resource name or full path); false when it is unreadable.
    bool initWithFile(const std::string& plistFile);
    // `directory` (with a trailing '/', or empty) is where textureFileName is looked for first.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);
    virtual bool initWithTotalParticles(unsigned count);

    // Starts emitting from the beginning again; particles still alive are dropped.
    void resetSystem();
    // Stops emitting; particles already out live on.
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return particles_.size() >= totalParticles_; }
    unsigned getParticleCount() const { return unsigned(particles_.size()); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    // Seconds since the system started (or was reset).
    float getElapsed() const { return elapsed_; }

    // When on, the system removes itself from its parent once emission is over and no particle
    // is left alive.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Restarts the generator; the same seed gives the same particles.
    void setRandomSeed(uint64_t seed) { random_.seed(seed); }

    // --- emitter settings ---------------------------------------------------------------------
    unsigned getTotalParticles() const { return totalParticles_; }
    // The pool's size; particles beyond a smaller size are dropped.
    void setTotalParticles(unsigned count);
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    // Offset of the emission point from the system's origin, and its random spread (±).
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& position) { sourcePosition_ = position; }
    const Vec2& getPosVar() const { return posVar_; }
    void setPosVar(const Vec2& variance) { posVar_ = variance; }

    const Vec2& getGravity() const { return gravity_; }
    void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeedVar() const { return speedVar_; }
    void setSpeedVar(float variance) { speedVar_ = variance; }
    float getAngle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngleVar() const { return angleVar_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccel(float accel) { radialAccel_ = accel; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float variance) { radialAccelVar_ = variance; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float accel) { tangentialAccel_ = accel; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float variance) { tangentialAccelVar_ = variance; }

    float getLife() const { return life_; }
    void setLife(float seconds) { life_ = seconds; }
    float getLifeVar() const { return lifeVar_; }
    void setLifeVar(float seconds) { lifeVar_ = seconds; }
    float getStartSize() const { return startSize_; }
    void setStartSize(float points) { startSize_ = points; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float points) { startSizeVar_ = points; }
    // START_SIZE_EQUAL_TO_END_SIZE keeps each particle's start size.
    float getEndSize() const { return endSize_; }
    void setEndSize(float points) { endSize_ = points; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float points) { endSizeVar_ = points; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    float getEndSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColor(const Color4F& color) { startColor_ = color; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& color) { startColorVar_ = color; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColor(const Color4F& color) { endColor_ = color; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& color) { endColorVar_ = color; }

    // The particles' picture (the whole texture); the built-in soft dot when none is set.
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);
    BlendMode getBlendMode() const { return blend_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }
    bool isBlendAdditive() const { return blend_ == BlendMode::ADDITIVE; }
    void setBlendAdditive(bool additive) { blend_ = additive ? BlendMode::ADDITIVE : BlendMode::NORMAL; }

    void update(float dt) override;
    void onEnter() override;

    // A white soft-edged dot (32 × 32 pixels), shared by presets and by lists whose texture is
    // missing.
    static Texture2D* getDefaultTexture();

protected:
    ParticleSystem();
    // The parsed definition in the property list at `fullPath`, read on first use and kept for
    // the process; null when the file does not read as one.
    static const ValueMap* definitionFor(const std::string& fullPath);
    void addParticle();
    // The emission point of a new particle, in the space its position type keeps it in.
    Vec2 currentEmissionOrigin() const;
    // Centre of `p` in the system's own space now.
    Vec2 particleCentre(const Particle& p, const AffineTransform& originToNode) const;
    // Maps the stored emission origins into the system's space as it is placed now.
    AffineTransform originToNodeTransform() const;

    std::vector<Particle> particles_;
    unsigned totalParticles_ = 0;
    float duration_ = DURATION_INFINITY;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    float emissionRate_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    PositionType positionType_ = PositionType::FREE;
    Vec2 sourcePosition_, posVar_;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0, angle_ = 0, angleVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    RefPtr<Texture2D> texture_;
    BlendMode blend_ = BlendMode::NORMAL;
    ParticleRandom random_;
};

// The particle system drawn as one batch of textured quads.
class ParticleSystemQuad : public ParticleSystem {
public:
    // From an emitter property list (resource name or full path); null when unreadable.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    // An empty emitter with room for `count` particles (set it up by code).
    static ParticleSystemQuad* createWithTotalParticles(unsigned count);

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

// The built-in galaxy: a swirl of blue, additive particles drawn in towards the centre while they
// circle it (negative radial, positive tangential acceleration), emitting for ever.
class ParticleGalaxy : public ParticleSystemQuad {
public:
    static ParticleGalaxy* create();
    static ParticleGalaxy* createWithTotalParticles(unsigned count);
    bool init() override { return initWithTotalParticles(200); }
    bool initWithTotalParticles(unsigned count) override;
};

} // namespace engine
