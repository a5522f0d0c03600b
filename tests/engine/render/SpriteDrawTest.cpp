// Sprites drawn through the SDL software renderer land on the pixels the transforms say.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/render/OffscreenFrame.h"

using namespace engine;
using bq::test::Rgba;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// 20 × 20 pixels (40 × 40 points at content scale 0.5): red, its top five rows green, so where
// the top edge ends up shows the rotation's direction.
Texture2D* redWithGreenTop() {
    std::vector<uint8_t> data(20 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &data[size_t(y * 20 + x) * 4];
            bool top = y < 5;
            p[0] = top ? 0 : 255; p[1] = top ? 255 : 0; p[2] = 0; p[3] = 255;
        }
    }
    return Texture2D::createWithPixels(std::move(data), 20, 20);
}

// 20 × 20 pixels, red with a green top-left quadrant.
Texture2D* greenTopLeft() {
    std::vector<uint8_t> data(20 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &data[size_t(y * 20 + x) * 4];
            bool corner = x < 10 && y < 10;
            p[0] = corner ? 0 : 255; p[1] = corner ? 255 : 0; p[2] = 0; p[3] = 255;
        }
    }
    return Texture2D::createWithPixels(std::move(data), 20, 20);
}

// Pictures loaded while it lives wait for their first draw to be decoded (as in a headless run).
struct DecodeOnFirstUse {
    DecodeOnFirstUse() { TextureCache::getInstance()->setDecodeOnFirstUse(true); }
    ~DecodeOnFirstUse() { TextureCache::getInstance()->setDecodeOnFirstUse(false); }
};

} // namespace

class SpriteDrawTest : public bq::test::OffscreenFixture {
protected:
    // Steps a frame drawn into `probe` instead of the offscreen renderer (which goes); the probe.
    template <class Probe>
    Probe* stepInto(std::unique_ptr<Probe> probe) {
        Probe* seen = probe.get();
        director->setRenderer(std::move(probe));
        sdl = nullptr;
        step();
        return seen;
    }
};

TEST_F(SpriteDrawTest, RotatedSpriteInsideStretchedParentLandsOnExpectedPixels) {  // [Engine][Render]
    auto* parent = Node::create();
    parent->setPosition(400, 600);
    parent->setScale(2, 1);
    scene->addChild(parent);
    auto* sprite = Sprite::createWithTexture(redWithGreenTop());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    sprite->setPosition(50, 30);
    sprite->setRotation(90);  // clockwise: the green top edge turns to the right
    parent->addChild(sprite);
    drawFrame();

    // Centre in world points (400 + 2·50, 600 + 30) = (500, 630); 80 × 40 points after the
    // parent's stretch. Frame scale 0.5 → centre pixel (250, 1024 − 315) = (250, 709), 40 × 20
    // pixels: x 230..269, y 699..718; the right quarter (x 260..269) is the green edge.
    struct Probe { int x, y; Rgba expected; const char* what; };
    const Probe probes[] = {
        {231, 700, kRed, "left top corner"},      {231, 717, kRed, "left bottom corner"},
        {250, 709, kRed, "centre"},               {258, 709, kRed, "just left of the green edge"},
        {262, 700, kGreen, "green edge, top"},    {268, 717, kGreen, "green edge, bottom"},
        {228, 709, kBlack, "left of the sprite"}, {272, 709, kBlack, "right of the sprite"},
        {250, 696, kBlack, "above the sprite"},   {250, 721, kBlack, "below the sprite"},
    };
    for (const auto& probe : probes) EXPECT_EQ(pixel(probe.x, probe.y), probe.expected) << probe.what;
}

TEST_F(SpriteDrawTest, ParentOpacityScalesChildAlpha) {  // [Engine][Render]
    // Transparent clear, so the frame's alpha is exactly what the sprite wrote.
    director->setClearColor({0, 0, 0, 0});
    struct Case { uint8_t parentOpacity, childOpacity; int expectedAlpha; };
    const Case cases[] = {{255, 255, 255}, {128, 255, 128}, {128, 128, 64}, {0, 255, 0}};
    for (const auto& c : cases) {
        scene->removeAllChildren();
        auto* parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        scene->addChild(parent);
        auto* sprite = Sprite::createWithTexture(solidTexture(10, 10, {255, 255, 255, 255}));
        sprite->setOpacity(c.childOpacity);
        sprite->setPosition(200, 200);  // pixels (90..99, 919..928)
        parent->addChild(sprite);
        drawFrame();
        Rgba p = pixel(100, 924);
        EXPECT_NEAR(p.a, c.expectedAlpha, 2) << "parent " << int(c.parentOpacity) << " child " << int(c.childOpacity);
    }
}

TEST_F(SpriteDrawTest, HalfTransparentParentHalvesChildOverBlack) {  // [Engine][Render]
    auto* parent = Node::create();
    parent->setOpacity(128);
    scene->addChild(parent);
    auto* sprite = Sprite::createWithTexture(solidTexture(10, 10, {255, 0, 0, 255}));
    sprite->setPosition(200, 200);
    parent->addChild(sprite);
    drawFrame();
    EXPECT_NEAR(pixel(100, 924).r, 128, 2);
    EXPECT_EQ(pixel(100, 924).g, 0);
}

TEST_F(SpriteDrawTest, ColourCascadesAndAdditiveBlendAdds) {  // [Engine][Render]
    auto* tinted = Node::create();
    tinted->setColor({255, 0, 255});
    scene->addChild(tinted);
    // White tinted magenta by the parent and red-less by itself: blue remains.
    auto* blue = Sprite::createWithTexture(solidTexture(10, 10, {255, 255, 255, 255}));
    blue->setColor({0, 255, 255});
    blue->setPosition(200, 200);
    tinted->addChild(blue);
    // Green, with red added on top of its right half: yellow there.
    auto* green = Sprite::createWithTexture(solidTexture(20, 10, {0, 255, 0, 255}));
    green->setPosition(400, 200);  // pixels x 190..209
    scene->addChild(green);
    auto* red = Sprite::createWithTexture(solidTexture(10, 10, {255, 0, 0, 255}));
    red->setAdditive(true);
    red->setPosition(420, 200);  // pixels x 205..214
    scene->addChild(red);
    drawFrame();
    EXPECT_EQ(pixel(95, 924), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(195, 924), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(207, 924), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(pixel(212, 924), (Rgba{255, 0, 0, 255}));
}

TEST_F(SpriteDrawTest, FlipMirrorsThePictureInsideItsBox) {  // [Engine][Render]
    // The texture's top-left quadrant is green; each flip moves it to the mirrored corner.
    struct Case { bool flipX, flipY; int greenX, greenY; const char* what; };
    const Case cases[] = {{false, false, 5, 5, "as drawn"},   {true, false, 15, 5, "flipped x"},
                          {false, true, 5, 15, "flipped y"},  {true, true, 15, 15, "flipped both"}};
    for (const auto& c : cases) {
        scene->removeAllChildren();
        auto* sprite = Sprite::createWithTexture(greenTopLeft());
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(0, 2048 - 40);  // pixels x 0..19, y 0..19
        scene->addChild(sprite);
        drawFrame();
        EXPECT_EQ(pixel(c.greenX, c.greenY), kGreen) << c.what;
        EXPECT_EQ(pixel(20 - c.greenX, c.greenY), kRed) << c.what;
        EXPECT_EQ(pixel(c.greenX, 20 - c.greenY), kRed) << c.what;
    }
}

TEST_F(SpriteDrawTest, SheetFrameRotatedInTheTextureIsTurnedBack) {  // [Engine][Render]
    // A 10 × 20 picture (red, its top quarter green) stored turned 90° clockwise in a sheet: in
    // the texture it is 20 wide and 10 high, its top edge now the right-hand band.
    std::vector<uint8_t> data(32 * 16 * 4, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &data[size_t((y + 2) * 32 + x + 4) * 4];
            bool top = x >= 15;
            p[0] = top ? 0 : 255; p[1] = top ? 255 : 0; p[3] = 255;
        }
    }
    auto* texture = Texture2D::createWithPixels(std::move(data), 32, 16);
    auto* frame = SpriteFrame::createWithTexture(texture, Rect(4, 2, 10, 20), true, Vec2::ZERO, Size(10, 20));
    auto* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 40));
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(0, 2048 - 40);  // pixels x 0..9, y 0..19
    scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(pixel(5, 2), kGreen);
    EXPECT_EQ(pixel(5, 10), kRed);
    EXPECT_EQ(pixel(5, 18), kRed);
    EXPECT_EQ(pixel(12, 10), kBlack);
}

TEST_F(SpriteDrawTest, PictureFromAFileLetsItsPixelsGoOnceUploadedAndDrawsTheSameOnANewRenderer) {  // [Engine][Render]
    auto* texture = TextureCache::getInstance()->addImage(std::string(BQ_FIXTURES_DIR) + "/demo/ball.png");
    ASSERT_NE(texture, nullptr);
    auto* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(200, 1800);
    scene->addChild(sprite);
    drawFrame();
    const std::vector<uint8_t> first = pixels;
    EXPECT_FALSE(texture->arePixelsInMemory()) << "the renderer holds the picture now";
    EXPECT_NE(pixel(100, 124), kBlack) << "the ball is drawn";

    // A new renderer (the old one's copy gone with it) reads the file again.
    ASSERT_TRUE(sdl->resizeOffscreen(770, 1024));
    ASSERT_TRUE(sdl->resizeOffscreen(768, 1024));
    drawFrame();
    EXPECT_TRUE(pixels == first);

    // A generated texture keeps its pixels: nothing could give them back.
    auto* made = greenTopLeft();
    auto* other = Sprite::createWithTexture(made);
    other->setPosition(600, 1800);
    scene->addChild(other);
    drawFrame();
    EXPECT_TRUE(made->arePixelsInMemory());
    TextureCache::getInstance()->removeTexture(texture);
}

TEST_F(SpriteDrawTest, AFrameDecodesPicturesDownToTheLowestRowItDrawsAndALaterFrameGetsTheRest) {  // [Engine][Render]
    auto* cache = TextureCache::getInstance();
    struct OnlyRowsDrawn {
        OnlyRowsDrawn() { set(true); }
        ~OnlyRowsDrawn() { set(false); }
        static void set(bool on) {
            TextureCache::getInstance()->setDecodeOnFirstUse(on);
            TextureCache::getInstance()->setDecodeOnlyRowsDrawn(on);
        }
    } onlyRowsDrawn;
    // A PNG sheet (256 x 256) and a JPEG (768 x 1400), fresh, never decoded; parts of them given
    // in pixels (the content scale is 0.5: a pixel is two points).
    const std::string sheetPath = std::string(BQ_FIXTURES_DIR) + "/demo/sheet.png";
    const std::string photoPath = std::string(BQ_RESOURCES_DIR) + "/hd/bg_menu.jpg";
    Texture2D *sheet = nullptr, *photo = nullptr;
    auto part = [&](Texture2D* texture, float x, float y, float w, float h, float atX, float atY) {
        auto* sprite = Sprite::createWithTexture(texture, Rect(2 * x, 2 * y, 2 * w, 2 * h));
        sprite->setPosition(atX, atY);
        scene->addChild(sprite);
    };
    // Two parts of the sheet (rows 0-40 and 60-90) and the top of the photo (rows 0-50).
    auto stage = [&] {
        scene->removeAllChildren();
        for (const std::string& path : {sheetPath, photoPath}) cache->removeTextureForKey(path);
        sheet = cache->addImage(sheetPath);
        photo = cache->addImage(photoPath);
        ASSERT_TRUE(sheet && photo);
        if (cache->isDecodeOnFirstUse()) {
            ASSERT_TRUE(sheet->isAwaitingFirstDecode() && photo->isAwaitingFirstDecode());
        }
        part(sheet, 0, 0, 64, 40, 300, 1700);
        part(sheet, 100, 60, 50, 30, 700, 1500);
        part(photo, 10, 0, 300, 50, 800, 900);
    };
    // The rows each draw finds decoded (none asked for by the probe itself).
    struct Probe : Renderer {
        std::vector<std::pair<const Texture2D*, int>> draws;
        void beginFrame(const Color4B&) override {}
        void drawTriangles(Texture2D* texture, const Vertex*, size_t, const int*, size_t, BlendMode) override {
            int rows = 0;
            if (texture && !texture->isAwaitingFirstDecode()) texture->getPixelsDecodedSoFar(rows);
            draws.emplace_back(texture, rows);
        }
        void endFrame() override {}
    };
    stage();
    Probe* seen = stepInto(std::make_unique<Probe>());
    ASSERT_EQ(seen->draws.size(), 3u);
    for (const auto& [texture, rows] : seen->draws) {
        SCOPED_TRACE(texture->getPath());
        const int lowest = texture == sheet ? 90 : 50;
        EXPECT_GT(rows, lowest) << "every row drawn is there, and the one below for filtering";
        EXPECT_LE(rows, lowest + 3) << "and not many more";
    }

    // Drawn, the parts are the pixels of the whole pictures drawn; a later frame drawing lower
    // (the sheet's two bars at rows 135-185, the photo's bottom) has the rest decoded and drawn.
    std::vector<uint8_t> frames[2][2];  // [rows drawn only, whole pictures][first, second frame]
    for (int whole = 0; whole < 2; ++whole) {
        OnlyRowsDrawn::set(!whole);
        auto renderer = SdlRenderer::createOffscreen(768, 1024);
        sdl = renderer.get();
        director->setRenderer(std::move(renderer));
        stage();
        drawFrame();
        frames[whole][0] = pixels;
        part(sheet, 0, 135, 200, 50, 400, 500);
        part(photo, 0, 1300, 768, 100, 384, 100);
        drawFrame();
        frames[whole][1] = pixels;
    }
    EXPECT_TRUE(frames[0][0] == frames[1][0]) << "the first frame";
    EXPECT_TRUE(frames[0][1] == frames[1][1]) << "the second frame";
    EXPECT_NE(pixel(200, 1024 - 250 + 16), kBlack) << "the sheet's orange bar is drawn";
    EXPECT_NE(pixel(192, 1024 - 50), kBlack) << "the photo's bottom is drawn";
    scene->removeAllChildren();
    for (Texture2D* texture : {sheet, photo}) cache->removeTexture(texture);
}

TEST_F(SpriteDrawTest, AnOffscreenSurfaceStartsTransparentAtEverySizeAndTakesTheFramesDrawn) {  // [Engine][Render]
    auto allAre = [&](Rgba colour) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixel(x, y) != colour) return false;
            }
        }
        return true;
    };
    // Surfaces of a frame's size and more (on pages of their own), and small ones (SDL's).
    const std::pair<int, int> sizes[] = {{768, 1024}, {1100, 1300}, {64, 48}, {768, 1024}};
    for (const auto& [w, h] : sizes) {
        ASSERT_TRUE(sdl->resizeOffscreen(w, h));
        ASSERT_TRUE(sdl->readPixels(pixels, width, height));
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        EXPECT_TRUE(allAre({0, 0, 0, 0})) << w << " x " << h << " before any frame";
        scene->addChild(Sprite::createWithTexture(solidTexture(8, 8, kRed)));
        drawFrame();
        EXPECT_EQ(pixel(0, 0), kBlack) << w << " x " << h;
        EXPECT_EQ(pixel(w - 1, h - 1), kBlack) << w << " x " << h;
        EXPECT_EQ(pixel(1, h - 2), kRed) << w << " x " << h << ": the sprite at the bottom-left corner";
        scene->removeAllChildren();
    }
}

TEST_F(SpriteDrawTest, AFrameDecodesThePicturesItDrawsBeforeDrawingThemAndNoOthers) {  // [Engine][Render]
    // Notes, for each draw, whether its picture was decoded by then.
    struct Probe : Renderer {
        std::vector<std::pair<const Texture2D*, bool>> draws;
        void beginFrame(const Color4B&) override {}
        void drawTriangles(Texture2D* texture, const Vertex*, size_t, const int*, size_t, BlendMode) override {
            draws.emplace_back(texture, texture && texture->arePixelsInMemory());
        }
        void endFrame() override {}
    };
    auto* cache = TextureCache::getInstance();
    const DecodeOnFirstUse onFirstUse;
    const std::string demo = std::string(BQ_FIXTURES_DIR) + "/demo/";
    Texture2D *ball = nullptr, *sheet = nullptr, *glow = nullptr;
    // Fresh textures, never decoded: the ball twice, the sheet once, the glow hidden.
    auto stage = [&] {
        for (const char* name : {"ball.png", "sheet.png", "glow.png"}) cache->removeTextureForKey(demo + name);
        scene->removeAllChildren();
        ball = cache->addImage(demo + "ball.png");
        sheet = cache->addImage(demo + "sheet.png");
        glow = cache->addImage(demo + "glow.png");
        ASSERT_TRUE(ball && sheet && glow);
        for (Texture2D* texture : {ball, sheet, glow}) ASSERT_TRUE(texture->isAwaitingFirstDecode());
        for (float x : {200.0f, 900.0f}) {
            auto* sprite = Sprite::createWithTexture(ball);
            sprite->setPosition(x, 1800);
            scene->addChild(sprite);
        }
        auto* whole = Sprite::createWithTexture(sheet);
        whole->setPosition(700, 1000);
        scene->addChild(whole);
        auto* hidden = Sprite::createWithTexture(glow);
        hidden->setPosition(400, 400);
        hidden->setVisible(false);
        scene->addChild(hidden);
    };

    stage();
    Probe* seen = stepInto(std::make_unique<Probe>());
    // The probe never asks for pixels: the frame decoded each picture before drawing it.
    using Draw = std::pair<const Texture2D*, bool>;
    EXPECT_EQ(seen->draws, (std::vector<Draw>{{ball, true}, {ball, true}, {sheet, true}}));
    EXPECT_TRUE(glow->isAwaitingFirstDecode()) << "the hidden sprite's picture is not decoded at all";

    // Recorded and then drawn (the renderer making room for pictures still decoding), the frame
    // has the pixels of a frame drawn straight.
    stage();
    auto renderer = SdlRenderer::createOffscreen(768, 1024);
    sdl = renderer.get();
    director->setRenderer(std::move(renderer));
    drawFrame();
    const std::vector<uint8_t> recorded = pixels;
    EXPECT_NE(pixel(100, 124), kBlack) << "the ball is drawn";
    EXPECT_FALSE(ball->arePixelsInMemory()) << "uploaded, and let go";
    EXPECT_TRUE(glow->isAwaitingFirstDecode());
    cache->setDecodeOnFirstUse(false);
    ASSERT_TRUE(sdl->resizeOffscreen(770, 1024));  // a new renderer: the pictures go up again
    ASSERT_TRUE(sdl->resizeOffscreen(768, 1024));
    drawFrame();
    EXPECT_TRUE(pixels == recorded);
    // Room made ahead on yet another renderer: the pictures go into it at their first draw.
    ASSERT_TRUE(sdl->resizeOffscreen(770, 1024));
    ASSERT_TRUE(sdl->resizeOffscreen(768, 1024));
    for (Texture2D* texture : {ball, sheet}) sdl->prepare(texture);
    drawFrame();
    EXPECT_TRUE(pixels == recorded);
    for (Texture2D* texture : {ball, sheet, glow}) cache->removeTexture(texture);
}

// A backend that takes some pictures straight from their files (a window, for big ones) gets
// them at their first draw, and the frame decodes only the others; it hears whether the picture
// is the only one the frame has to decode. Through the offscreen renderer streaming every
// picture, the frame has the pixels of a frame whose pictures were decoded whole.
TEST_F(SpriteDrawTest, AFrameLeavesThePicturesItsBackendStreamsToIt) {  // [Engine][Render]
    struct Probe : Renderer {
        const Texture2D* streams = nullptr;  // the one picture it takes from its file
        std::vector<std::pair<const Texture2D*, bool>> asked;  // streamsPicture: texture, alone
        std::vector<std::string> calls;
        bool streamsPicture(const Texture2D* texture, bool alone) const override {
            const_cast<Probe*>(this)->asked.emplace_back(texture, alone);
            return texture == streams;
        }
        bool streamPicture(Texture2D* texture) override {
            calls.push_back("stream " + texture->getPath().substr(texture->getPath().rfind('/') + 1));
            texture->setBackendData(std::make_unique<TextureBackendData>());  // its copy
            return true;
        }
        void beginFrame(const Color4B&) override {}
        void drawTriangles(Texture2D* texture, const Vertex*, size_t, const int*, size_t, BlendMode) override {
            calls.push_back(std::string(texture->arePixelsInMemory() ? "decoded " : "not decoded ") +
                            texture->getPath().substr(texture->getPath().rfind('/') + 1));
        }
        void endFrame() override {}
    };
    auto* cache = TextureCache::getInstance();
    const DecodeOnFirstUse onFirstUse;
    const std::string demo = std::string(BQ_FIXTURES_DIR) + "/demo/";
    auto fresh = [&](const char* name) {
        cache->removeTextureForKey(demo + name);
        return cache->addImage(demo + name);
    };
    auto show = [&](Texture2D* texture, float x) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(x, 1000);
        scene->addChild(sprite);
    };
    Texture2D* ball = fresh("ball.png");
    Texture2D* sheet = fresh("sheet.png");
    ASSERT_TRUE(ball && sheet);
    show(ball, 200);
    show(sheet, 700);
    auto probe = std::make_unique<Probe>();
    probe->streams = sheet;
    Probe* seen = stepInto(std::move(probe));
    EXPECT_EQ(seen->calls, (std::vector<std::string>{"decoded ball.png", "stream sheet.png", "not decoded sheet.png"}));
    using Asked = std::pair<const Texture2D*, bool>;
    EXPECT_EQ(seen->asked, (std::vector<Asked>{{ball, false}, {sheet, false}})) << "two pictures to decode";

    // One new picture beside pictures decoded already: it is alone.
    Texture2D* glow = fresh("glow.png");
    ASSERT_NE(glow, nullptr);
    show(glow, 400);
    seen->asked.clear();
    seen->calls.clear();
    step();
    EXPECT_EQ(seen->asked, (std::vector<Asked>{{glow, true}})) << "only pictures awaiting their decode are asked about";
    EXPECT_EQ(seen->calls, (std::vector<std::string>{"decoded ball.png", "not decoded sheet.png", "decoded glow.png"}))
        << "the sheet is streamed once and never decoded";

    // The offscreen renderer told to stream every picture draws the frame it draws decoding them.
    scene->removeAllChildren();
    auto renderer = SdlRenderer::createOffscreen(768, 1024);
    sdl = renderer.get();
    director->setRenderer(std::move(renderer));
    for (const char* name : {"ball.png", "sheet.png"}) show(fresh(name), name[0] == 'b' ? 200 : 700);
    drawFrame();
    const std::vector<uint8_t> decodedWhole = pixels;
    EXPECT_NE(pixel(100, 512), kBlack) << "the ball is drawn";
    scene->removeAllChildren();
    for (const char* name : {"ball.png", "sheet.png"}) show(fresh(name), name[0] == 'b' ? 200 : 700);
    sdl->setStreamedPictureBytes(1);
    drawFrame();
    EXPECT_TRUE(pixels == decodedWhole);
    for (const char* name : {"ball.png", "sheet.png", "glow.png"}) cache->removeTextureForKey(demo + name);
}
