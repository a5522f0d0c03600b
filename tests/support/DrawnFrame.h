#pragma once
// Tests that look at what a screen shows: one frame of the running scene drawn by SDL's software
// renderer into 768 × 1024 pixels (the 1536 × 2048 point window at half size) and read back.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/SdlRenderer.h"
#include "engine/Types.h"

namespace bq::test {

struct ScreenPixel {
    int r = 0, g = 0, b = 0;
    int distance(const ScreenPixel& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
    int brightness() const { return r + g + b; }
};

struct DrawnFrame {
    // Draws one frame through `step` on the director's clear colour and keeps its pixels; the
    // director is left without a renderer, so the frames after it are not drawn. With the
    // environment variable `shotsVariable` naming a directory and a `shotName`, the frame is also
    // written there as shotName.png. False when no renderer could be made or the frame not read.
    bool draw(const std::function<void()>& step, const char* shotsVariable = nullptr, const char* shotName = nullptr) {
        auto renderer = engine::SdlRenderer::createOffscreen(768, 1024);
        if (!renderer) return false;
        engine::SdlRenderer* sdl = renderer.get();
        engine::Director* director = engine::Director::getInstance();
        director->setRenderer(std::move(renderer));
        step();
        const bool read = sdl->readPixels(pixels, width, height);
        if (const char* dir = shotsVariable ? std::getenv(shotsVariable) : nullptr; dir && shotName)
            sdl->saveFrameAsPng(std::string(dir) + "/" + shotName + ".png");
        director->setRenderer(nullptr);
        return read;
    }
    // The pixel at a window point (points are twice the pixels; frame rows run downwards).
    ScreenPixel at(engine::Vec2 point) const {
        const int x = static_cast<int>(point.x / 2), y = height - 1 - static_cast<int>(point.y / 2);
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {p[0], p[1], p[2]};
    }

    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

} // namespace bq::test
