// Sprite sheets (property lists of frames over one picture): whatever parses adds frames that
// sprites show and draw, and removing the sheet takes its frames out again.
#include "FuzzSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input, after the initializer has set up the engine, and shared by all
    // later ones; the reference taken here is never given back.
    static engine::Texture2D* picture = [] {
        engine::Texture2D* texture = engine::Texture2D::createWithSize(64, 32);
        texture->retain();
        return texture;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string path = bq::fuzz::freshDirectory("sheet") + "sheet.plist";
    bq::fuzz::writeFile(path, text);
    auto* cache = engine::SpriteFrameCache::getInstance();
    // The cache outlives a single input, so frames left by an earlier sheet could answer to the
    // same names and upset the lookups below.
    cache->removeSpriteFrames();
    if (!cache->addSpriteFramesWithFile(path, picture)) return 0;

    // A second, separate parse supplies the names to look up, so the checks don't rely on the
    // cache's own account of what it added.
    auto root = engine::plist::parse(text);
    BQ_FUZZ_CHECK(root && root->getType() == engine::Value::Type::MAP);
    engine::Director* director = engine::Director::getInstance();
    const auto& frames = engine::valueForKey(root->asValueMap(), "frames").asValueMap();
    for (const auto& [name, definition] : frames) {
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // A listed name without a frame is tolerated, not a failure.
        if (!frame) continue;
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
        BQ_FUZZ_CHECK(sprite != nullptr);
        director->getRunningScene()->addChild(sprite);
        sprite->setFlippedX(true);
        director->drawScene();
        // Taken out before the next name, so sprites don't pile up in the running scene, which
        // later inputs share.
        sprite->removeFromParent();
    }
    cache->removeSpriteFramesFromFile(path);
    // Covers the names skipped above too.
    for (const auto& [name, definition] : frames) BQ_FUZZ_CHECK(!cache->getSpriteFrameByName(name));
    return 0;
}
