// Drawing into a real window through each of SDL's render drivers (SDL_RENDER_DRIVER: the
// OpenGL ones, the software one): 2,000 sprites of one blend and of mixed blends, and a level's
// frame (level 100's full board with its HUD). Needs a display; a virtual one does:
//   xvfb-run -s "-screen 0 1280x1024x24" env LP_NUM_THREADS=2 build/release/bench/bq_bench
//       --benchmark_filter=Window   (one command line)
// (LP_NUM_THREADS: the threads llvmpipe, Mesa's software OpenGL, draws with). Without a display
// these benchmarks report that and skip. Time is per frame, presented.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "bot/FreshRun.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

using namespace engine;

constexpr int kWidth = 768, kHeight = 1024;

// A window and its renderer through `driver`; closes both when it goes.
class DriverWindow {
public:
    explicit DriverWindow(const std::string& driver) {
        // Video starts once for every benchmark here and stays up (the connection to the
        // display with it).
        static const bool videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const char* video = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
        if (!video || std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0) {
            error_ = std::string("no display (run under xvfb-run): ") + (video ? video : SDL_GetError());
            return;
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
        window_ = SDL_CreateWindow("bq_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
        if (window_) renderer_ = SdlRenderer::createForWindow(window_, false);
        SDL_RendererInfo info{};
        if (!renderer_ || SDL_GetRendererInfo(renderer_->getSdlRenderer(), &info) != 0 || driver != info.name) {
            error_ = "driver " + driver + " gives no renderer here";
            renderer_.reset();
        }
    }
    ~DriverWindow() {
        Director::getInstance()->setRenderer(nullptr);
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    }
    std::unique_ptr<SdlRenderer> take() { return std::move(renderer_); }
    const std::string& error() const { return error_; }

private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::string error_;
};

// Processor time of the whole process (every thread: the software GL's drawing threads too), in ms.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

// What a frame cost beside its wall time: SDL batches submitted, the processor time of all
// threads, which waiting for a core on a busy machine does not inflate, and the share of the
// window redrawn (where only what changed is).
struct FrameCounters {
    explicit FrameCounters(SdlRenderer* sdl) : sdl(sdl), batches(sdl->getBatchesSubmitted()), cpuMs(processCpuMs()) {}
    // After each frame drawn.
    void frameDrawn() { redrawn += sdl->getRedrawnShare(); }
    void report(benchmark::State& state) const {
        state.counters["redrawn_share"] = benchmark::Counter(redrawn, benchmark::Counter::kAvgIterations);
        state.counters["sdl_batches_per_frame"] =
            benchmark::Counter(double(sdl->getBatchesSubmitted() - batches), benchmark::Counter::kAvgIterations);
        state.counters["all_threads_cpu_ms"] =
            benchmark::Counter(processCpuMs() - cpuMs, benchmark::Counter::kAvgIterations);
    }
    SdlRenderer* sdl;
    uint64_t batches;
    double cpuMs;
    double redrawn = 0;
};

// Gives the director `window`'s renderer and the game's screen (its design drawn at half size
// into the window); null, the benchmark skipped, when the driver gives no renderer here.
SdlRenderer* drawInto(benchmark::State& state, DriverWindow& window) {
    auto renderer = window.take();
    if (!renderer) {
        state.SkipWithError(window.error().c_str());
        return nullptr;
    }
    SdlRenderer* sdl = renderer.get();
    Director* director = Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setDesignResolutionSize(1536, 2048, ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(0.5f);
    director->setRenderer(std::move(renderer));
    return sdl;
}

// Draws into a window of `driver`, every frame, the scene `fill` puts together (`beforeFrame`
// runs before each frame is stepped); `whole`: every frame drawn whole, even where the window
// keeps its pixels and the frame did not change.
void drawEveryFrame(benchmark::State& state, const std::string& driver, const std::function<void(Scene*)>& fill,
                    const std::function<void()>& beforeFrame = {}, bool whole = false) {
    DriverWindow window(driver);
    Director* director = Director::getInstance();
    director->reset();
    SdlRenderer* sdl = drawInto(state, window);
    if (!sdl) return;
    if (whole) sdl->setRedrawChangesOnly(false);
    director->setDrawingEnabled(true);
    auto* scene = Scene::create();
    fill(scene);
    director->runWithScene(scene);
    director->stepFrame();
    FrameCounters counters(sdl);
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        director->stepFrame();
        counters.frameDrawn();
    }
    counters.report(state);
    director->reset();
    director->setContentScaleFactor(1);
}

void drawSprites(benchmark::State& state, const std::string& driver, bool mixed) {
    std::vector<Sprite*> sprites;
    auto fill = [&](Scene* scene) {
        Texture2D* texture = bq::bench::softDiscTexture();
        uint32_t seed = 12345;
        auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1 << 24); };
        for (int i = 0; i < 2000; ++i) {
            auto* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(next() * 1536, next() * 2048);
            sprite->setRotation(next() * 360);
            sprite->setScale(0.5f + next());
            sprite->setOpacity(uint8_t(128 + next() * 127));
            if (mixed && i % 2) sprite->setAdditive(true);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
    };
    drawEveryFrame(state, driver, fill, [&] {
        for (Sprite* sprite : sprites) sprite->setRotation(sprite->getRotation() + 1);
    });
}

// The price of one screen of pixels: a half-transparent picture stretched over the whole window
// (filtered and blended, as pets and sprites are drawn), every frame. What a frame covers in
// screens times this is about what it costs a software rasteriser.
void drawOneScreen(benchmark::State& state, const std::string& driver) {
    drawEveryFrame(state, driver, [](Scene* scene) {
        constexpr int kTexelsWide = kWidth / 2, kTexelsHigh = kHeight / 2;  // two pixels a texel
        std::vector<uint8_t> pixels(size_t(kTexelsWide) * kTexelsHigh * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const size_t texel = i / 4;
            pixels[i] = uint8_t(texel % kTexelsWide);
            pixels[i + 1] = uint8_t(texel / kTexelsWide);
            pixels[i + 2] = 128;
            pixels[i + 3] = 200;
        }
        auto* sprite = Sprite::createWithTexture(Texture2D::createWithPixels(std::move(pixels), kTexelsWide, kTexelsHigh));
        sprite->setScale(2);
        sprite->setPosition(1536 / 2, 2048 / 2);
        scene->addChild(sprite);
    }, {}, true);  // still: redrawn only where it changed, it would cost nothing
}

// Level 100 ten seconds in, drawn every frame: its full board of pets under the HUD (a few
// seconds in, the level's target still shows over an empty board).
void drawLevel(benchmark::State& state, const std::string& driver) {
    bq::bench::startGameOnce();
    DriverWindow window(driver);
    // The game's screen (as it starts), whatever an earlier benchmark left.
    SdlRenderer* sdl = drawInto(state, window);
    if (!sdl) return;
    Director* director = Director::getInstance();
    startFreshRun(100, 1);
    director->stepFrames(60 * 10);
    director->setDrawingEnabled(true);
    director->stepFrame();
    FrameCounters counters(sdl);
    for (auto _ : state) {
        director->stepFrame();
        counters.frameDrawn();
    }
    counters.report(state);
    director->setDrawingEnabled(false);
}

// One benchmark per render driver SDL was built with.
const bool registered = [] {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        const std::string driver = info.name;
        benchmark::RegisterBenchmark(("BM_Window_Draw2000Sprites/" + driver).c_str(),
                                     [driver](benchmark::State& s) { drawSprites(s, driver, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Window_Draw2000Sprites_MixedBlend/" + driver).c_str(),
                                     [driver](benchmark::State& s) { drawSprites(s, driver, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Window_OneScreen/" + driver).c_str(),
                                     [driver](benchmark::State& s) { drawOneScreen(s, driver); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Window_LevelFrame/" + driver).c_str(),
                                     [driver](benchmark::State& s) { drawLevel(s, driver); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
