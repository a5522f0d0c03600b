#pragma once
// Tests that look at pixels: the director draws through SDL's software renderer into a surface
// of the frame's size, and the test reads the frame back.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Director.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"

namespace bq::test {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

class OffscreenFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        auto renderer = engine::SdlRenderer::createOffscreen(768, 1024);
        ASSERT_TRUE(renderer) << "the software renderer needs no display";
        sdl = renderer.get();
        director->setRenderer(std::move(renderer));
        director->setClearColor({0, 0, 0, 255});
    }
    void TearDown() override {
        EngineFixture::TearDown();
        director->setRenderer(nullptr);
        director->setContentScaleFactor(1);
    }

    // Draws one frame and keeps its pixels.
    void drawFrame() {
        step();
        ASSERT_TRUE(sdl->readPixels(pixels, width, height));
    }
    // The pixel at (x, y) of the frame, y counted from the top as SDL does.
    Rgba pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // A texture of solid colour, w × h pixels.
    static engine::Texture2D* solidTexture(int w, int h, Rgba c) {
        std::vector<uint8_t> data(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < data.size(); i += 4) {
            data[i] = c.r; data[i + 1] = c.g; data[i + 2] = c.b; data[i + 3] = c.a;
        }
        return engine::Texture2D::createWithPixels(std::move(data), w, h);
    }

    engine::SdlRenderer* sdl = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

} // namespace bq::test
