// Mixed draws (two textures, both blends, overlapping) land on the same pixels through every
// SDL render driver there is, whatever the backend gathers into one batch: the offscreen
// surface, and windows of the software and OpenGL drivers (SDL's offscreen video driver gives
// these without a display). A driver SDL cannot give here is skipped.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/render/OffscreenFrame.h"
#include "support/ScratchDirectory.h"

using namespace engine;
using bq::test::Rgba;

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// The graphics drivers SDL loads for a window (Mesa's, through EGL) keep allocations the leak
// checker cannot trace back once the driver is unloaded; what is allocated while one is
// opened, drawn with and closed is not ours to check (the surface case is checked whole).
struct DriverAllocations {
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
};
#else
struct DriverAllocations {};
#endif

namespace {

constexpr int kWidth = 768, kHeight = 1024;

class DriverDrawTest : public bq::test::EngineFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        director->setClearColor({0, 0, 0, 255});
        std::unique_ptr<SdlRenderer> renderer;
        if (GetParam() == "surface") {
            renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
        } else {
            driverAllocations_.emplace();
            // Video starts once and stays up: the OpenGL drivers loaded with it keep what they
            // hold until the process ends.
            static const bool videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            ASSERT_TRUE(videoStarted) << SDL_GetError();
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam().c_str());
            window_ = SDL_CreateWindow("draw test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
            if (window_) renderer = SdlRenderer::createForWindow(window_, false);
            SDL_RendererInfo info{};
            if (!renderer || SDL_GetRendererInfo(renderer->getSdlRenderer(), &info) != 0 || GetParam() != info.name)
                GTEST_SKIP() << "no " << GetParam() << " renderer here";
        }
        ASSERT_TRUE(renderer);
        sdl = renderer.get();
        director->setRenderer(std::move(renderer));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        director->setRenderer(nullptr);
        director->setContentScaleFactor(1);
        if (window_) SDL_DestroyWindow(window_);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        driverAllocations_.reset();
    }

    // A sprite of solid colour, `w` × 10 pixels, its left edge at pixel x `left` and its rows
    // 919..928 of the frame (points = 2 × pixels, y up).
    Sprite* bar(Texture2D* texture, int left, int w, uint8_t opacity, bool additive) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setScaleX(float(w) / float(texture->getPixelsWide()));
        sprite->setPosition(float(2 * left + w), 2 * (kHeight - 924));
        sprite->setOpacity(opacity);
        sprite->setAdditive(additive);
        scene->addChild(sprite);
        return sprite;
    }

    static Texture2D* solid(uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> data(10 * 10 * 4);
        for (size_t i = 0; i < data.size(); i += 4) {
            data[i] = r; data[i + 1] = g; data[i + 2] = b; data[i + 3] = 255;
        }
        return Texture2D::createWithPixels(std::move(data), 10, 10);
    }

    // The colour of row 924 at pixel x.
    Rgba pixelAt(int x) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(sdl->readPixels(rgba, w, h));
        if (w != kWidth || h != kHeight) return {};
        const uint8_t* p = rgba.data() + (size_t(924) * size_t(w) + size_t(x)) * 4;
        return {p[0], p[1], p[2], 255};  // a window's alpha is the driver's business
    }

    // Row 924 at pixel x shows `expected`, within two levels a channel (halves are 128/255:
    // one level either way from rounding, two where premultiplied).
    void expectPixelNear(int x, Rgba expected, const std::string& what) {
        const Rgba got = pixelAt(x);
        EXPECT_NEAR(got.r, expected.r, 2) << what << ": " << got;
        EXPECT_NEAR(got.g, expected.g, 2) << what << ": " << got;
        EXPECT_NEAR(got.b, expected.b, 2) << what << ": " << got;
    }

    // An integer of OpenGL's state (glGetIntegerv), asked of the renderer's own context (current
    // since the renderer made it); -1 when OpenGL is not there to ask.
    static int glInteger(unsigned name) {
        using GetIntegerv = void (*)(unsigned, int*);
        auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
        int value = -1;
        if (getIntegerv) getIntegerv(name, &value);
        return value;
    }

    SdlRenderer* sdl = nullptr;
    SDL_Window* window_ = nullptr;
    std::optional<DriverAllocations> driverAllocations_;
};

TEST_P(DriverDrawTest, MixedBlendsAndTexturesDrawInTheirOrder) {  // [Engine][Render]
    Texture2D* red = solid(200, 0, 0);
    Texture2D* green = solid(0, 100, 0);
    // Drawn in this order, every one over the ones before; neighbours share a texture or a
    // blend, never both:
    bar(red, 100, 40, 255, false);    // red over x 100..139
    bar(green, 120, 40, 255, true);   // green added over 120..159
    bar(red, 130, 20, 128, false);    // half red laid over 130..149
    bar(red, 145, 25, 255, true);     // red added over 145..169
    bar(green, 165, 10, 255, true);   // green added over 165..174
    bar(green, 172, 10, 128, false);  // half green laid over 172..181
    step();
    // Pixel x → colour; drawing a later sprite before an earlier one, or in the other blend,
    // changes at least one of them.
    const struct { int x; Rgba expected; } cases[] = {
        {110, {200, 0, 0, 255}},    // red
        {125, {200, 100, 0, 255}},  // red + green
        {135, {200, 50, 0, 255}},   // half red over red + green
        {142, {100, 50, 0, 255}},   // half red over green
        {147, {255, 50, 0, 255}},   // + red (saturates)
        {155, {200, 100, 0, 255}},  // green + red
        {162, {200, 0, 0, 255}},    // red
        {167, {200, 100, 0, 255}},  // red + green
        {173, {0, 100, 0, 255}},    // half green over green
        {178, {0, 50, 0, 255}},     // half green over black
        {190, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) expectPixelNear(c.x, c.expected, "x " + std::to_string(c.x));
}

// A picture shown texel for texel on whole pixels lands exactly (the renderer samples the
// nearest texel there); moved by half a pixel or scaled it is blended between texels as before,
// wherever the driver filters pictures (the OpenGL ones; SDL's software drawing does not).
TEST_P(DriverDrawTest, PicturesAreSampledExactlyOnlyWhereTheirTexelsMeetPixels) {  // [Engine][Render]
    constexpr int kColumns = 16;
    // Left edge at pixel `left`, `scale` pixels a texel, rows 919..928 (as `bar`); each picture
    // its own texture, so each is a batch of its own.
    auto place = [&](float left, float scale) {
        std::vector<uint8_t> data(kColumns * 10 * 4);
        for (size_t i = 0; i < data.size(); i += 4) {
            const uint8_t grey = uint8_t(16 * ((i / 4) % kColumns));
            data[i] = data[i + 1] = data[i + 2] = grey;
            data[i + 3] = 255;
        }
        auto* sprite = Sprite::createWithTexture(Texture2D::createWithPixels(std::move(data), kColumns, 10));
        sprite->setScaleX(scale);
        sprite->setPosition(2 * left + kColumns * scale, 2 * (kHeight - 924));
        scene->addChild(sprite);
    };
    place(100, 1);    // texel c on pixel 100 + c
    place(300.5f, 1); // half a pixel to the right: pixel 300 + c sees texels c − 1 and c alike
    place(500, 2);    // two pixels a texel: pixel 500 + k sees texel k / 2 − 1/4
    step();
    const bool filters = GetParam() == "opengl" || GetParam() == "opengles2";
    for (int c = 0; c < kColumns; ++c) {
        EXPECT_NEAR(pixelAt(100 + c).r, 16 * c, 1) << "one to one, column " << c;
        if (!filters || c == 0) continue;
        EXPECT_NEAR(pixelAt(300 + c).r, 16 * c - 8, 2) << "half a pixel over, column " << c;
    }
    for (int k = 1; k < 2 * kColumns - 1; ++k) {
        if (!filters) break;
        const float texel = k / 2.0f - 0.25f;  // between columns floor(texel) and the next
        EXPECT_NEAR(pixelAt(500 + k).r, 16 * texel, 2) << "scaled, pixel " << k;
    }
}

// A picture drawn at full opacity over another covers it only where its own texels are opaque
// (the OpenGL drivers draw a wholly opaque picture without blending): through the clear half of
// a picture, and through the last texel left clear in an otherwise opaque one, what is behind
// still shows; a wholly opaque picture covers it.
TEST_P(DriverDrawTest, APictureCoversWhatIsBehindItOnlyWhereItsTexelsAreOpaque) {  // [Engine][Render]
    Texture2D* red = solid(200, 0, 0);
    // Blue, but clear where `clear` says (column, row of its 10 × 10 texels).
    auto blue = [](auto clear) {
        std::vector<uint8_t> data(10 * 10 * 4);
        for (size_t i = 0; i < data.size(); i += 4) {
            const int column = int(i / 4) % 10, row = int(i / 4) / 10;
            data[i + 2] = 200;
            data[i + 3] = clear(column, row) ? 0 : 255;
        }
        return Texture2D::createWithPixels(std::move(data), 10, 10);
    };
    Texture2D* halfClear = blue([](int column, int) { return column >= 5; });
    Texture2D* cornerClear = blue([](int column, int row) { return column == 9 && row == 9; });
    Texture2D* opaque = blue([](int, int) { return false; });
    // Four pixels a texel across, one down; row 924 is texel row 5 (row 9 for the raised corner).
    bar(red, 100, 40, 255, false);
    bar(halfClear, 100, 40, 255, false);
    bar(red, 200, 40, 255, false);
    Sprite* corner = bar(cornerClear, 200, 40, 255, false);
    corner->setPositionY(corner->getPositionY() + 2 * 4);  // four pixels up: texel row 9 on row 924
    bar(red, 300, 40, 255, false);
    bar(opaque, 300, 40, 255, false);
    step();
    const struct { int x; Rgba expected; const char* what; } cases[] = {
        {106, {0, 0, 200, 255}, "opaque half"},
        {130, {200, 0, 0, 255}, "clear half"},
        {206, {0, 0, 200, 255}, "opaque texel beside the clear corner"},
        {238, {200, 0, 0, 255}, "clear corner texel"},
        {320, {0, 0, 200, 255}, "wholly opaque picture"},
    };
    for (const auto& c : cases) expectPixelNear(c.x, c.expected, c.what);
}

// Where the window keeps its pixels between frames, each frame is redrawn only where it
// changed, and shows what the same frame drawn whole shows: a scripted run of frames (a picture
// moved by a fraction of a pixel, one turned under another, an added one fading, pixels replaced,
// a picture gone, a render texture drawn into, a frame with no change, the background's pixels
// replaced, another clear colour) drawn once redrawing changes and once whole, pixel for pixel
// the same.
TEST_P(DriverDrawTest, AFrameRedrawnWhereItChangedShowsWhatItShowsDrawnWhole) {  // [Engine][Render]
    if (!sdl->redrawsChangesOnly()) GTEST_SKIP() << GetParam() << " draws every frame whole";
    auto gradientPixels = [](int w, int h, uint8_t blue, uint8_t alpha) {
        std::vector<uint8_t> data(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < data.size(); i += 4) {
            data[i] = uint8_t((i / 4) % size_t(w) * 255 / size_t(w));
            data[i + 1] = uint8_t((i / 4) / size_t(w) * 255 / size_t(h));
            data[i + 2] = blue;
            data[i + 3] = alpha;
        }
        return data;
    };
    auto gradient = [&](int w, int h, uint8_t blue, uint8_t alpha) {
        return Texture2D::createWithPixels(gradientPixels(w, h, blue, alpha), w, h);
    };
    // The scene anew for each run: a dimmed background over the bottom three quarters of the
    // frame (one texel a pixel, reaching past the frame's left and bottom edges) and four
    // pictures over it and the top quarter.
    struct Scene {
        Sprite *moved, *turned, *faded, *replaced;
        RenderTexture* target;
        Sprite* background;
    };
    auto build = [&] {
        scene->removeAllChildren();
        constexpr int kPast = 40;  // pixels
        auto* background = Sprite::createWithTexture(gradient(kWidth + kPast, kHeight * 3 / 4 + kPast, 60, 255));
        background->setAnchorPoint({0, 1});
        background->setPosition(-2 * kPast, 2 * kHeight * 3 / 4);
        background->setColor({200, 230, 150});
        scene->addChild(background);
        auto add = [&](Texture2D* texture, float x, float y) {
            auto* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(x, y);
            scene->addChild(sprite);
            return sprite;
        };
        Scene s{add(gradient(40, 30, 200, 160), 300, 200), add(gradient(50, 50, 20, 255), 340, 220),
                add(gradient(30, 30, 250, 255), 900, 400), add(gradient(20, 20, 100, 255), 1200, 1500),
                RenderTexture::create(40, 40), background};
        s.turned->setRotation(10);
        s.faded->setAdditive(true);
        // Unchanged, reaching four pixels into the tiles the moved picture changes: redrawn there too.
        add(gradient(20, 20, 180, 255), 244, 200);
        s.target->setPosition(1000, 1700);
        s.target->clear({200, 40, 40, 255});
        scene->addChild(s.target);
        return s;
    };
    const std::vector<std::function<void(Scene&)>> changes = {
        [](Scene&) {},
        [](Scene& s) { s.moved->setPosition(303.25f, 197.5f); },
        [](Scene&) {},  // nothing changes
        [](Scene& s) { s.turned->setRotation(23); },
        [](Scene& s) { s.faded->setOpacity(100); },
        [&](Scene& s) { s.replaced->getTexture()->setPixels(gradientPixels(20, 20, 250, 128), 20, 20); },
        [](Scene& s) { s.moved->removeFromParent(); },
        [](Scene& s) { s.target->clear({40, 40, 200, 255}); },  // drawn into between frames
        [&](Scene& s) {
            Texture2D* texture = s.background->getTexture();
            texture->setPixels(gradientPixels(texture->getPixelsWide(), texture->getPixelsHigh(), 120, 255),
                               texture->getPixelsWide(), texture->getPixelsHigh());
        },
        [](Scene&) {},
        [](Scene& s) { s.turned->setRotation(40); },  // over the new background
        [&](Scene&) { director->setClearColor({30, 90, 10, 255}); },
    };
    auto run = [&](bool changesOnly, std::vector<double>* shares) {
        EXPECT_EQ(sdl->setRedrawChangesOnly(changesOnly), changesOnly);
        director->setClearColor({0, 0, 0, 255});
        Scene s = build();
        std::vector<std::vector<uint8_t>> frames;
        for (const auto& change : changes) {
            change(s);
            step();
            if (shares) shares->push_back(sdl->getRedrawnShare());
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            EXPECT_TRUE(sdl->readPixels(rgba, w, h));
            frames.push_back(std::move(rgba));
        }
        return frames;
    };
    std::vector<double> shares;
    const auto redrawn = run(true, &shares);
    const auto whole = run(false, nullptr);
    ASSERT_EQ(redrawn.size(), whole.size());
    for (size_t frame = 0; frame < redrawn.size(); ++frame) {
        ASSERT_EQ(redrawn[frame].size(), whole[frame].size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < redrawn[frame].size(); i += 4) {
            // A window's alpha is the driver's business.
            if (std::equal(&redrawn[frame][i], &redrawn[frame][i] + 3, &whole[frame][i])) continue;
            if (differing++ == 0) first = i / 4;
        }
        EXPECT_EQ(differing, 0u) << "frame " << frame << ", first at x " << first % kWidth << " y " << first / kWidth;
    }
    // And it did redraw only in part: the first frame whole, one with no change not at all, the
    // changes where they were (the new background and the frame after it aside), and all of a
    // frame cleared to another colour.
    EXPECT_EQ(shares.front(), 1);
    EXPECT_EQ(shares[2], 0);
    for (size_t frame : {1, 3, 4, 5, 6, 7, 10}) {
        EXPECT_GT(shares[frame], 0) << frame;
        EXPECT_LT(shares[frame], 0.1) << frame;
    }
    EXPECT_EQ(shares.back(), 1);
}

TEST_P(DriverDrawTest, AnOpenGLWindowHasNoDepthOrStencilBuffer) {  // [Engine][Render]
    // Nothing we draw tests depth; a depth buffer would be a window's worth of memory for nothing.
    if (GetParam() != "opengl" && GetParam() != "opengles2") GTEST_SKIP() << "no OpenGL context";
    constexpr unsigned kDepthBits = 0x0D56, kStencilBits = 0x0D57;  // GL_DEPTH_BITS, GL_STENCIL_BITS
    EXPECT_EQ(glInteger(kDepthBits), 0);
    EXPECT_EQ(glInteger(kStencilBits), 0);
}

// A picture read from a file goes up once and then leaves memory (the OpenGL drivers multiply
// its colours by its alpha on the way, in its own pixels); it draws exactly as the same picture
// made in code, whose pixels are the only copy and stay as they were. Asked for again, the
// file's pixels come back as the file has them; pixels set later stay, being the only copy.
TEST_P(DriverDrawTest, PicturesFromFilesLeaveMemoryOnceUploadedAndDrawAsTheirCopiesMadeInCode) {  // [Engine][Render][Texture]
    const std::string path = std::string(BQ_FIXTURES_DIR) + "/demo/glow.png";
    std::vector<uint8_t> original;
    int w = 0, h = 0;
    ASSERT_TRUE(Image::decodeFile(path, original, w, h));
    bool seeThrough = false;
    for (size_t i = 3; i < original.size(); i += 4) seeThrough = seeThrough || (original[i] > 0 && original[i] < 255);
    ASSERT_TRUE(seeThrough) << "the picture needs partly transparent pixels, where premultiplying shows";
    ASSERT_LT(2 * w + 30, kWidth);

    auto* cache = TextureCache::getInstance();
    Texture2D* file = cache->addImage(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->arePixelsInMemory());
    Texture2D* made = Texture2D::createWithPixels(original, w, h);
    // Top-left corners at pixels (10, 100) and (w + 20, 100), a texel a pixel.
    for (auto [texture, left] : {std::pair{file, 10}, std::pair{made, w + 20}}) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(float(2 * left + w), float(2 * (kHeight - 100) - h));
        scene->addChild(sprite);
    }
    auto expectSamePictures = [&](const char* when) {
        std::vector<uint8_t> frame;
        int frameW = 0, frameH = 0;
        ASSERT_TRUE(sdl->readPixels(frame, frameW, frameH));
        ASSERT_EQ(frameW, kWidth);
        auto rgb = [&](int x, int y) {
            const uint8_t* p = frame.data() + (size_t(y) * size_t(frameW) + size_t(x)) * 4;
            return Rgba{p[0], p[1], p[2], 255};
        };
        int lit = 0;
        for (int y = 100; y < 100 + h; ++y) {
            for (int x = 0; x < w; ++x) {
                Rgba a = rgb(10 + x, y), b = rgb(w + 20 + x, y);
                ASSERT_EQ(a, b) << when << ": texel " << x << "," << y - 100;
                lit += a.r + a.g + a.b > 0;
            }
        }
        EXPECT_GT(lit, w * h / 8) << when << ": the pictures were drawn";
    };

    step();
    expectSamePictures("first drawn");
    EXPECT_FALSE(file->arePixelsInMemory()) << "the renderer holds the file's picture now";
    EXPECT_TRUE(made->getPixels() == original) << "pixels made in code are not changed by their upload";
    EXPECT_TRUE(file->getPixels() == original) << "read again as the file has them";

    // Set in code, the same pixels are the only copy: uploaded again, they stay as they are.
    file->setPixels(original, w, h);
    step();
    expectSamePictures("set again");
    EXPECT_TRUE(file->arePixelsInMemory());
    EXPECT_TRUE(file->getPixels() == original);
    cache->removeTexture(file);
}

// A picture streamed from its file into the renderer's copy a band of rows at a time (a big one
// in a window) is never whole in memory and draws exactly as the same picture uploaded whole:
// every band in its place, each premultiplied where the driver wants that. 200 × 400 pixels,
// more than one band; partly transparent where premultiplying shows, opaque elsewhere.
TEST_P(DriverDrawTest, APictureStreamedInBandsDrawsAsTheSamePictureUploadedWhole) {  // [Engine][Render][Texture]
    constexpr int w = 200, h = 400;
    std::vector<uint8_t> original(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &original[(size_t(y) * w + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / w); p[1] = uint8_t(y * 255 / h); p[2] = uint8_t((x ^ y) * 7);
            p[3] = y < h / 2 ? 255 : uint8_t(40 + (x + y) % 200);
        }
    }
    bq::test::ScratchDirectory scratch;
    const std::string path = scratch.path() + "bands.png";
    ASSERT_TRUE(Image::writePng(path, original.data(), w, h));
    std::vector<uint8_t> decoded;
    int dw = 0, dh = 0;
    ASSERT_TRUE(Image::decodeFile(path, decoded, dw, dh));
    ASSERT_TRUE(decoded == original);

    auto* cache = TextureCache::getInstance();
    cache->setDecodeOnFirstUse(true);
    Texture2D* file = cache->addImage(path);
    cache->setDecodeOnFirstUse(false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isAwaitingFirstDecode());
    ASSERT_TRUE(sdl->streamPicture(file));
    EXPECT_FALSE(file->isAwaitingFirstDecode()) << "the renderer holds it";
    EXPECT_FALSE(sdl->streamPicture(file)) << "streamed once";
    Texture2D* whole = Texture2D::createWithPixels(original, w, h);
    for (auto [texture, left] : {std::pair{file, 10}, std::pair{whole, w + 20}}) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(float(2 * left + w), float(2 * (kHeight - 100) - h));
        scene->addChild(sprite);
    }
    step();
    EXPECT_FALSE(file->arePixelsInMemory()) << "never decoded whole";
    std::vector<uint8_t> frame;
    int frameW = 0, frameH = 0;
    ASSERT_TRUE(sdl->readPixels(frame, frameW, frameH));
    ASSERT_EQ(frameW, kWidth);
    int differ = 0, lit = 0;
    for (int y = 100; y < 100 + h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = frame.data() + (size_t(y) * size_t(frameW) + size_t(10 + x)) * 4;
            const uint8_t* b = frame.data() + (size_t(y) * size_t(frameW) + size_t(w + 20 + x)) * 4;
            differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            lit += a[0] + a[1] + a[2] > 0;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, w * h / 2) << "the pictures were drawn";

    // A file that is not the size its texture was measured at is not streamed: it is decoded as
    // any picture, which declines it as any such file.
    const std::string changedPath = scratch.path() + "changed.png";
    ASSERT_TRUE(Image::writePng(changedPath, original.data(), w, h));
    cache->setDecodeOnFirstUse(true);
    Texture2D* changed = cache->addImage(changedPath);
    cache->setDecodeOnFirstUse(false);
    ASSERT_NE(changed, nullptr);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(Image::writePng(changedPath, pixel, 1, 1));
    EXPECT_FALSE(sdl->streamPicture(changed));
    EXPECT_FALSE(changed->isAwaitingFirstDecode());
    EXPECT_FALSE(changed->hasPixels());
    EXPECT_EQ(changed->getBackendData(), nullptr) << "no texture made for it";
    cache->removeTexture(changed);
    cache->removeTexture(file);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverDrawTest, ::testing::Values("surface", "software", "opengl", "opengles2"),
                         [](const auto& info) { return info.param; });

} // namespace
