#pragma once
// Sound through SDL2_mixer: the desktop host's audio backend.
//
// Which sounds are music: a sound played looping streams as the one music track (decoded while it
// plays, restarted at its end for ever); every other sound is an effect, decoded whole into
// memory once per file and mixed on one of 32 channels. A new looping sound replaces the music
// (the old track's id then reports ERROR); an effect asked for while all channels are busy does
// not play (-1). Ids count up from 1 and are never reused.
//
// The mixer library itself is loaded when the device opens, not at start-up. When it cannot be
// loaded, or the output device cannot be opened (no sound card, a bad SDL_AUDIODRIVER), the backend
// stays silent: every play returns -1 and every id reports ERROR.

#include <memory>

#include "engine/AudioEngine.h"

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
public:
    static constexpr int kEffectChannels = 32;

    // Opens the default output device (44.1 kHz stereo) and initialises SDL's audio subsystem, on
    // a thread of its own: the constructor returns at once and the first call waits for the open.
    // Start it after the window's video subsystem, before other SDL subsystems.
    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    // False when the device could not be opened.
    bool isOpen() const;

    int play(const std::string& fullPath, bool loop, float volume) override;
    void pause(int id) override;
    void resume(int id) override;
    void stop(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    AudioState getState(int id) override;
    void update() override;

    // Sounds the backend still tracks (playing or paused, or finished since the last update).
    size_t getTrackedCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
