#pragma once
// The sound mixer library, opened at run time the first time audio opens: it brings a synth and
// a dozen codec libraries of its own that a run without sound should not load.

#include <SDL_mixer.h>

#include <string>

namespace engine {

// The mixer functions the audio backend calls.
struct MixerLibrary {
    decltype(&Mix_Init) init;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_LoadWAV) loadWAV;
    decltype(&Mix_LoadMUS) loadMUS;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_PlayChannel) playChannel;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_VolumeMusic) volumeMusic;
    decltype(&Mix_Pause) pause;
    decltype(&Mix_PauseMusic) pauseMusic;
    decltype(&Mix_Resume) resume;
    decltype(&Mix_ResumeMusic) resumeMusic;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_Playing) playing;
    decltype(&Mix_PlayingMusic) playingMusic;
    decltype(&Mix_Paused) paused;
    decltype(&Mix_PausedMusic) pausedMusic;
};

inline constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Fills `table` from the library `soname`; false, and why in `error`, when it cannot.
bool loadMixerLibrary(const char* soname, MixerLibrary& table, std::string& error);

// The process's mixer, loaded by the first caller; null when it cannot be (`error` then says why).
const MixerLibrary* mixerLibrary(std::string& error);

} // namespace engine
