// The audio facade over the recording backend and over SDL2_mixer (dummy output driver).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/SdlMixerAudioBackend.h"
#include "support/SavedResourcePaths.h"

using namespace engine;

namespace {

// Tests sound playback at two levels. The AudioNull tests go through the static AudioEngine into a
// recorder and check what was asked for and how ids change state, while the AudioSdl tests drive
// the mixer backend directly in real time. The last test joins the two by putting the mixer behind
// AudioEngine. The backend is shared by the whole process, so tests that install one set it back
// to null, and the driver variable must be set before a mixer is constructed.
const std::string kAudioFixtures = std::string(BQ_FIXTURES_DIR) + "/audio/";
const std::string kTone = kAudioFixtures + "tone.mp3";  // 0.3 s

// Installs a fresh recording backend and takes it away again afterwards.
class AudioNull : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = new NullAudioBackend();
        // Ownership passes to AudioEngine here; the raw pointer is kept only to inspect the
        // recording and must not be used once TearDown has replaced the backend.
        AudioEngine::setBackend(std::unique_ptr<AudioBackend>(recorder));
    }
    void TearDown() override { AudioEngine::setBackend(nullptr); }
    NullAudioBackend* recorder = nullptr;
};

// Sets SDL_AUDIODRIVER for the lifetime of the object.
class AudioDriverOverride {
public:
    explicit AudioDriverOverride(const char* driver) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverOverride() {
        if (previous_) setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty when the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> previous_;
};

// Polls `done` every 10 ms for up to `seconds` of wall time.
template <class Done>
bool waitFor(Done done, double seconds) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition comes before the deadline, so it is tested at least once, and once more after
    // the last sleep, before the wait is given up.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST_F(AudioNull, RecordsFileLoopAndVolumeAsTheGameAskedForThem) {  // [Engine][Audio]
    int music = AudioEngine::play2d("sounds/bg_happy_jungle.mp3", true, 1.0f);
    int effect = AudioEngine::play2d("sounds/select_2.mp3", false, 0.5f);
    int plain = AudioEngine::play2d("sounds/blast.mp3");

    // Fatal on a mismatch, since the loop below indexes three entries.
    ASSERT_EQ(recorder->history().size(), 3u);
    struct Expected { int id; const char* file; bool loop; float volume; };
    const Expected expected[] = {{music, "sounds/bg_happy_jungle.mp3", true, 1.0f},
                                 {effect, "sounds/select_2.mp3", false, 0.5f},
                                 {plain, "sounds/blast.mp3", false, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].file);
        const auto& played = recorder->history()[i];
        EXPECT_EQ(played.id, expected[i].id);
        EXPECT_EQ(played.file, expected[i].file);
        EXPECT_EQ(played.loop, expected[i].loop);
        EXPECT_FLOAT_EQ(played.volume, expected[i].volume);
        EXPECT_EQ(AudioEngine::getState(played.id), AudioState::PLAYING);
    }
    EXPECT_NE(music, effect);
    EXPECT_NE(effect, plain);
    EXPECT_GT(music, 0) << "0 is the game's 'no track yet'";
    EXPECT_EQ(recorder->playedFiles(),
              (std::vector<std::string>{"sounds/bg_happy_jungle.mp3", "sounds/select_2.mp3", "sounds/blast.mp3"}));
}

TEST_F(AudioNull, PauseResumeAndStopOfOneSoundLeaveTheOthersAlone) {  // [Engine][Audio]
    int music = AudioEngine::play2d("sounds/bg_heads_or_tails.mp3", true);
    int effect = AudioEngine::play2d("sounds/coin_0.mp3");

    AudioEngine::pause(music);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::PLAYING);
    AudioEngine::pause(music);  // pausing twice changes nothing
    AudioEngine::resume(music);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    AudioEngine::resume(effect);  // resuming a playing sound changes nothing
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::PLAYING);

    AudioEngine::stop(effect);
    // ERROR is also the state of an id that was stopped, not just of one that never existed.
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    AudioEngine::resume(effect);  // a stopped id stays gone
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::ERROR);

    for (int never : {0, -1, 12345}) EXPECT_EQ(AudioEngine::getState(never), AudioState::ERROR) << never;
}

TEST_F(AudioNull, AllAtOnceAndTheMusicSwitchCycle) {  // [Engine][Audio]
    int music = AudioEngine::play2d("sounds/bg_happy_jungle.mp3", true);
    int effect = AudioEngine::play2d("sounds/bn_pressed.mp3");
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::PAUSED);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::PLAYING);

    // Music off pauses the track, which the audio system still knows; music on resumes it.
    AudioEngine::pause(music);
    // This is how a caller can tell a track worth resuming from one it has to play again: paused
    // is still known, stopped is ERROR.
    EXPECT_NE(AudioEngine::getState(music), AudioState::ERROR);
    AudioEngine::stopAll();
    // The second call finds nothing left to stop and is still counted, so the counter holds calls
    // and not sounds stopped.
    AudioEngine::stopAll();
    EXPECT_EQ(recorder->stopAllCount(), 2);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::ERROR) << "after stopAll there is no track to resume";
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::ERROR);
    AudioEngine::resume(music);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::ERROR);

    recorder->clearHistory();
    EXPECT_TRUE(recorder->history().empty());
    // Clearing the history resets the stopAll counter along with the list of plays.
    EXPECT_EQ(recorder->stopAllCount(), 0);
}

TEST(AudioFacade, WithoutABackendTheRecorderIsUsed) {  // [Engine][Audio]
    AudioEngine::setBackend(nullptr);
    // The cast gives null if the backend in place is of some other type, which the assertion then
    // catches.
    auto* recorder = dynamic_cast<NullAudioBackend*>(AudioEngine::getBackend());
    ASSERT_NE(recorder, nullptr);
    int id = AudioEngine::play2d("sounds/star_award.mp3");
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    ASSERT_EQ(recorder->playedFiles().size(), 1u);
    AudioEngine::setBackend(nullptr);
}

TEST(AudioSdl, EffectPlaysPausesResumesAndEndsOnItsOwn) {  // [Engine][Audio]
    // Declared before the mixer so that the variable is set when the mixer opens its device, and
    // restored only after the mixer has been destroyed.
    AudioDriverOverride driver("dummy");
    SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isOpen());

    int id = mixer.play(kTone, false, 0.8f);
    ASSERT_GT(id, 0);
    EXPECT_EQ(mixer.getState(id), AudioState::PLAYING);
    mixer.pause(id);
    EXPECT_EQ(mixer.getState(id), AudioState::PAUSED);
    mixer.resume(id);
    EXPECT_EQ(mixer.getState(id), AudioState::PLAYING);

    // The sound runs in real time, so the test polls. The 5 s limit leaves ample room for a 0.3 s
    // tone on a slow machine.
    EXPECT_TRUE(waitFor([&] { return mixer.getState(id) == AudioState::ERROR; }, 5.0))
        << "a 0.3 s effect should end";
    // getState already reports the end, but the entry stays in the table until update is called.
    EXPECT_EQ(mixer.getTrackedCount(), 1u);
    mixer.update();
    EXPECT_EQ(mixer.getTrackedCount(), 0u) << "update forgets finished sounds";

    // Its channel is free again; the new sound has a new id and the old one stays finished.
    int again = mixer.play(kTone, false, 1.0f);
    // Ids keep growing and are not reused with the channel, so a caller holding the old id cannot
    // pause or stop the new sound by mistake.
    EXPECT_GT(again, id);
    EXPECT_EQ(mixer.getState(again), AudioState::PLAYING);
    EXPECT_EQ(mixer.getState(id), AudioState::ERROR);
    mixer.stop(again);
    EXPECT_EQ(mixer.getState(again), AudioState::ERROR);
}

TEST(AudioSdl, LoopingSoundIsTheMusicAndKeepsGoingPastItsEnd) {  // [Engine][Audio]
    AudioDriverOverride driver("dummy");
    SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isOpen());

    int first = mixer.play(kTone, true, 1.0f);
    ASSERT_GT(first, 0);
    int effect = mixer.play(kTone, false, 1.0f);
    ASSERT_GT(effect, 0);
    // The loop flag alone decides the role: this third sound takes the place of the first, while
    // the effect started in between plays on.
    int second = mixer.play(kTone, true, 0.5f);
    ASSERT_GT(second, 0);
    EXPECT_EQ(mixer.getState(first), AudioState::ERROR) << "a new looping sound replaces the music";
    EXPECT_EQ(mixer.getState(second), AudioState::PLAYING);
    EXPECT_EQ(mixer.getState(effect), AudioState::PLAYING) << "effects play beside the music";

    mixer.pause(second);
    EXPECT_EQ(mixer.getState(second), AudioState::PAUSED);
    mixer.resume(second);
    // 700 ms over a 300 ms tone is about 2.3 passes, so a sound that played just once would be
    // over by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // more than two passes of the tone
    // update drops finished sounds, and must not take the music for one when it starts over.
    mixer.update();
    EXPECT_EQ(mixer.getState(second), AudioState::PLAYING);

    mixer.pauseAll();
    EXPECT_EQ(mixer.getState(second), AudioState::PAUSED);
    mixer.resumeAll();
    EXPECT_EQ(mixer.getState(second), AudioState::PLAYING);
    mixer.stopAll();
    EXPECT_EQ(mixer.getState(second), AudioState::ERROR);
    // No update is needed here: stopAll empties the table itself.
    EXPECT_EQ(mixer.getTrackedCount(), 0u);
}

TEST(AudioSdl, UnreadableFilesAndAMissingDeviceGiveMinusOneWithoutCrashing) {  // [Engine][Audio]
    {
        AudioDriverOverride driver("dummy");
        SdlMixerAudioBackend mixer;
        ASSERT_TRUE(mixer.isOpen());
        // Both values are tried because looping sounds are handled as music and the others as
        // effects, and each has to report failure.
        for (bool loop : {false, true}) {
            EXPECT_EQ(mixer.play(kAudioFixtures + "no_such_sound.mp3", loop, 1), -1) << loop;
            EXPECT_EQ(mixer.play(kAudioFixtures + "make_tone.py", loop, 1), -1) << "not audio, loop " << loop;
        }
        EXPECT_EQ(mixer.play("", false, 1), -1);
        // A play that fails must leave no entry behind.
        EXPECT_EQ(mixer.getTrackedCount(), 0u);
    }
    // The block above has ended, so its mixer is gone and the variable restored before this driver
    // name is set. SDL knows no such driver, and the mixer stays closed.
    AudioDriverOverride driver("no-such-driver");
    SdlMixerAudioBackend mixer;
    EXPECT_FALSE(mixer.isOpen());
    int id = mixer.play(kTone, false, 1);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(mixer.play(kTone, true, 1), -1);
    // The id is -1 here, as it would be for a caller that does not check the result of play; these
    // calls must all do nothing.
    mixer.pause(id);
    mixer.resumeAll();
    mixer.stopAll();
    mixer.update();
    EXPECT_EQ(mixer.getState(id), AudioState::ERROR);
    EXPECT_EQ(mixer.getState(1), AudioState::ERROR);
}

TEST(AudioFacade, ResourceNamesAreResolvedForTheMixer) {  // [Engine][Audio]
    FileUtils* files = FileUtils::getInstance();
    // Taken before the two calls below change the root and search paths.
    const bq::test::SavedResourcePaths saved;
    files->setResourceRoot(BQ_FIXTURES_DIR);
    files->setSearchPaths({"audio"});

    AudioDriverOverride driver("dummy");
    AudioEngine::setBackend(std::make_unique<SdlMixerAudioBackend>());
    // A bare name, found through the search path; the mixer tests above pass full paths instead.
    int id = AudioEngine::play2d("tone.mp3");
    EXPECT_GT(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::play2d("missing.mp3"), -1);
    // Takes the mixer away while the driver override is still in force.
    AudioEngine::setBackend(nullptr);

    // Reached even when a check fails, since this test uses only EXPECT, which does not leave the
    // function.
    saved.restore();
}
