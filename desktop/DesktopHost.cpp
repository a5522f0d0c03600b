#include "DesktopHost.h"
#include "DesktopPlatform.h"

#include <climits>

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "DemoScene.h"
#include "EmbeddedAccount.h"
#include "RunDataDirectory.h"
#include "engine/AudioEngine.h"
#include "engine/SdlMixerAudioBackend.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/ResidentPages.h"
#include "engine/SdlRenderer.h"
#include "engine/TextureCache.h"

namespace bq::desktop {

namespace {

using engine::Director;
using engine::KeyCode;

constexpr float kHeadlessFrameSeconds = 1.0f / 60;
constexpr float kLongestFrameSeconds = 1.0f / 20;  // a stall must not teleport pets
constexpr int kHeadlessDefaultFrames = 60;
constexpr int kHeadlessWidth = 768, kHeadlessHeight = 1024;  // portrait 3:4

HostOptions& runningOptions() {
    static HostOptions options;
    return options;
}

// SIGINT / SIGTERM end the frame loop, so the run finishes and cleans up like any other.
volatile std::sig_atomic_t stopSignal = 0;
void requestStop(int signal) { stopSignal = signal; }

struct StopSignals {
    StopSignals() {
        stopSignal = 0;
        previousInt = std::signal(SIGINT, requestStop);
        previousTerm = std::signal(SIGTERM, requestStop);
    }
    ~StopSignals() {
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    }
    void (*previousInt)(int) = SIG_DFL;
    void (*previousTerm)(int) = SIG_DFL;
};

void prepareEngine(const HostOptions& options) {
    srand48(options.seed);
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(options.resourcesDir);
    files->setWritablePath(options.dataDir);
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(1536, 2048, engine::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(0.5f);
    director->setAnimationInterval(kHeadlessFrameSeconds);
}

std::string timestampedScreenshotPath(const HostOptions& options) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string dir = options.dataDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "screenshot-" + stamp + ".png";
}

bool writeScreenshot(engine::SdlRenderer* renderer, const std::string& path) {
    if (!renderer || !renderer->saveFrameAsPng(path)) {
        std::fprintf(stderr, "bramblequox: could not write the screenshot %s\n", path.c_str());
        return false;
    }
    std::printf("bramblequox: screenshot written to %s\n", path.c_str());
    return true;
}

// Room in the heap for the frame a screenshot draws: its pictures, decoded, and the renderer's
// copies of them come to a few frames' worth of memory, mostly fresh pages, whose faults would
// fall on the threads decoding and drawing that frame. The room is taken from the heap now, for a
// warmer to make resident while the game starts, and given back to the heap just before the frame.
// The big blocks of the run come from the heap and go back to it rather than to and from the
// system (a picture's copy then reuses the memory the one before let go, already touched), and
// nothing is handed back at teardown. Null without it.
constexpr size_t kRoomBytes = size_t(kHeadlessWidth) * kHeadlessHeight * 4 * 5;
void* makeRoomForTheFrame() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return std::malloc(kRoomBytes);
#else
    return nullptr;
#endif
}

// Runs with fixed frames and draws nothing, except the one frame a screenshot asks for: it is
// drawn offscreen after the last frame has run.
int runHeadless(const HostOptions& options, const HostApplication& application) {
    Director* director = Director::getInstance();
    director->setFrameSize(kHeadlessWidth, kHeadlessHeight);
    engine::SdlRenderer* offscreen = nullptr;
    engine::PageWarmer warmer;
    void* room = nullptr;
    if (!options.screenshot.empty()) {
        // The heap grows before any warmer starts: that waits on one at work.
        room = makeRoomForTheFrame();
        auto renderer = engine::SdlRenderer::createOffscreen(kHeadlessWidth, kHeadlessHeight);
        if (!renderer) {
            std::fprintf(stderr, "bramblequox: no software renderer: %s\n", SDL_GetError());
            std::free(room);
            return 1;
        }
        if (room) warmer.start(room, kRoomBytes);
        offscreen = renderer.get();
        director->setRenderer(std::move(renderer));
    } else {
        director->setRenderer(nullptr);  // the Null backend
    }
    director->setDrawingEnabled(false);
    // Headless, most runs draw nothing and a screenshot draws one frame: pictures are decoded
    // when first drawn, never at start-up, and only down to the lowest row that frame draws.
    engine::TextureCache::getInstance()->setDecodeOnFirstUse(true);
    engine::TextureCache::getInstance()->setDecodeOnlyRowsDrawn(true);
    if (application.start) application.start(options);
    // A driven run (bot, replay) lasts until its driver says so unless --frames is given.
    const bool driven = application.isDriven && application.isDriven();
    long frames = options.frames >= 0 ? options.frames : (driven ? LONG_MAX : kHeadlessDefaultFrames);
    for (long i = 0; i < frames && !stopSignal; ++i) {
        if (application.beforeFrame && !application.beforeFrame()) break;
        director->stepFrame();
        engine::AudioEngine::update();
        if (director->isEndRequested()) break;
    }
    if (offscreen) {
        std::free(room);  // the warmer may still be at work on it: it leaves what the pages hold as it is
        director->drawScene();
    }
    int code = application.finish ? application.finish() : 0;
    if (offscreen && !writeScreenshot(offscreen, options.screenshot)) code = 1;
    director->reset();
    director->setRenderer(nullptr);
    engine::TextureCache::getInstance()->setDecodeOnlyRowsDrawn(false);
    return code;
}

KeyCode keyCodeOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::BACK;
    case SDLK_F1: case SDLK_MENU: return KeyCode::MENU;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::ENTER;
    case SDLK_BACKSPACE: return KeyCode::BACKSPACE;
    case SDLK_LEFT: return KeyCode::LEFT;
    case SDLK_RIGHT: return KeyCode::RIGHT;
    case SDLK_HOME: return KeyCode::HOME;
    case SDLK_END: return KeyCode::END;
    case SDLK_DELETE: return KeyCode::DELETE;
    case SDLK_F12: return KeyCode::F12;
    default: return KeyCode::OTHER;
    }
}

// A portrait 3:4 window as tall as the usable screen allows.
void fitWindow(const HostOptions& options, int& width, int& height) {
    if (options.windowWidth > 0) {
        width = options.windowWidth;
        height = options.windowHeight;
        return;
    }
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    height = int(usable.h * 0.92f);  // leave room for the title bar
    width = height * 3 / 4;
    if (width > int(usable.w * 0.95f)) {
        width = int(usable.w * 0.95f);
        height = width * 4 / 3;
    }
    width = std::max(width, 240);
    height = std::max(height, 320);
}

class Window {
public:
    ~Window() {
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // False when there is no display to open a window on.
    bool open(const HostOptions& options, const std::string& title) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted_ = true;
        // SDL falls back to its invisible drivers when there is no display; only a run that asks
        // for one (SDL_VIDEODRIVER=offscreen, as the tests do) gets a window there.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (invisible && !(requested && *requested)) {
            SDL_SetError("SDL found only its %s driver", driver);
            return false;
        }
        int width = 0, height = 0;
        fitWindow(options, width, height);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        return window_ != nullptr;
    }
    SDL_Window* get() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
};

int runWindow(const HostOptions& options, const HostApplication& application, Window& window) {
    Director* director = Director::getInstance();
#ifdef __GLIBC__
    // A window's big blocks (the graphics driver's textures and buffers, pictures on their way
    // to it) come from the system and go back to it when let go, rather than staying in the heap
    // as holes; and the threads share one heap rather than each keeping its own.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    mallopt(M_ARENA_MAX, 1);
#endif
    // A picture is decoded when it is first drawn, never before: a window holds only the
    // pictures it has shown, each once (in the renderer), and the first frame's decode together.
    engine::TextureCache::getInstance()->setDecodeOnFirstUse(true);
    // A window is played by a person: real sound (silent, not failing, without an output device).
    // The device opens on a thread of its own while the renderer starts: first what that thread
    // reads of SDL's hints.
    engine::SdlRenderer::setWindowHints();
    engine::AudioEngine::setBackend(std::make_unique<engine::SdlMixerAudioBackend>());
    auto renderer = engine::SdlRenderer::createForWindow(window.get(), true);
    if (!renderer) {
        std::fprintf(stderr, "bramblequox: no renderer for the window: %s\n", SDL_GetError());
        return 1;
    }
    engine::SdlRenderer* sdl = renderer.get();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl->getSdlRenderer(), &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Frames stay readable until presented, so screenshots see what was drawn.
    sdl->setPresentOnEndFrame(false);
    auto updateFrameSize = [&] { director->setFrameSize(float(sdl->getOutputWidth()), float(sdl->getOutputHeight())); };
    updateFrameSize();
    director->setRenderer(std::move(renderer));

    SDL_StopTextInput();
    engine::EditBox::setKeyboardHook([](bool editing) {
        if (editing) SDL_StartTextInput();
        else SDL_StopTextInput();
    });

    if (application.start) application.start(options);

    // Window coordinates to drawable pixels (they differ on high-density screens).
    auto toPoints = [&](int x, int y) {
        int windowW = 1, windowH = 1;
        SDL_GetWindowSize(window.get(), &windowW, &windowH);
        float sx = float(sdl->getOutputWidth()) / float(std::max(1, windowW));
        float sy = float(sdl->getOutputHeight()) / float(std::max(1, windowH));
        return director->convertWindowPixelsToPoints(float(x) * sx, float(y) * sy);
    };

    bool running = true, fingerDown = false, screenshotRequested = false, hidden = false;
    int framesRun = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    int code = 0;
    while (running && !stopSignal) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            engine::EditBox* editing = engine::EditBox::getFocused();
            switch (event.type) {
            case SDL_QUIT: running = false; break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: sdl->redrawAll(); break;  // what the window's buffer held is gone
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
                // What the window showed is gone from the screen: shown whole again, not only what changes.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) sdl->redrawAll();
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !hidden) {
                    hidden = true;
                    if (application.enterBackground) application.enterBackground();
                }
                if (event.window.event == SDL_WINDOWEVENT_RESTORED && hidden) {
                    hidden = false;
                    if (application.enterForeground) application.enterForeground();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                    fingerDown = true;
                    director->queueTouchBegan(0, toPoints(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown) director->queueTouchMoved(0, toPoints(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && fingerDown) {
                    fingerDown = false;
                    director->queueTouchEnded(0, toPoints(event.button.x, event.button.y));
                }
                break;
            case SDL_TEXTINPUT:
                if (editing) editing->insertText(event.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = event.type == SDL_KEYDOWN;
                SDL_Keycode key = event.key.keysym.sym;
                // Keys that edit go straight to the field being edited, in order with its text.
                if (editing && down && key == SDLK_BACKSPACE) { editing->deleteBackward(); break; }
                if (editing && down && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) { editing->sendReturn(); break; }
                if (down && key == SDLK_F12 && !event.key.repeat) screenshotRequested = true;
                KeyCode code = keyCodeOf(key);
                if (code != KeyCode::OTHER && !(down && event.key.repeat)) director->queueKey(code, down);
                break;
            }
            default: break;
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = float(double(now - last) / ticksPerSecond);
        last = now;
        if (application.beforeFrame && !application.beforeFrame()) break;
        // A driven run keeps the fixed frame time its recordings are played back with.
        if (application.isDriven && application.isDriven()) dt = kHeadlessFrameSeconds;
        director->mainLoop(std::min(dt, kLongestFrameSeconds));
        engine::AudioEngine::update();
        ++framesRun;
        bool lastFrame = (options.frames >= 0 && framesRun >= options.frames) || director->isEndRequested();
        if (screenshotRequested) {
            screenshotRequested = false;
            writeScreenshot(sdl, timestampedScreenshotPath(options));
        }
        if (lastFrame) {
            if (!options.screenshot.empty() && !writeScreenshot(sdl, options.screenshot)) code = 1;
            running = false;
        }
        sdl->present();
        if (hidden) {
            SDL_Delay(50);
        } else if (!vsync) {
            // Without vsync, pace to 60 frames a second instead of spinning. A frame still being
            // drawn goes on the screen before the wait; one late already, as the next one starts
            // drawing.
            double spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
            if (spent < kHeadlessFrameSeconds) {
                sdl->showDrawn();
                spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
            }
            if (spent < kHeadlessFrameSeconds) SDL_Delay(Uint32((kHeadlessFrameSeconds - spent) * 1000));
        }
    }
    engine::EditBox::setKeyboardHook(nullptr);
    engine::AudioEngine::setBackend(nullptr);
    if (application.finish) {
        int finished = application.finish();
        if (code == 0) code = finished;
    }
    director->reset();
    director->setRenderer(nullptr);
    return code;
}

} // namespace

const HostOptions& currentHostOptions() { return runningOptions(); }

namespace {
HostApplication demoApplication() {
    HostApplication demo;
    demo.start = [](const HostOptions&) { runDemoScene(); };
    return demo;
}
} // namespace

int runHost(int argc, char** argv) { return runHost(argc, argv, demoApplication()); }

int runHost(int argc, char** argv, const HostApplication& chosen) {
    HostOptions& options = runningOptions();
    options = HostOptions{};
    std::string error;
    if (!parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "bramblequox: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hostUsage().c_str(), stdout);
        return 0;
    }
    HostApplication application = options.demo ? demoApplication() : chosen;
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    if (options.resourcesDir.empty()) options.resourcesDir = defaultResourcesDir(argc > 0 ? argv[0] : nullptr);
    engine::FileUtils::getInstance()->setResourceRoot(options.resourcesDir);
    options.resourcesDir = engine::FileUtils::getInstance()->getResourceRoot();
    if (application.refuseStart) {
        if (std::string refusal = application.refuseStart(options); !refusal.empty()) {
            std::fprintf(stderr, "bramblequox: %s\n", refusal.c_str());
            return 2;
        }
    }
    RunDataDirectory data;
    std::string dataError;
    const bool throwaway = application.usesThrowawayData && application.usesThrowawayData(options);
    if ((throwaway ? data.openThrowaway(dataError) : data.openOwn(options.dataDir, dataError)) !=
        RunDataDirectory::Result::OPEN) {
        std::fprintf(stderr, "bramblequox: %s\n", dataError.c_str());
        return 2;
    }
    options.dataDir = data.path();
    // A throwaway directory is removed when the run ends: its saves need no flush to disk.
    engine::FileUtils::setFlushToDisk(!throwaway);
    prepareEngine(options);
    installDesktopPlatform(options.dataDir, parseStoreMode(options.storeMode).value_or(StoreMode::APPROVE));
    // Runs in a throwaway directory never sign in: they start no service.
    EmbeddedAccount account;
    connectAccountService(options, application.signsIn && !throwaway, account);
    if (account.isRunning()) {
        // The service's port listens already (a request waits there); the rest of its start runs
        // once the first frame is out, beside the game rather than in the way of its start-up.
        application.beforeFrame = [before = application.beforeFrame, &account, frames = 0]() mutable {
            if (++frames == 2) account.startServing();
            return before ? before() : true;
        };
    }

    StopSignals signals;
    int code = -1;
    if (!options.headless) {
        Window window;
        if (window.open(options, application.windowTitle)) code = runWindow(options, application, window);
        else std::fprintf(stderr, "bramblequox: no display to open a window on (%s); running headless\n", SDL_GetError());
    }
    if (code < 0) code = runHeadless(options, application);
    if (stopSignal) {
        std::fprintf(stderr, "bramblequox: stopped by signal %d\n", int(stopSignal));
        code = 128 + int(stopSignal);
    }
    return code;
}

} // namespace bq::desktop
