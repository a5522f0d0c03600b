#pragma once
// The toolkit's widgets over the game's asset pack (content scale 0.5, the dialog sheets loaded),
// driven by the real touch dispatch and stepped at 1/60 s.

#include <string>

#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "support/EngineFixture.h"
#include "support/SavedResourcePaths.h"

namespace bq::test {

class ToolkitFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        files = engine::FileUtils::getInstance();
        files->setResourceRoot(BQ_RESOURCES_DIR);
        files->setSearchPaths({"hd", "anims"});
        director->setContentScaleFactor(0.5f);
        static bool sheetLoaded = false;
        if (!sheetLoaded) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("regist_ui.plist");
            sheetLoaded = true;
        }
    }
    void TearDown() override {
        EngineFixture::TearDown();
        savedPaths.restore();
        director->setContentScaleFactor(1);
    }

    engine::FileUtils* files = nullptr;
    SavedResourcePaths savedPaths;
};

} // namespace bq::test
