// The asset pack's sprite sheets and bitmap fonts load with the engine's readers.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

// Loads the sprite sheets and fonts found under the resources directory and checks that the
// results have plausible sizes. SetUp skips a test when the "hd" folder is absent, which also
// keeps the directory walk from throwing on a missing path. TearDown runs after a skip too, so the
// scale factor set beforehand is put back either way. The frame and texture caches are shared
// between tests and are emptied there.
class AssetPackTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        if (!fs::is_directory(fs::path(BQ_RESOURCES_DIR) / "hd")) GTEST_SKIP() << "no asset pack";
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        director->setContentScaleFactor(1);
        EngineFixture::TearDown();
    }
    std::vector<fs::path> filesWithExtension(const std::string& extension) const {
        std::vector<fs::path> files;
        // Looks at the folder itself, not its subfolders, and in no set order. The extension
        // compared includes the dot.
        for (const auto& entry : fs::directory_iterator(fs::path(BQ_RESOURCES_DIR) / "hd")) {
            if (entry.path().extension() == extension) files.push_back(entry.path());
        }
        return files;
    }
};

TEST_F(AssetPackTest, EverySheetLoadsWithFramesInsideItsTexture) {  // [Engine][Render][Assets]
    auto* cache = SpriteFrameCache::getInstance();
    int sheets = 0;
    for (const auto& plist : filesWithExtension(".plist")) {
        // Only sprite sheets: lists with frames and a texture (the level table is a plist too).
        ValueMap root = FileUtils::getInstance()->getValueMapFromFile(plist.string());
        if (valueForKey(root, "frames").isNull()) continue;
        ++sheets;
        // The count must grow with each sheet, so one that brings only names already cached fails
        // here.
        size_t before = cache->getSpriteFrameCount();
        ASSERT_TRUE(cache->addSpriteFramesWithFile(plist.string())) << plist;
        EXPECT_GT(cache->getSpriteFrameCount(), before) << plist;
        for (const auto& [name, value] : valueForKey(root, "frames").asValueMap()) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            const Rect& r = frame->getRectInPixels();
            // A rotated frame's rectangle keeps the upright size, while the texture holds it
            // turned: 30 × 50 takes up 50 × 30 there, so the sides are swapped before the bounds
            // check.
            Size inTexture = frame->isRotated() ? Size(r.size.height, r.size.width) : r.size;
            EXPECT_LE(r.origin.x + inTexture.width, float(frame->getTexture()->getPixelsWide())) << name;
            EXPECT_LE(r.origin.y + inTexture.height, float(frame->getTexture()->getPixelsHigh())) << name;
            EXPECT_GT(frame->getOriginalSize().width, 0) << name;
        }
    }
    // Without this the test would pass when the loop found no sheet at all.
    EXPECT_GT(sheets, 0);
}

TEST_F(AssetPackTest, EveryBitmapFontMeasuresText) {  // [Engine][Render][Assets]
    int fonts = 0;
    for (const auto& fnt : filesWithExtension(".fnt")) {
        ++fonts;
        // The text is digits only, so a font needs no letters to pass.
        auto* label = Label::createWithBMFont(fnt.string(), "12345");
        ASSERT_NE(label, nullptr) << fnt;
        EXPECT_GT(label->getContentSize().width, 0) << fnt;
        EXPECT_GT(label->getContentSize().height, 0) << fnt;
    }
    EXPECT_GT(fonts, 0);
}

TEST_F(AssetPackTest, TheGameFontMeasuresText) {  // [Engine][Render][Assets]
    std::string font = std::string(BQ_RESOURCES_DIR) + "/fonts/myriadprobold.ttf";
    // This font lies outside the "hd" folder, so it needs a check of its own besides the one in
    // SetUp.
    if (!fs::exists(font)) GTEST_SKIP() << "no game font";
    auto* label = Label::createWithTTF("Level 12", font, 26);
    ASSERT_NE(label, nullptr);
    // Eight characters at size 26 must come out wider than 26, which a label that measured just
    // one narrow glyph would not.
    EXPECT_GT(label->getContentSize().width, 26);
    EXPECT_GT(label->getContentSize().height, 20);
}
