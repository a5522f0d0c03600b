// Texture loading (synchronous and asynchronous) and sprite frames from sheets.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "render/PictureDecoders.h"
#include "support/EngineFixture.h"
#include "support/ScratchDirectory.h"

using namespace engine;

namespace {
const std::string kDemo = std::string(BQ_FIXTURES_DIR) + "/demo/";

// What SDL_image and SDL's RGBA conversion make of a picture file; empty when it does not read.
std::vector<uint8_t> decodedBySdl(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> pixels;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return pixels;
    width = rgba->w;
    height = rgba->h;
    for (int row = 0; row < rgba->h; ++row) {
        const auto* line = static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch);
        pixels.insert(pixels.end(), line, line + size_t(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& body) {
    putBig32(out, uint32_t(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    putBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A PNG of `channels` (3: RGB, 4: RGBA) 8-bit samples, row y filtered with filter y % 5 (None,
// Sub, Up, Average, Paeth), its compressed stream cut into IDAT chunks of `chunkBytes`, a text
// chunk before them; `keepStream` cuts the compressed stream down to that share.
std::string pngFile(const std::vector<uint8_t>& samples, int width, int height, int channels, size_t chunkBytes,
                    double keepStream = 1, const std::string& filters = "01234") {
    const size_t rowBytes = size_t(width) * size_t(channels);
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[size_t(y) % filters.size()] - '0';
        filtered.push_back(char(filter));
        for (size_t x = 0; x < rowBytes; ++x) {
            const int here = samples[size_t(y) * rowBytes + x];
            const int left = x >= size_t(channels) ? samples[size_t(y) * rowBytes + x - size_t(channels)] : 0;
            const int up = y > 0 ? samples[size_t(y - 1) * rowBytes + x] : 0;
            const int corner = y > 0 && x >= size_t(channels) ? samples[size_t(y - 1) * rowBytes + x - size_t(channels)] : 0;
            const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
            const int paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
            const int predicted[5] = {0, left, up, (left + up) / 2, paeth};
            filtered.push_back(char(uint8_t(here - predicted[filter])));
        }
    }
    std::string stream(compressBound(uLong(filtered.size())), '\0');
    uLongf streamBytes = uLongf(stream.size());
    compress2(reinterpret_cast<Bytef*>(stream.data()), &streamBytes, reinterpret_cast<const Bytef*>(filtered.data()),
              uLong(filtered.size()), 6);
    stream.resize(size_t(double(streamBytes) * keepStream));
    std::string out = "\x89PNG\r\n\x1A\n", header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header += std::string{8, char(channels == 4 ? 6 : 2), 0, 0, 0};
    putChunk(out, "IHDR", header);
    putChunk(out, "tEXt", std::string("Comment") + '\0' + "test picture");
    for (size_t at = 0; at < stream.size(); at += chunkBytes) putChunk(out, "IDAT", stream.substr(at, chunkBytes));
    putChunk(out, "IEND", "");
    return out;
}
} // namespace

class TextureLoadingTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    void TearDown() override {
        // Let loads still in flight land before the next test.
        waitFor([] { return TextureCache::getInstance()->getPendingAsyncCount() == 0; });
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        director->setContentScaleFactor(1);
        EngineFixture::TearDown();
    }
    // Steps frames until `done` holds (at most two seconds); false when it never does.
    template <class Done>
    bool waitFor(Done done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

TEST_F(TextureLoadingTest, SynchronousLoadGivesSizesHeadlessAndIsShared) {  // [Engine][Render][Texture]
    Texture2D* ball = TextureCache::getInstance()->addImage(kDemo + "ball.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getPixelsWide(), 64);
    EXPECT_EQ(ball->getContentSize(), Size(128, 128)) << "an image pixel is two points";
    EXPECT_TRUE(ball->hasPixels());
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "ball.png"), ball);
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "no-such.png"), nullptr);
    EXPECT_EQ(Sprite::create(kDemo + "no-such.png"), nullptr);

    auto* sprite = Sprite::create(kDemo + "ball.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), ball);
    EXPECT_EQ(sprite->getContentSize(), Size(128, 128));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Unused textures go; one a sprite holds stays.
    TextureCache::getInstance()->addImage(kDemo + "glow.png");
    sprite->retain();
    step();  // the frame's autorelease pool lets go of what was just made
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(kDemo + "ball.png"), ball);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(kDemo + "glow.png"), nullptr);
    sprite->release();
}

TEST_F(TextureLoadingTest, AsyncLoadCompletesOnTheMainThreadOnALaterFrame) {  // [Engine][Render][Texture]
    const auto mainThread = std::this_thread::get_id();
    struct Result { bool called = false; Texture2D* texture = nullptr; std::thread::id thread; uint64_t frame = 0; };
    Result ball, missing, again;
    auto recorder = [this](Result& r) {
        return [this, &r](Texture2D* texture) {
            r = {true, texture, std::this_thread::get_id(), director->getTotalFrames()};
        };
    };
    // Asked for from inside a frame, as game code does; the frame counter is that frame's.
    uint64_t requestFrame = 0;
    scene->scheduleOnce([&](float) {
        requestFrame = director->getTotalFrames();
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", recorder(ball));
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", recorder(again));  // one decode
        TextureCache::getInstance()->addImageAsync(kDemo + "no-such.png", recorder(missing));
        // However quick the worker is, nothing is delivered during the asking frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }, 0, "load");
    step();
    EXPECT_FALSE(ball.called);
    EXPECT_FALSE(missing.called);

    ASSERT_TRUE(waitFor([&] { return ball.called && again.called && missing.called; }));
    EXPECT_EQ(ball.thread, mainThread);
    EXPECT_GT(ball.frame, requestFrame);
    EXPECT_GT(missing.frame, requestFrame);
    ASSERT_NE(ball.texture, nullptr);
    EXPECT_EQ(ball.texture->getPixelsWide(), 64);
    EXPECT_EQ(again.texture, ball.texture);
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(missing.thread, mainThread);
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "ball.png"), ball.texture) << "now cached";
}

TEST_F(TextureLoadingTest, AsyncLoadOfACachedTextureStillWaitsForAFrame) {  // [Engine][Render][Texture]
    Texture2D* ball = TextureCache::getInstance()->addImage(kDemo + "ball.png");
    Texture2D* delivered = nullptr;
    bool called = false;
    scene->scheduleOnce([&](float) {
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", [&](Texture2D* t) { called = true; delivered = t; });
    }, 0, "load");
    step();
    EXPECT_FALSE(called);
    step();
    EXPECT_TRUE(called);
    EXPECT_EQ(delivered, ball);
}

TEST_F(TextureLoadingTest, EmptyPathCompletesAtOnceWithNoTexture) {  // [Engine][Render][Texture]
    bool called = false;
    Texture2D* delivered = reinterpret_cast<Texture2D*>(1);
    TextureCache::getInstance()->addImageAsync("", [&](Texture2D* t) { called = true; delivered = t; });
    EXPECT_TRUE(called);
    EXPECT_EQ(delivered, nullptr);
}

TEST_F(TextureLoadingTest, SheetFramesComeAndGoWithTheirSheet) {  // [Engine][Render][SpriteFrame]
    auto* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(kDemo + "sheet.plist"));
    SpriteFrame* button = frames->getSpriteFrameByName("button_normal.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getRectInPixels().size, Size(120, 44));
    EXPECT_EQ(button->getRect().size, Size(240, 88));
    EXPECT_FALSE(button->isRotated());
    EXPECT_EQ(button->getTexture(), TextureCache::getInstance()->getTextureForKey(kDemo + "sheet.png"));

    auto* sprite = Sprite::createWithSpriteFrameName("button_normal.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(240, 88));
    EXPECT_TRUE(sprite->isFrameDisplayed(button));
    sprite->setSpriteFrame("star.png");
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80));
    sprite->setSpriteFrame("unknown.png");
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80)) << "an unknown name leaves the sprite as it was";
    sprite->retain();

    // A second sheet in the other format, with a trimmed frame, and a name both sheets use.
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "trimmed.plist"));
    SpriteFrame* trimmed = frames->getSpriteFrameByName("star_trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getOriginalSize(), Size(120, 100));
    EXPECT_EQ(trimmed->getOffset(), Vec2(12, -8));
    auto* trimmedSprite = Sprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(trimmedSprite->getContentSize(), Size(120, 100));
    Vec2 corners[4], uv[4];
    trimmedSprite->getQuad(corners, uv);
    // The 80 × 80 picture sits centred in the 120 × 100 box, moved by the offset.
    EXPECT_EQ(corners[0], Vec2(20 + 12, 10 - 8));
    EXPECT_EQ(corners[3], Vec2(20 + 12 + 80, 10 - 8 + 80));

    frames->removeSpriteFramesFromFile(kDemo + "sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("button_normal.png"), nullptr);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(kDemo + "sheet.plist"));
    EXPECT_NE(frames->getSpriteFrameByName("star_trimmed.png"), nullptr) << "the other sheet's frames stay";
    EXPECT_NE(frames->getSpriteFrameByName("square.png"), nullptr) << "the later sheet owns the shared name";
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80)) << "a sprite keeps the frame it shows";
    EXPECT_NE(sprite->getTexture(), nullptr);
    sprite->release();

    EXPECT_FALSE(frames->addSpriteFramesWithFile(kDemo + "no-such.plist"));
}

TEST_F(TextureLoadingTest, SheetsLoadedTogetherEqualSheetsLoadedOneAfterAnother) {  // [Engine][Render][SpriteFrame]
    auto* frames = SpriteFrameCache::getInstance();
    auto* textures = TextureCache::getInstance();
    const std::vector<std::string> names = {"button_normal.png", "star.png", "star_trimmed.png", "square.png"};
    struct Seen {
        Rect rect;
        Vec2 offset;
        Size original;
        std::vector<uint8_t> pixels;
    };
    auto look = [&] {
        std::vector<Seen> seen;
        for (const std::string& name : names) {
            SpriteFrame* frame = frames->getSpriteFrameByName(name);
            EXPECT_NE(frame, nullptr) << name;
            if (!frame) return seen;
            seen.push_back({frame->getRectInPixels(), frame->getOffset(), frame->getOriginalSize(), frame->getTexture()->getPixels()});
        }
        return seen;
    };
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "sheet.plist"));
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "trimmed.plist"));
    const std::vector<Seen> oneByOne = look();
    frames->removeSpriteFrames();
    textures->removeAllTextures();

    // A missing list fails the call and leaves the others loaded; a list named twice loads once.
    EXPECT_FALSE(frames->addSpriteFramesWithFiles({kDemo + "sheet.plist", kDemo + "no-such.plist", kDemo + "trimmed.plist",
                                                   kDemo + "sheet.plist"}));
    const std::vector<Seen> together = look();
    ASSERT_EQ(together.size(), oneByOne.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(together[i].rect.origin, oneByOne[i].rect.origin);
        EXPECT_EQ(together[i].rect.size, oneByOne[i].rect.size);
        EXPECT_EQ(together[i].offset, oneByOne[i].offset);
        EXPECT_EQ(together[i].original, oneByOne[i].original);
        EXPECT_TRUE(together[i].pixels == oneByOne[i].pixels);
    }
    EXPECT_EQ(textures->getTextureCount(), 1u) << "both lists name one picture: it is decoded once";
    EXPECT_TRUE(frames->addSpriteFramesWithFiles({kDemo + "sheet.plist"})) << "a loaded sheet is no failure";
}

TEST_F(TextureLoadingTest, PicturesDecodeAsSdlConvertsThemAndScreenshotsReadBackExactly) {  // [Engine][Render][Texture]
    // Straight RGBA decoding must give what SDL's conversion gives, for pictures with and
    // without an alpha channel (the JPEG backgrounds take the conversion).
    std::vector<std::string> pictures = {kDemo + "ball.png", kDemo + "sheet.png", kDemo + "glow.png"};
    for (const char* shipped : {"/hd/bg_menu.jpg", "/hd/main_ui_1.png"}) {
        if (std::filesystem::exists(std::string(BQ_RESOURCES_DIR) + shipped)) pictures.push_back(std::string(BQ_RESOURCES_DIR) + shipped);
    }
    for (const std::string& path : pictures) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(Image::decodeFile(path, pixels, width, height));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(width, rgba->w);
        ASSERT_EQ(height, rgba->h);
        bool same = pixels.size() == size_t(width) * size_t(height) * 4;
        for (int row = 0; same && row < height; ++row)
            same = std::memcmp(pixels.data() + size_t(row) * size_t(width) * 4,
                               static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch), size_t(width) * 4) == 0;
        SDL_FreeSurface(rgba);
        EXPECT_TRUE(same);
    }

    // Written pictures (see-through and half-transparent pixels, flat runs and noise) read back
    // the same through the PNG reader SDL uses: sizes whose rows split into compressed bands
    // evenly and not, one band, a single pixel, rows wider than their count, and rows given
    // with padding between them.
    struct Case {
        int width, height;
        size_t padding;  // bytes after each row in the source
    };
    const Case cases[] = {{37, 5, 0}, {1, 1, 0}, {1, 700, 0}, {768, 1024, 0}, {333, 997, 0}, {2000, 3, 0}, {301, 410, 12}};
    bq::test::ScratchDirectory scratch;
    uint32_t noise = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " padding " << c.padding);
        const size_t stride = size_t(c.width) * 4 + c.padding;
        std::vector<uint8_t> source(stride * size_t(c.height), 0xEE);
        std::vector<uint8_t> picture;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                uint8_t* p = &source[size_t(y) * stride + size_t(x) * 4];
                noise = noise * 1103515245u + 12345u;
                const bool flat = (x / 64 + y / 48) % 2 == 0;
                for (int k = 0; k < 4; ++k) p[k] = flat ? uint8_t(40 * k + y / 48) : uint8_t(noise >> (8 * k));
                picture.insert(picture.end(), p, p + 4);
            }
        }
        const std::string out = scratch.path() + "shot.png";
        ASSERT_TRUE(Image::writePng(out, source.data(), c.width, c.height, c.padding ? stride : 0));
        SDL_Surface* read = IMG_Load(out.c_str());
        ASSERT_NE(read, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(read);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->w, c.width);
        EXPECT_EQ(rgba->h, c.height);
        bool same = rgba->w == c.width && rgba->h == c.height;
        for (int row = 0; same && row < c.height; ++row)
            same = std::memcmp(picture.data() + size_t(row) * size_t(c.width) * 4,
                               static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch), size_t(c.width) * 4) == 0;
        SDL_FreeSurface(rgba);
        EXPECT_TRUE(same);
        std::vector<uint8_t> back;
        int bw = 0, bh = 0;
        ASSERT_TRUE(Image::decodeFile(out, back, bw, bh));
        EXPECT_TRUE(back == picture);
    }
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Image::writePng("/no-such-dir/shot.png", pixel, 1, 1));
    EXPECT_FALSE(std::filesystem::exists("/no-such-dir/shot.png"));
    EXPECT_FALSE(Image::writePng(scratch.path() + "none.png", pixel, 0, 1));
    EXPECT_FALSE(Image::writePng(scratch.path() + "short.png", pixel, 1, 1, 3)) << "rows closer than a row's width";
}

TEST_F(TextureLoadingTest, PngsOfEveryRowFilterAndChunkLayoutDecodeAsSdlDecodesThem) {  // [Engine][Render][Texture]
    struct Case {
        int width, height, channels;
        size_t chunkBytes;
        std::string filters = "01234";  // row by row, over and over
    };
    // RGBA in one chunk and in many small ones, a one-pixel column and row, and RGB (which
    // takes SDL_image's path). Paeth rows come undone two at a time where they follow each
    // other: runs of them, odd and even, from the first row (which has none above) and to the
    // last, between other filters, one pixel wide.
    const Case cases[] = {{61, 23, 4, 1 << 20}, {61, 23, 4, 7}, {1, 9, 4, 1 << 20}, {9, 1, 4, 5}, {17, 11, 3, 1 << 20},
                          {61, 23, 4, 1 << 20, "4"}, {61, 24, 4, 1 << 20, "4"}, {37, 29, 4, 1 << 20, "4441442444443"},
                          {1, 12, 4, 1 << 20, "44424"}};
    bq::test::ScratchDirectory scratch;
    uint32_t noise = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.channels << " channels, chunks of "
                                        << c.chunkBytes << ", filters " << c.filters);
        std::vector<uint8_t> samples(size_t(c.width) * size_t(c.height) * size_t(c.channels));
        for (size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            // Smooth runs, noise, and a few levels (where the Paeth predictor's ties come up).
            const uint8_t levels[4] = {0, 60, 120, 180};
            samples[i] = i % 7 < 2 ? uint8_t(i / 13) : i % 7 < 4 ? uint8_t(noise >> 16) : levels[(noise >> 20) % 4];
        }
        const std::string path = scratch.path() + "filters.png";
        std::ofstream(path, std::ios::binary) << pngFile(samples, c.width, c.height, c.channels, c.chunkBytes, 1, c.filters);
        int sw = 0, sh = 0, w = 0, h = 0;
        const std::vector<uint8_t> expected = decodedBySdl(path, sw, sh);
        ASSERT_FALSE(expected.empty()) << IMG_GetError();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(Image::decodeFile(path, pixels, w, h));
        EXPECT_EQ(w, sw);
        EXPECT_EQ(h, sh);
        EXPECT_TRUE(pixels == expected);
    }

    // Damaged files do not decode: a flipped byte in the compressed data (its chunk's checksum no
    // longer matches), a stream cut short.
    std::vector<uint8_t> samples(40 * 30 * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * i / 7);
    std::string flipped = pngFile(samples, 40, 30, 4, 1 << 20);
    flipped[flipped.find("IDAT") + 20] ^= 0x10;
    for (const std::string& bad : {flipped, pngFile(samples, 40, 30, 4, 1 << 20, 0.5)}) {
        const std::string path = scratch.path() + "bad.png";
        std::ofstream(path, std::ios::binary) << bad;
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_FALSE(Image::decodeFile(path, pixels, w, h));
    }
}

TEST_F(TextureLoadingTest, DecodingTheFirstRowsGivesTheTopOfTheWholePicture) {  // [Engine][Render][Texture]
    bq::test::ScratchDirectory scratch;
    // An RGBA PNG and a JPEG (the game's own decoders), and an RGB PNG (SDL_image's path, which
    // decodes it whole: more rows than asked for are fine, fewer are not).
    std::vector<uint8_t> samples(23 * 17 * 3);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 / 5);
    const std::string rgb = scratch.path() + "rgb.png";
    std::ofstream(rgb, std::ios::binary) << pngFile(samples, 23, 17, 3, 1 << 20, 1, "4");
    for (const std::string& path : {kDemo + "sheet.png", std::string(BQ_RESOURCES_DIR) + "/hd/bg_menu.jpg", rgb}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> whole;
        int w = 0, h = 0;
        ASSERT_TRUE(Image::decodeFile(path, whole, w, h));
        const size_t rowBytes = size_t(w) * 4;
        for (int rows : {1, 37, h - 1, h, h + 5}) {
            SCOPED_TRACE(rows);
            std::vector<uint8_t> top;
            int tw = 0, th = 0;
            ASSERT_TRUE(Image::decodeFile(path, top, tw, th, rows));
            EXPECT_EQ(tw, w);
            EXPECT_EQ(th, h) << "the size is the whole picture's";
            const size_t wanted = rowBytes * size_t(std::min(rows, h));
            ASSERT_EQ(top.size() % rowBytes, 0u);
            ASSERT_GE(top.size(), wanted);
            if (path != rgb) {
                EXPECT_EQ(top.size(), wanted) << "only the rows asked for";
            }
            EXPECT_TRUE(std::equal(top.begin(), top.end(), whole.begin()));
        }
    }
}

// Decoded a band of rows at a time, a picture gives its whole decode's pixels, band by band in
// order, whatever the bands' height: Paeth rows undone two at a time within a band and across
// the rows between bands, streams cut into chunks anywhere. Files the whole decode turns down
// are turned down too, and a file of another size is declined before any band.
TEST_F(TextureLoadingTest, PicturesDecodedInBandsGiveTheWholeDecodesPixels) {  // [Engine][Render][Texture]
    struct Case {
        int width, height;
        size_t chunkBytes;
        std::string filters;
    };
    const Case cases[] = {{61, 23, 1 << 20, "01234"}, {61, 23, 7, "01234"}, {37, 29, 1 << 20, "4441442444443"},
                          {16, 24, 1 << 20, "4"}, {1, 12, 3, "44424"}, {9, 1, 5, "0"}};
    auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The whole decode, and the bands (false if the bands came out of order or of a wrong size).
    auto decodeBoth = [](const std::string& file, int width, int height, int bandRows, std::vector<uint8_t>& whole,
                         std::vector<uint8_t>& banded, bool& wholeOk, bool& bandedOk) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        int w = 0, h = 0;
        whole.clear();
        wholeOk = pictures::decodePng(bytes, file.size(), whole, w, h) || pictures::decodeJpeg(bytes, file.size(), whole, w, h);
        banded.clear();
        int nextRow = 0;
        bool inOrder = true;
        bandedOk = pictures::decodeInBands(bytes, file.size(), width, height, [&](int firstRow, int rows, uint8_t* pixels) {
            const int expected = std::min(bandRows > 0 ? bandRows : height, height - firstRow);
            inOrder = inOrder && firstRow == nextRow && (bandRows == 0 || rows == expected) && rows > 0;
            nextRow = firstRow + rows;
            banded.insert(banded.end(), pixels, pixels + size_t(rows) * size_t(width) * 4);
            std::memset(pixels, 0xA5, size_t(rows) * size_t(width) * 4);  // a band is the caller's to change
        }, bandRows);
        return inOrder && (!bandedOk || nextRow == height);
    };
    uint32_t noise = 7;
    for (const Case& c : cases) {
        std::vector<uint8_t> samples(size_t(c.width) * size_t(c.height) * 4);
        for (size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            const uint8_t levels[4] = {0, 60, 120, 180};
            samples[i] = i % 7 < 2 ? uint8_t(i / 13) : i % 7 < 4 ? uint8_t(noise >> 16) : levels[(noise >> 20) % 4];
        }
        const std::string file = pngFile(samples, c.width, c.height, 4, c.chunkBytes, 1, c.filters);
        for (int bandRows : {1, 2, 3, 5, 0, c.height + 4}) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", chunks of " << c.chunkBytes << ", filters "
                                            << c.filters << ", bands of " << bandRows);
            std::vector<uint8_t> whole, banded;
            bool wholeOk = false, bandedOk = false;
            EXPECT_TRUE(decodeBoth(file, c.width, c.height, bandRows, whole, banded, wholeOk, bandedOk));
            ASSERT_TRUE(wholeOk && bandedOk);
            EXPECT_TRUE(banded == whole);
            EXPECT_TRUE(whole == samples);
        }
    }
    // A colour JPEG the game ships, in bands of 7 rows and of about 256 KB.
    const std::string jpeg = readFile(std::string(BQ_RESOURCES_DIR) + "/hd/bg_menu.jpg");
    int jw = 0, jh = 0;
    {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(pictures::decodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), pixels, jw, jh));
    }
    for (int bandRows : {7, 0}) {
        std::vector<uint8_t> whole, banded;
        bool wholeOk = false, bandedOk = false;
        EXPECT_TRUE(decodeBoth(jpeg, jw, jh, bandRows, whole, banded, wholeOk, bandedOk));
        ASSERT_TRUE(wholeOk && bandedOk) << "bands of " << bandRows;
        EXPECT_TRUE(banded == whole) << "bands of " << bandRows;
    }

    // Turned down by both: a stream cut short (after some bands), a flipped byte (its chunk's
    // checksum), a stream with more rows than the picture, an RGB picture (the general path's).
    std::vector<uint8_t> samples(40 * 30 * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * i / 7);
    std::string flipped = pngFile(samples, 40, 30, 4, 1 << 20);
    flipped[flipped.find("IDAT") + 20] ^= 0x10;
    std::string longer = pngFile(samples, 40, 30, 4, 1 << 20);
    {
        // The header of a picture one row shorter, over the same stream.
        const size_t at = longer.find("IHDR");
        longer[at + 4 + 7] = char(29);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(longer.data() + at), 4 + 13);
        for (int k = 0; k < 4; ++k) longer[at + 17 + size_t(k)] = char(uint8_t(crc >> (24 - 8 * k)));
    }
    std::vector<uint8_t> rgb(40 * 30 * 3, 90);
    const struct {
        std::string file;
        int height;
        const char* what;
    } bad[] = {{pngFile(samples, 40, 30, 4, 1 << 20, 0.5), 30, "cut short"}, {flipped, 30, "flipped"},
               {longer, 29, "too long"}, {pngFile(rgb, 40, 30, 3, 1 << 20), 30, "RGB"}};
    for (const auto& b : bad) {
        std::vector<uint8_t> whole, banded;
        bool wholeOk = true, bandedOk = true;
        decodeBoth(b.file, 40, b.height, 4, whole, banded, wholeOk, bandedOk);
        EXPECT_FALSE(wholeOk) << b.what;
        EXPECT_FALSE(bandedOk) << b.what;
    }
    // Another size than asked for: declined before any band.
    const std::string good = pngFile(samples, 40, 30, 4, 1 << 20);
    for (auto [w, h] : {std::pair{41, 30}, std::pair{40, 29}, std::pair{0, 30}}) {
        std::vector<uint8_t> whole, banded;
        bool wholeOk = false, bandedOk = true;
        decodeBoth(good, w, h, 4, whole, banded, wholeOk, bandedOk);
        EXPECT_FALSE(bandedOk) << w << " x " << h;
        EXPECT_TRUE(banded.empty()) << w << " x " << h;
    }
}

TEST_F(TextureLoadingTest, PicturesDecodedOnFirstUseAreMeasuredFirstAndDecodedWhenAsked) {  // [Engine][Render][Texture]
    auto* textures = TextureCache::getInstance();
    std::vector<uint8_t> eager;
    int w = 0, h = 0;
    ASSERT_TRUE(Image::decodeFile(kDemo + "sheet.png", eager, w, h));

    bq::test::ScratchDirectory scratch;
    // A JPEG (its size read from the frame header) and a PNG whose body is damaged.
    const std::string jpeg = std::string(BQ_RESOURCES_DIR) + "/hd/bg_menu.jpg";
    const std::string damaged = scratch.path() + "damaged.png";
    {
        std::ifstream in(kDemo + "ball.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(40);  // the header and a scrap of the rest
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    textures->setDecodeOnFirstUse(true);
    Texture2D* sheet = textures->addImage(kDemo + "sheet.png");
    Texture2D* background = std::filesystem::exists(jpeg) ? textures->addImage(jpeg) : nullptr;
    Texture2D* broken = textures->addImage(damaged);
    EXPECT_EQ(textures->addImage(kDemo + "no-such.png"), nullptr);
    textures->setDecodeOnFirstUse(false);

    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getPixelsWide(), w);
    EXPECT_EQ(sheet->getPixelsHigh(), h);
    EXPECT_FALSE(sheet->arePixelsInMemory()) << "nothing decoded until asked";
    EXPECT_TRUE(sheet->getPixels() == eager);
    EXPECT_TRUE(sheet->arePixelsInMemory());
    if (background) {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(Image::decodeFile(jpeg, pixels, w, h));
        EXPECT_EQ(background->getPixelsWide(), w);
        EXPECT_EQ(background->getPixelsHigh(), h);
        EXPECT_TRUE(background->getPixels() == pixels);
    }
    ASSERT_NE(broken, nullptr) << "its header reads";
    EXPECT_EQ(broken->getPixelsWide(), 64);
    EXPECT_FALSE(broken->hasPixels()) << "an unreadable body leaves it without pixels, drawn as nothing";

    // Once a backend has its copy the file's pixels may go, and come back the same; pixels
    // set in code are the only copy and stay.
    EXPECT_TRUE(sheet->releasePixels());
    EXPECT_FALSE(sheet->arePixelsInMemory());
    EXPECT_TRUE(sheet->getPixels() == eager);
    Texture2D* made = Texture2D::createWithPixels(std::vector<uint8_t>(16, 7), 2, 2);
    EXPECT_FALSE(made->releasePixels());
    sheet->setPixels(std::vector<uint8_t>(16, 9), 2, 2);
    EXPECT_FALSE(sheet->releasePixels()) << "pixels changed since the file was read";
    EXPECT_EQ(sheet->getPixels(), std::vector<uint8_t>(16, 9));
}
