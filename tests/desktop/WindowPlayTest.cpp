// [Game][Desktop] the left mouse button in a real (offscreen) window links and pops a chain.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "GameApplication.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "bot/Autoplay.h"
#include "bot/ChainPlanner.h"
#include "bot/Replay.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "gameplay/GameplayLayer.h"

namespace bq::test {
namespace {

// Window pixels of a point of the game (origin bottom-left, y up; pixels from the top).
SDL_Point pixelsOf(engine::Vec2 p) {
    engine::Director* director = engine::Director::getInstance();
    float scale = director->getFrameScale();
    return {static_cast<int>(p.x * scale), static_cast<int>((director->getVisibleSize().height - p.y) * scale)};
}

void pushMouse(Uint32 type, SDL_Point at) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = at.x;
        event.motion.y = at.y;
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = at.x;
        event.button.y = at.y;
    }
    SDL_PushEvent(&event);
}

// A run of the host in a window of SDL's dummy video driver (a window without a display and,
// unlike the offscreen one, no graphics driver whose allocations outlive the run), in a data
// directory of its own. The driver setting, the game's state and the directory go back at its end.
class DummyWindowRun {
public:
    DummyWindowRun() {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) savedDriver_ = driver;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        char pattern[] = "/tmp/bq-window-XXXXXX";
        if (mkdtemp(pattern)) data_ = pattern;
    }
    ~DummyWindowRun() {
        restoreDriver();
        LevelManager::resetForTests();
        GameManager::resetForTests();
        engine::AutoreleasePool::getInstance().clear();
        if (!data_.empty()) std::filesystem::remove_all(data_);
    }
    const std::string& data() const { return data_; }
    // The host's exit code for these arguments (after the program's name, before the directories).
    int run(std::vector<std::string> args, const bq::desktop::HostApplication& game) {
        args.insert(args.begin(), "bramblequox");
        args.insert(args.end(), {"--data-dir", data_, "--resources", BQ_RESOURCES_DIR});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        int code = bq::desktop::runHost(static_cast<int>(argv.size()), argv.data(), game);
        restoreDriver();
        return code;
    }

private:
    void restoreDriver() {
        if (savedDriver_) setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    std::optional<std::string> savedDriver_;
    std::string data_;
};

TEST(WindowPlay, TheMouseLinksAndPopsAChainInTheWindow) {
    DummyWindowRun window;
    ASSERT_FALSE(window.data().empty());
    const std::string data = window.data();
    bq::desktop::HostApplication game = bq::desktop::makeGameApplication();
    auto gameFrame = game.beforeFrame;
    int frame = 0;
    std::vector<Pet*> chain;
    size_t next = 0;
    int movesBefore = -1, movesAfter = -1, scoreAfter = -1;
    game.beforeFrame = [&] {
        ++frame;
        GameplayLayer* board = AutoplayBot::findPlayField();
        if (frame == 420 && board) {  // the pets have dropped and settled
            PlannedMove move = ChainPlanner().plan(*board);
            if (!move.isBombTap) chain = move.pets;
            movesBefore = LevelManager::getInstance()->getCurrentData().movesLeft;
            if (!chain.empty()) pushMouse(SDL_MOUSEBUTTONDOWN, pixelsOf(chain[0]->getPosition()));
            next = 1;
        } else if (frame > 420 && next <= chain.size() && !chain.empty()) {
            if (next < chain.size()) pushMouse(SDL_MOUSEMOTION, pixelsOf(chain[next]->getPosition()));
            else pushMouse(SDL_MOUSEBUTTONUP, pixelsOf(chain.back()->getPosition()));
            ++next;
        } else if (frame == 690) {
            movesAfter = LevelManager::getInstance()->getCurrentData().movesLeft;
            scoreAfter = LevelManager::getInstance()->getCurrentData().score;
        }
        return gameFrame();
    };
    // Recorded, so the window runs on the fixed frame time whatever this machine's speed.
    int code = window.run({"--level", "1", "--size", "384x512", "--frames", "700", "--record", data + "/run.rec"}, game);
    ASSERT_EQ(code, 0);
    ASSERT_GE(chain.size(), 3u) << "the planner found a chain on the settled board";
    EXPECT_EQ(movesAfter, movesBefore - 1);
    EXPECT_GE(scoreAfter, 60);
    // The recording holds the touches exactly as the window delivered them.
    auto recording = Replay::load(data + "/run.rec");
    ASSERT_TRUE(recording);
    ASSERT_GE(recording->events.size(), chain.size() + 1);
    EXPECT_EQ(recording->events.front().input.kind, engine::Director::InputRecord::BEGAN);
}

// A window decodes a picture only when it first draws it, and keeps it once: in the renderer.
// After a level has been shown, the sheets it draws are uploaded with no pixels left in memory,
// and a shared sheet the level never shows (the sign-in popup's) was never decoded at all.
TEST(WindowPlay, AWindowHoldsOnlyThePicturesItDrewAndThoseOnlyInTheRenderer) {
    DummyWindowRun window;
    ASSERT_FALSE(window.data().empty());
    struct Held {
        bool found = false, uploaded = false, pixels = false;
    };
    auto heldOf = [](const char* name) {
        Held held;
        const engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(
            engine::FileUtils::getInstance()->fullPathForFilename(name));
        if (!texture) return held;
        held.found = true;
        held.uploaded = texture->getBackendData() != nullptr;
        held.pixels = texture->arePixelsInMemory();
        return held;
    };
    bq::desktop::HostApplication game = bq::desktop::makeGameApplication();
    auto gameFrame = game.beforeFrame;
    int frame = 0;
    Held drawn, neverShown;
    game.beforeFrame = [&] {
        if (++frame == 20) {  // nineteen frames drawn
            drawn = heldOf("main_ui_2.png");
            neverShown = heldOf("regist_ui.png");
        }
        return gameFrame ? gameFrame() : true;
    };
    int code = window.run({"--level", "1", "--size", "384x512", "--frames", "20", "--offline"}, game);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(drawn.found && neverShown.found) << "both are shared sheets, loaded at start-up";
    EXPECT_TRUE(drawn.uploaded) << "the level draws the board's sheet";
    EXPECT_FALSE(drawn.pixels) << "its decoded pixels went once the renderer had them";
    EXPECT_FALSE(neverShown.uploaded);
    EXPECT_FALSE(neverShown.pixels) << "a picture the window never drew is never decoded";
}

} // namespace
} // namespace bq::test
