#pragma once
// Scene switching by number and every sound of the game.
//
// Scenes: 0 main menu, 1 level map, 2 gameplay, 3 loading, 4 test. Each switch builds a fresh
// scene from the factory registered for its number and replaces the running scene with it.

#include <array>
#include <functional>

#include "Singleton.h"

namespace engine { class Scene; }

constexpr int kSceneMenu = 0;
constexpr int kSceneSelectLevel = 1;
constexpr int kSceneGameplay = 2;
constexpr int kSceneLoading = 3;
constexpr int kSceneTest = 4;
constexpr int kSceneCount = 5;

class GameManager : public Singleton<GameManager> {
public:
    // Builds the scene of one number: returns it autoreleased (as `create()` does), or null when
    // its creation or its init failed.
    using SceneFactory = std::function<engine::Scene*()>;
    // The factories are kept for the whole process, apart from the GameManager instance.
    static void registerScene(int id, SceneFactory factory);
    static bool hasScene(int id);
    static void clearSceneFactories();

    // Shows scene `id`. An unknown number, a number with no scene yet or a failed creation
    // leaves the current scene showing (and previous = current).
    void runSceneWithID(int id);

    // Plays `file` once at volume 1 when sound effects are on.
    void playEffect(const char* file);
    // When music is on: stops all audio and loops `file`. When it is off, does nothing at all.
    void playBackground(const char* file);
    // Stops all audio (the argument is not used).
    void stopSound(const char* file);
    // Pauses (true) or resumes (false) the current music track; false when there is none.
    bool setBackgroundPlaying(bool pause);
    // The music switch of the menus and popups: stores it, then pauses the track or resumes it
    // (starting the menu music when there is nothing to resume).
    void switchMusic(bool on);

    int getPreviousSceneId() const { return previousSceneId; }
    int getCurrentSceneId() const { return currentSceneId; }
    int getSceneAfterLoading() const { return sceneAfterLoading; }
    void setSceneAfterLoading(int id) { sceneAfterLoading = id; }
    bool getIsBackgroundPlaying() const { return isBackgroundPlaying; }
    int getBackgroundAudioId() const { return backgroundAudioId; }

    // The power-mode music is playing (set and cleared by the HUD).
    bool isLampMusic = false;
    // The player is signed in to the account service.
    bool isSignedIn = false;

private:
    friend class Singleton<GameManager>;
    GameManager();
    ~GameManager() override = default;

    int previousSceneId = 0;
    int currentSceneId = kSceneLoading;
    int sceneAfterLoading = 0;
    bool isBackgroundPlaying = false;
    int backgroundAudioId = 0;
};

constexpr const char* kMusicMenus = "sounds/bg_happy_jungle.mp3";
constexpr const char* kMusicGameplay = "sounds/bg_heads_or_tails.mp3";
constexpr const char* kMusicPowerMode = "sounds/bg_happy_whistler.mp3";
