/*
 * Looks up the SDL_mixer functions by name in a library opened at run time and stores them in a
 * table, through which the audio backend makes its calls. The table exists once per process: the
 * first request builds it, and later ones get the same table or the same error.
 */
#include "audio/MixerLibrary.h"

#include "bq/SharedLibrary.h"

namespace engine {

// Each exported name is paired with the field that receives it, so a function added to
// MixerLibrary needs a line here as well or its pointer is not filled in.
bool loadMixerLibrary(const char* soname, MixerLibrary& table, std::string& error) {
    using bq::symbol;
    return bq::openSharedLibrary(soname,
                                 {
                                     symbol("Mix_Init", table.init),
                                     symbol("Mix_Quit", table.quit),
                                     symbol("Mix_OpenAudio", table.openAudio),
                                     symbol("Mix_CloseAudio", table.closeAudio),
                                     symbol("Mix_AllocateChannels", table.allocateChannels),
                                     symbol("Mix_LoadWAV", table.loadWAV),
                                     symbol("Mix_LoadMUS", table.loadMUS),
                                     symbol("Mix_FreeChunk", table.freeChunk),
                                     symbol("Mix_FreeMusic", table.freeMusic),
                                     symbol("Mix_PlayChannel", table.playChannel),
                                     symbol("Mix_PlayMusic", table.playMusic),
                                     symbol("Mix_Volume", table.volume),
                                     symbol("Mix_VolumeMusic", table.volumeMusic),
                                     symbol("Mix_Pause", table.pause),
                                     symbol("Mix_PauseMusic", table.pauseMusic),
                                     symbol("Mix_Resume", table.resume),
                                     symbol("Mix_ResumeMusic", table.resumeMusic),
                                     symbol("Mix_HaltChannel", table.haltChannel),
                                     symbol("Mix_HaltMusic", table.haltMusic),
                                     symbol("Mix_Playing", table.playing),
                                     symbol("Mix_PlayingMusic", table.playingMusic),
                                     symbol("Mix_Paused", table.paused),
                                     symbol("Mix_PausedMusic", table.pausedMusic),
                                 },
                                 error);
}

const MixerLibrary* mixerLibrary(std::string& error) {
    // A local static is built once, and other threads arriving meanwhile wait for it; that matters
    // because the audio backend asks from its opener thread. A failed load is not repeated.
    static const bq::LoadedLibrary<MixerLibrary> mixer(kMixerSoname, loadMixerLibrary);
    // Written on every call, so a later caller also learns why the load failed.
    error = mixer.error;
    return mixer.get();
}

} // namespace engine
