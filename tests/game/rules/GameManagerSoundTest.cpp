// Music and sound effects through the audio engine, and the two sound switches.
#include "engine/AudioEngine.h"
#include "engine/Settings.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

// Replaces the audio backend with one that records what is played, so the tests can check files,
// loops and stops without sound. The switches live in LevelManager and the track in GameManager;
// both are fetched anew for each test.
class GameManagerSoundTest : public RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        auto backend = std::make_unique<engine::NullAudioBackend>();
        // The engine takes ownership on the next line, so this pointer only observes and must not
        // be used once TearDown has installed another backend.
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
        levels = startLevels();
        game = GameManager::getInstance();
    }
    void TearDown() override {
        engine::AudioEngine::setBackend(std::make_unique<engine::NullAudioBackend>());
        RulesFixture::TearDown();
    }
    // Sets the switches in LevelManager only. Unlike switchMusic, this does not pause, resume or
    // start a track.
    void switches(bool music, bool effects) {
        levels->setIsMusic(music);
        levels->setIsEffect(effects);
    }
    engine::NullAudioBackend* audio = nullptr;
    LevelManager* levels = nullptr;
    GameManager* game = nullptr;
};

TEST_F(GameManagerSoundTest, EffectsPlayOnceWhenSwitchedOn) {
    // Music on and effects off comes first, to show that an effect follows its own switch and not
    // the music's.
    switches(true, false);
    game->playEffect("sounds/select_2.mp3");
    EXPECT_TRUE(audio->history().empty());
    switches(false, true);
    game->playEffect("sounds/select_2.mp3");
    ASSERT_EQ(audio->history().size(), 1u);
    EXPECT_EQ(audio->history()[0].file, "sounds/select_2.mp3");
    EXPECT_FALSE(audio->history()[0].loop);
    EXPECT_FLOAT_EQ(audio->history()[0].volume, 1.0f);
    EXPECT_EQ(audio->stopAllCount(), 0);
}

TEST_F(GameManagerSoundTest, MusicStopsEverythingAndLoops) {
    switches(true, true);
    game->playEffect("sounds/bomb_0.mp3");
    game->playBackground(kMusicGameplay);
    // playBackground stops all sound before it starts the track, so the effect at history index 0
    // is cut off and the music is at index 1.
    EXPECT_EQ(audio->stopAllCount(), 1);
    ASSERT_EQ(audio->history().size(), 2u);
    const auto& music = audio->history()[1];
    EXPECT_EQ(music.file, kMusicGameplay);
    EXPECT_TRUE(music.loop);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
    EXPECT_EQ(game->getBackgroundAudioId(), music.id);
    EXPECT_TRUE(game->getIsBackgroundPlaying());

    // The file name does not limit the stop: everything is stopped, which raises the count from 1
    // to 2.
    game->stopSound(kMusicGameplay);
    EXPECT_EQ(audio->stopAllCount(), 2);
    EXPECT_FALSE(game->getIsBackgroundPlaying());
}

TEST_F(GameManagerSoundTest, MusicSwitchedOffKeepsWhatPlays) {
    switches(true, true);
    game->playBackground(kMusicMenus);
    int id = game->getBackgroundAudioId();
    levels->setIsMusic(false);
    game->playBackground(kMusicGameplay);
    EXPECT_EQ(game->getBackgroundAudioId(), id);
    // Still 1, from the first track: with music off, playBackground returns before it stops
    // anything.
    EXPECT_EQ(audio->stopAllCount(), 1);
    EXPECT_EQ(audio->playedFiles(), (std::vector<std::string>{kMusicMenus}));
    EXPECT_EQ(engine::AudioEngine::getState(id), engine::AudioState::PLAYING);
}

TEST_F(GameManagerSoundTest, PauseAndResumeTheTrack) {
    EXPECT_FALSE(game->setBackgroundPlaying(true));  // no track yet
    switches(true, true);
    game->playBackground(kMusicMenus);
    int id = game->getBackgroundAudioId();
    // True pauses and false resumes. The result tells whether there was a track to act on, so it
    // is false before the first track and after stopSound.
    EXPECT_TRUE(game->setBackgroundPlaying(true));
    EXPECT_EQ(engine::AudioEngine::getState(id), engine::AudioState::PAUSED);
    EXPECT_TRUE(game->setBackgroundPlaying(false));
    EXPECT_EQ(engine::AudioEngine::getState(id), engine::AudioState::PLAYING);
    game->stopSound(nullptr);
    EXPECT_FALSE(game->setBackgroundPlaying(false));
}

TEST_F(GameManagerSoundTest, MusicSwitchOnWithNothingToResumeStartsTheMenuMusic) {
    switches(true, true);
    // Nothing plays yet, so switching off has no track to pause, and switching on has none to
    // resume and starts the menu music instead.
    game->switchMusic(false);
    EXPECT_TRUE(audio->history().empty());
    game->switchMusic(true);
    EXPECT_EQ(audio->playedFiles(), (std::vector<std::string>{kMusicMenus}));
    EXPECT_TRUE(levels->getIsMusic());
    EXPECT_TRUE(engine::Settings::getInstance()->getBoolForKey("ismusic", false));
}

TEST_F(GameManagerSoundTest, MusicSwitchPausesAndResumesThePlayingTrack) {
    switches(true, true);
    game->playBackground(kMusicGameplay);
    int id = game->getBackgroundAudioId();
    game->switchMusic(false);
    EXPECT_FALSE(levels->getIsMusic());
    EXPECT_EQ(engine::AudioEngine::getState(id), engine::AudioState::PAUSED);
    game->switchMusic(true);
    EXPECT_EQ(engine::AudioEngine::getState(id), engine::AudioState::PLAYING);
    // One entry only: the track was resumed where it paused, not played a second time.
    EXPECT_EQ(audio->playedFiles(), (std::vector<std::string>{kMusicGameplay}));
}

} // namespace
} // namespace bq::test
