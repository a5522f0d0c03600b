// Frame-animation definitions (XML): whatever a file holds loads into the caches, every animation
// it defines runs on a sprite for a few frames, and freeing the file takes it all out again.
#include "FuzzSupport.h"
#include "Lib/AnimatePacker.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    // What the reader makes of the text by itself.
    AnimateSaxDelegator reader;
    engine::SaxParser parser;
    parser.setDelegator(&reader);
    parser.parseText(xml);

    std::string path = bq::fuzz::freshDirectory("animxml") + "fuzz.xml";
    bq::fuzz::writeFile(path, xml);
    AnimatePacker* packer = AnimatePacker::getInstance();
    packer->loadAnimations(path.c_str());
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    for (const AnimateStruct& animation : reader.animates) {
        if (!packer->getDefinition(animation.name)) continue;
        engine::Sprite* sprite = engine::Sprite::create();
        scene->addChild(sprite);
        if (engine::Sequence* sequence = packer->getSequence(animation.name.c_str())) sprite->runAction(sequence);
        engine::Director::getInstance()->stepFrames(3);
        sprite->removeFromParent();
    }
    packer->freeAnimations(path.c_str());
    for (const AnimateStruct& animation : reader.animates) BQ_FUZZ_CHECK(!packer->getAnimate(animation.name.c_str()));
    return 0;
}
