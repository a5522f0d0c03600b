// Particle emitter files (property lists): whatever parses as a dictionary makes an emitter that
// runs and is drawn for two seconds of frames, in each of its position types.
#include "FuzzSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto root = engine::plist::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!root || root->getType() != engine::Value::Type::MAP) return 0;
    engine::ParticleSystemQuad* emitter = engine::ParticleSystemQuad::create(root->asValueMap());
    if (!emitter) return 0;
    engine::Director* director = engine::Director::getInstance();
    director->getRunningScene()->addChild(emitter);
    emitter->setPosition({300, 400});
    for (int frame = 0; frame < 120; frame += 4) {
        if (frame == 60) emitter->setPosition({900, 100});  // particles left behind, or carried along
        emitter->update(4.0f / 60);
        director->drawScene();
    }
    emitter->removeFromParent();
    return 0;
}
