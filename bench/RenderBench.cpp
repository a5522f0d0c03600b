// Drawing 2,000 sprites a frame: through SDL's software renderer offscreen (what headless
// screenshots use, and the slowest real backend) and through the Null backend (the cost of the
// scene graph walk and vertex building alone). Time is per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchGame.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

using namespace engine;

constexpr int kSprites = 2000;

enum class Blend { NORMAL, MIXED };
enum class Turn { ROTATING, UPRIGHT };

// A 768 × 1024 frame of 2,000 sprites spread over the window, turned and scaled, every one
// rotating a little each frame.
void runFrames(benchmark::State& state, std::unique_ptr<Renderer> renderer, Blend blend, Turn turn = Turn::ROTATING) {
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(768, 1024);
    director->setDesignResolutionSize(1536, 2048, ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(0.5f);
    director->setRenderer(std::move(renderer));
    auto* scene = Scene::create();
    Texture2D* texture = bq::bench::softDiscTexture();
    std::vector<Sprite*> sprites;
    uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1 << 24); };
    for (int i = 0; i < kSprites; ++i) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(next() * 1536, next() * 2048);
        sprite->setRotation(turn == Turn::ROTATING ? next() * 360 : 0);
        sprite->setScale(0.5f + next());
        sprite->setOpacity(uint8_t(128 + next() * 127));
        // Mixed: every other sprite additive, the worst case for batching.
        if (blend == Blend::MIXED && i % 2) sprite->setAdditive(true);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    director->runWithScene(scene);
    director->stepFrame();
    director->getRenderer()->resetCounters();
    if (auto* sdl = dynamic_cast<SdlRenderer*>(director->getRenderer())) sdl->resetBatchCount();
    for (auto _ : state) {
        if (turn == Turn::ROTATING) {
            for (Sprite* sprite : sprites) sprite->setRotation(sprite->getRotation() + 1);
        }
        director->stepFrame();
    }
    state.counters["sprites"] = kSprites;
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(double(director->getRenderer()->getDrawCalls()), benchmark::Counter::kAvgIterations);
    if (auto* sdl = dynamic_cast<SdlRenderer*>(director->getRenderer())) {
        state.counters["sdl_batches_per_frame"] =
            benchmark::Counter(double(sdl->getBatchesSubmitted()), benchmark::Counter::kAvgIterations);
    }
    director->reset();
    director->setRenderer(nullptr);
    director->setContentScaleFactor(1);
}

void BM_Draw2000Sprites_SdlSoftwareOffscreen(benchmark::State& state) {
    auto renderer = SdlRenderer::createOffscreen(768, 1024);
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    runFrames(state, std::move(renderer), Blend::NORMAL);
}

void BM_Draw2000Sprites_SdlSoftwareOffscreen_MixedBlend(benchmark::State& state) {
    auto renderer = SdlRenderer::createOffscreen(768, 1024);
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    runFrames(state, std::move(renderer), Blend::MIXED);
}

// Upright sprites (unturned, as most of a game's screen is) take SDL's quicker rectangle path.
void BM_Draw2000Sprites_SdlSoftwareOffscreen_Upright(benchmark::State& state) {
    auto renderer = SdlRenderer::createOffscreen(768, 1024);
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    runFrames(state, std::move(renderer), Blend::NORMAL, Turn::UPRIGHT);
}

void BM_Draw2000Sprites_Null(benchmark::State& state) {
    runFrames(state, std::make_unique<NullRenderer>(), Blend::NORMAL);
}

} // namespace

BENCHMARK(BM_Draw2000Sprites_SdlSoftwareOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw2000Sprites_SdlSoftwareOffscreen_MixedBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw2000Sprites_SdlSoftwareOffscreen_Upright)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw2000Sprites_Null)->Unit(benchmark::kMillisecond);
