/*
 * Simulates and draws particle effects set up from a dictionary, a file or built-in values. The
 * init methods fill the emitter's base values and variances; update() then emits particles through
 * addParticle(), ages and moves the living ones, and may remove a finished system from its parent.
 * Each particle keeps the emission origin of its birth plus an offset that update() moves, and
 * draw() joins the two through originToNodeTransform() and particleCentre(). Drawing sends all the
 * particles to the renderer as one batch of textured quads.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Each new system takes the next seed, so two bursts side by side differ, and a run that creates
// its systems in the same order sees the same particles.
uint64_t nextSystemSeed() {
    static uint64_t systems = 0;
    // The counter is raised before use, so the first system gets 0x5eed0001. It has no lock, so
    // systems have to be created on one thread.
    return 0x5eed0000u + ++systems;
}

// The most particles one file may ask for (each costs memory up front).
constexpr float kMaxParticles = 10000;

// File numbers stay finite and within ±1e9 (NaN and infinities take the fallback), so colours,
// sizes and counts derived from them convert to integers safely.
float number(const ValueMap& map, const char* key, float fallback = 0) {
    const Value& value = valueForKey(map, key);
    if (value.isNull()) return fallback;
    double v = value.asDouble();
    if (!std::isfinite(v)) return fallback;
    // Clamped while still a double, so the narrowing to float cannot overflow.
    return static_cast<float>(std::clamp(v, -1e9, 1e9));
}

// The prefix "startColor" reads startColorRed, startColorGreen and so on; a missing channel is 0.
// Values are not limited to 0..1 here because variances are read this way too, and addParticle()
// clamps the sum.
Color4F colour(const ValueMap& map, const std::string& prefix) {
    return {number(map, (prefix + "Red").c_str()), number(map, (prefix + "Green").c_str()),
            number(map, (prefix + "Blue").c_str()), number(map, (prefix + "Alpha").c_str())};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Keeps the trailing slash, so a file name can be appended directly: "fx/fire.plist" gives "fx/".
// A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The state moves by an odd constant, so it runs through all 64-bit values before repeating. The
// shifts and multiplications then scatter it, which matters because nextSystemSeed() hands out
// neighbouring seeds.
uint64_t ParticleRandom::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

ParticleSystem::ParticleSystem() : random_(nextSystemSeed()) {}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

// Restarts the emitter with room for `count` particles. The space is reserved up front, so
// emission up to that limit does not reallocate. A texture that is already set is kept.
bool ParticleSystem::initWithTotalParticles(unsigned count) {
    if (!Node::init()) return false;
    totalParticles_ = count;
    particles_.clear();
    particles_.reserve(count);
    active_ = true;
    elapsed_ = emitCounter_ = 0;
    if (!texture_) texture_ = getDefaultTexture();
    return true;
}

// Emitter definitions parsed once per full path: every burst of a level comes from a handful of
// files. A file that cannot be read is not remembered, so it is tried again next time.
const ValueMap* ParticleSystem::definitionFor(const std::string& fullPath) {
    static std::unordered_map<std::string, ValueMap> definitions;
    auto it = definitions.find(fullPath);
    if (it == definitions.end()) {
        ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
        // An empty dictionary counts as a failed read.
        if (dictionary.empty()) return nullptr;
        it = definitions.emplace(fullPath, std::move(dictionary)).first;
    }
    // The pointer stays valid as the cache grows: unordered_map does not move its elements on a
    // rehash, and nothing here erases them.
    return &it->second;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (fullPath.empty()) return false;
    const ValueMap* dictionary = definitionFor(fullPath);
    // The directory comes from the resolved path, so a texture lying next to the file is found
    // wherever the search located it.
    return dictionary && initWithDictionary(*dictionary, directoryOf(fullPath));
}

bool ParticleSystem::initWithDictionary(const ValueMap& map, const std::string& directory) {
    float asked = number(map, "maxParticles");
    if (asked > kMaxParticles) {
        log(LogLevel::Warning, "particles", "%.0f particles asked for, at most %.0f", double(asked), double(kMaxParticles));
    }
    // A negative count becomes 0 and 25000 becomes 10000. With 0, update() never finds room to
    // emit.
    auto total = static_cast<unsigned>(std::clamp(asked, 0.0f, kMaxParticles));
    // Must come before the fields below: it sets totalParticles_, which the fallback for
    // emissionRate_ divides.
    if (!initWithTotalParticles(total)) return false;

    if (int type = valueForKey(map, "emitterType").asInt(); type != 0)
        log(LogLevel::Warning, "particles", "emitter type %d is not supported; using gravity mode", type);
    // A file without a duration emits until it is stopped.
    duration_ = number(map, "duration", DURATION_INFINITY);
    angle_ = number(map, "angle");
    angleVar_ = number(map, "angleVariance");
    speed_ = number(map, "speed");
    speedVar_ = number(map, "speedVariance");
    gravity_ = {number(map, "gravityx"), number(map, "gravityy")};
    radialAccel_ = number(map, "radialAcceleration");
    radialAccelVar_ = number(map, "radialAccelVariance");
    tangentialAccel_ = number(map, "tangentialAcceleration");
    tangentialAccelVar_ = number(map, "tangentialAccelVariance");
    life_ = number(map, "particleLifespan");
    lifeVar_ = number(map, "particleLifespanVariance");
    startSize_ = number(map, "startParticleSize");
    startSizeVar_ = number(map, "startParticleSizeVariance");
    endSize_ = number(map, "finishParticleSize");
    endSizeVar_ = number(map, "finishParticleSizeVariance");
    startSpin_ = number(map, "rotationStart");
    startSpinVar_ = number(map, "rotationStartVariance");
    endSpin_ = number(map, "rotationEnd");
    endSpinVar_ = number(map, "rotationEndVariance");
    sourcePosition_ = {number(map, "sourcePositionx"), number(map, "sourcePositiony")};
    posVar_ = {number(map, "sourcePositionVariancex"), number(map, "sourcePositionVariancey")};
    startColor_ = colour(map, "startColor");
    startColorVar_ = colour(map, "startColorVariance");
    endColor_ = colour(map, "finishColor");
    endColorVar_ = colour(map, "finishColorVariance");
    // Any value other than 1 or 2 means FREE.
    switch (valueForKey(map, "positionType").asInt()) {
    case 1: positionType_ = PositionType::RELATIVE; break;
    case 2: positionType_ = PositionType::GROUPED; break;
    default: positionType_ = PositionType::FREE; break;
    }
    // Without a rate in the file, the system emits just enough to stay full: 200 particles living
    // 4 seconds give 50 per second. A lifespan of 0 or less gives rate 0, which update() treats as
    // no emission.
    emissionRate_ = number(map, "emissionRate", life_ > 0 ? float(totalParticles_) / life_ : 0);
    // GL_ONE as the destination factor adds the particle's light to what is behind it.
    blend_ = valueForKey(map, "blendFuncDestination").asInt() == 1 ? BlendMode::ADDITIVE : BlendMode::NORMAL;

    const std::string textureName = valueForKey(map, "textureFileName").asString();
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        TextureCache* textures = TextureCache::getInstance();
        // The file's own directory is tried first, unless the name is an absolute path. If nothing
        // is found or loaded there, the bare name goes to the texture cache.
        if (!directory.empty() && textureName.front() != '/' &&
            FileUtils::getInstance()->isFileExist(directory + textureName))
            texture = textures->addImage(directory + textureName);
        if (!texture) texture = textures->addImage(textureName);
        if (!texture) warnOnce(textureName, "particles", "no texture %s; drawing dots", textureName.c_str());
    }
    // A null texture selects the default dot here, so a missing image still leaves something to
    // draw.
    setTexture(texture);
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) { texture_ = texture ? texture : getDefaultTexture(); }

// Builds a soft round dot on first use and stores it in the texture cache under kKey; later calls
// get it from there for as long as the cache holds it.
Texture2D* ParticleSystem::getDefaultTexture() {
    static const char* const kKey = "<particle dot>";
    TextureCache* textures = TextureCache::getInstance();
    if (Texture2D* dot = textures->getTextureForKey(kKey)) return dot;
    constexpr int kSide = 32;
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Distance is measured from pixel centres, in units of the 16-pixel radius. Pixel
            // (16,16) gives dx = dy = 0.03125, a falloff of about 0.956 and alpha 233; in the
            // corners the falloff is clamped to 0.
            float dx = (float(x) + 0.5f - kSide / 2.0f) / (kSide / 2.0f);
            float dy = (float(y) + 0.5f - kSide / 2.0f) / (kSide / 2.0f);
            float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &pixels[size_t(y * kSide + x) * 4];
            // White all over: the alpha alone shapes the dot.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(255 * falloff * falloff + 0.5f);
        }
    }
    Texture2D* dot = Texture2D::createWithPixels(std::move(pixels), kSide, kSide);
    textures->addTexture(kKey, dot);
    return dot;
}

// Lowering the limit drops the particles at the end of the list at once. emissionRate_ is not
// recomputed from the new count.
void ParticleSystem::setTotalParticles(unsigned count) {
    totalParticles_ = count;
    if (particles_.size() > count) particles_.resize(count);
    particles_.reserve(count);
}

// Starts over with no particles. The random generator is not reseeded, so the next run differs
// from the last.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission only: living particles stay in the list and update() lets them run out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Gives the emitter's place in the space its particles stay fixed to: world space for FREE, the
// parent's space for RELATIVE, the node itself for GROUPED. originToNodeTransform() must use the
// same space for each case, or particles would jump.
Vec2 ParticleSystem::currentEmissionOrigin() const {
    switch (positionType_) {
    case PositionType::FREE: return getNodeToWorldTransform().apply(Vec2::ZERO);
    case PositionType::RELATIVE: return position_;
    case PositionType::GROUPED: break;
    }
    return Vec2::ZERO;
}

// Maps a stored origin back into the node's present space. For a FREE emitter born at world x 100
// and now at 130, unrotated and unscaled, the origin becomes -30, so the particle stays put while
// the node moves on.
AffineTransform ParticleSystem::originToNodeTransform() const {
    switch (positionType_) {
    case PositionType::FREE: return getWorldToNodeTransform();
    case PositionType::RELATIVE: return getNodeToParentTransform().inverse();
    case PositionType::GROUPED: break;
    }
    return AffineTransform::IDENTITY;
}

// The offset p.pos is added after the transform, so it is measured along the node's own axes.
// GROUPED origins are zero and need no transform.
Vec2 ParticleSystem::particleCentre(const Particle& p, const AffineTransform& originToNode) const {
    if (positionType_ == PositionType::GROUPED) return p.pos;
    return originToNode.apply(p.startPos) + p.pos;
}

// Rolls one particle: each value is a base plus its variance times a random factor. The draws
// share one sequence, so adding, removing or reordering one changes what the following particles
// look like for the same seed.
void ParticleSystem::addParticle() {
    Particle p;
    ParticleRandom& r = random_;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * r.minus1To1());
    p.pos = {sourcePosition_.x + posVar_.x * r.minus1To1(), sourcePosition_.y + posVar_.y * r.minus1To1()};

    // Braces fix the evaluation order from left to right, so the channels take their random
    // numbers in a defined order; a parenthesised call would not promise that.
    Color4F start{clamp01(startColor_.r + startColorVar_.r * r.minus1To1()),
                  clamp01(startColor_.g + startColorVar_.g * r.minus1To1()),
                  clamp01(startColor_.b + startColorVar_.b * r.minus1To1()),
                  clamp01(startColor_.a + startColorVar_.a * r.minus1To1())};
    Color4F end{clamp01(endColor_.r + endColorVar_.r * r.minus1To1()),
                clamp01(endColor_.g + endColorVar_.g * r.minus1To1()),
                clamp01(endColor_.b + endColorVar_.b * r.minus1To1()),
                clamp01(endColor_.a + endColorVar_.a * r.minus1To1())};
    p.color = start;
    // Avoids dividing by zero below. A particle with no lifetime is dropped by the ageing loop of
    // the same update(), before it can be drawn.
    float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, startSize_ + startSizeVar_ * r.minus1To1());
    // The marker is compared before any variance or clamping is applied. In this case no random
    // number is drawn for the end size.
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * r.minus1To1());
        // Change per second: growing from 10 to 30 over 4 seconds gives 5.
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = startSpin_ + startSpinVar_ * r.minus1To1();
    float endSpin = endSpin_ + endSpinVar_ * r.minus1To1();
    p.deltaRotation = (endSpin - p.rotation) / life;

    // Taken once at birth; moving a FREE or RELATIVE emitter later does not drag this particle
    // along.
    p.startPos = currentEmissionOrigin();
    float angle = degreesToRadians(angle_ + angleVar_ * r.minus1To1());
    float speed = speed_ + speedVar_ * r.minus1To1();
    // Despite its name this is a velocity: direction times speed, in units per second.
    p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * r.minus1To1();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * r.minus1To1();
    particles_.push_back(p);
}

// Emits first and ages afterwards, so a new particle already takes its first step of `dt` in the
// same call.
void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        float interval = 1.0f / emissionRate_;
        // Time is saved up only while there is room; otherwise a full system would release a burst
        // as soon as particles died. At 50 per second the interval is 0.02, so a step of 0.05 adds
        // two particles and carries 0.01 over.
        if (particles_.size() < totalParticles_) emitCounter_ += dt;
        while (particles_.size() < totalParticles_ && emitCounter_ > interval) {
            addParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter for drawing additive sparks; swap-remove keeps this O(1).
            p = particles_.back();
            particles_.pop_back();
            // Goes on without raising i, because the particle just swapped into this slot has not
            // been aged yet.
            continue;
        }
        // A particle exactly on its origin has no outward direction, so radial and tangential pull
        // are zero and gravity alone acts on it.
        Vec2 radial = (p.pos.x != 0 || p.pos.y != 0) ? p.pos.normalized() : Vec2::ZERO;
        Vec2 tangential(-radial.y, radial.x);  // a quarter turn counter-clockwise
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity changes before position, so this step already moves with the new velocity.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Clamped because a negative size would flip the quad; colours are left unclamped here,
        // since draw() limits them.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits for both the end of emission and the death of the last particle, so the effect fades
    // out before the node goes.
    if (autoRemoveOnFinish_ && !active_ && particles_.empty() && getParent()) {
        // The parent may hold the last reference: keep this alive until the frame ends.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParent();
    }
}

// --- ParticleSystemQuad ------------------------------------------------------------------------

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createWith<ParticleSystemQuad>([&](ParticleSystemQuad& system) { return system.initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    // With no directory, a texture name is looked up exactly as the dictionary gives it.
    return createWith<ParticleSystemQuad>([&](ParticleSystemQuad& system) { return system.initWithDictionary(dictionary, ""); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned count) {
    return createWith<ParticleSystemQuad>([&](ParticleSystemQuad& system) { return system.initWithTotalParticles(count); });
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform) {
    if (particles_.empty() || !texture_) return;
    // The same for all particles of this system, so it is worked out once per draw.
    const AffineTransform originToNode = originToNodeTransform();
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    // Limits the particle's channel to 0..1, applies the node's tint or opacity and rounds: 0.5 at
    // full scale gives 128.
    auto channel = [](float value, float scale) {
        return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * scale * 255 + 0.5f);
    };

    // Four corners and six indices per particle. The buffers are members, so their memory is
    // reused from frame to frame.
    vertices_.resize(particles_.size() * 4);
    indices_.resize(particles_.size() * 6);
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec2 centre = particleCentre(p, originToNode);
        float half = p.size / 2;
        // Clockwise rotation in a y-up space.
        float radians = degreesToRadians(p.rotation);
        float c = std::cos(radians), s = std::sin(radians);
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        // Matches `corners` by index. The lower corners take v = 1 and the upper ones v = 0, so
        // the first image row ends up on top.
        static constexpr Vec2 kTexCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        Color4B color(channel(p.color.r, tint.r / 255.0f), channel(p.color.g, tint.g / 255.0f),
                      channel(p.color.b, tint.b / 255.0f), channel(p.color.a, opacity));
        for (int k = 0; k < 4; ++k) {
            // At 90 degrees c is 0 and s is 1, so the lower left corner (-half, -half) moves to
            // (-half, half), the upper left.
            Vec2 local(centre.x + corners[k].x * c + corners[k].y * s, centre.y - corners[k].x * s + corners[k].y * c);
            vertices_[i * 4 + size_t(k)] = {transform.apply(local), color, kTexCoords[k]};
        }
        int base = int(i * 4);
        int* quad = &indices_[i * 6];
        // Two triangles sharing the diagonal between corners 1 and 2, with the same winding. The
        // second particle uses 4, 5, 6 and 6, 5, 7.
        quad[0] = base; quad[1] = base + 1; quad[2] = base + 2;
        quad[3] = base + 2; quad[4] = base + 1; quad[5] = base + 3;
    }
    renderer.drawTriangles(texture_.get(), vertices_.data(), vertices_.size(), indices_.data(), indices_.size(), blend_);
}

// --- ParticleGalaxy ----------------------------------------------------------------------------

ParticleGalaxy* ParticleGalaxy::create() { return createAndInit<ParticleGalaxy>(); }

ParticleGalaxy* ParticleGalaxy::createWithTotalParticles(unsigned count) {
    return createWith<ParticleGalaxy>([&](ParticleGalaxy& system) { return system.initWithTotalParticles(count); });
}

// Sets up an endless swirl. The base call comes first because it resets the emitter; the values
// after it replace whatever the fields held.
bool ParticleGalaxy::initWithTotalParticles(unsigned count) {
    if (!ParticleSystemQuad::initWithTotalParticles(count)) return false;
    duration_ = DURATION_INFINITY;
    gravity_ = Vec2::ZERO;
    speed_ = 120;
    speedVar_ = 20;
    // Negative radial acceleration pulls back towards the origin, while the positive tangential
    // one turns the path counter-clockwise.
    radialAccel_ = -160;
    radialAccelVar_ = 0;
    tangentialAccel_ = 160;
    tangentialAccelVar_ = 0;
    angle_ = 90;
    angleVar_ = 360;
    posVar_ = Vec2::ZERO;
    life_ = 4;
    lifeVar_ = 1;
    startSize_ = 74;
    startSizeVar_ = 20;
    endSize_ = START_SIZE_EQUAL_TO_END_SIZE;
    startColor_ = {0.12f, 0.25f, 0.76f, 1};
    startColorVar_ = {0, 0, 0, 0};
    // Black adds no light under additive blending, so particles fade out although their alpha
    // stays 1.
    endColor_ = {0, 0, 0, 1};
    endColorVar_ = {0, 0, 0, 0};
    // Keeps the system about full over the mean lifetime: 200 particles over 4 seconds give 50 per
    // second.
    emissionRate_ = float(count) / life_;
    blend_ = BlendMode::ADDITIVE;
    texture_ = getDefaultTexture();
    return true;
}

} // namespace engine
