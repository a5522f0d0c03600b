/*
 * Plays sounds through SDL_mixer: a looping sound takes the single music track, and other sounds
 * take one of a fixed number of effect channels. A started sound gets a new id; channelOfId leads
 * from the id to its place, while idOnChannel and musicId lead back, and a sound is alive only if
 * both directions agree and the mixer still plays it. The device is opened on a separate thread,
 * so the methods after the constructor call settle() before they touch the state. Ids of ended
 * sounds linger until update() or a reuse of their place drops them.
 */
#include "engine/SdlMixerAudioBackend.h"
#include "engine/Log.h"

#include "audio/MixerLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
constexpr int kMusic = -1;  // the "channel" of the music track

// Rounds to the nearest mixer step: with a maximum of 128, 0.7 gives 89.6 + 0.5, cut to 90.
int mixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
} // namespace

struct SdlMixerAudioBackend::Impl {
    // The device opens on a thread of its own (without a sound server that can take a tenth of
    // a second), beside the window's own start; the first call that needs it waits for it. An
    // SDL thread, so SDL lets go of what it keeps for the thread (its error text) when it ends.
    SDL_Thread* opener = nullptr;
    bool open = false;  // read once `opener` is waited for
    const MixerLibrary* mix = nullptr;  // set whenever `open` is

    // Joining the thread also makes what openDevice() wrote visible here. The pointer is cleared
    // because a thread may be waited for only once; later calls return at once.
    void settle() {
        if (!opener) return;
        SDL_WaitThread(opener, nullptr);
        opener = nullptr;
    }

    // A failure leaves `open` false, and playing then yields an invalid id. Test `open` and not
    // `mix`: when only the device fails to open, `mix` is already set.
    void openDevice() {
        std::string missing;
        mix = mixerLibrary(missing);  // loaded here, off the main thread, the first time
        if (!mix) {
            log(LogLevel::Warning, "audio", "no sound library (%s); sound is off", missing.c_str());
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log(LogLevel::Warning, "audio", "no audio subsystem (%s); sound is off", SDL_GetError());
            return;
        }
        mix->init(MIX_INIT_MP3);
        if (mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log(LogLevel::Warning, "audio", "cannot open the output device (%s); sound is off", Mix_GetError());
            // Undone here, in reverse order, because the destructor does nothing for a device that
            // did not open.
            mix->quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        mix->allocateChannels(kEffectChannels);
        // The mixer marks a paused channel with the time of the pause, so a pause at tick 0 (in
        // the first millisecond after SDL started) would not take.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
        // As many entries as channels allocated, so a channel number can index it. Zero can mean
        // "none" because ids start at 1.
        idOnChannel.assign(kEffectChannels, 0);
        open = true;
    }
    int nextId = 1;
    std::unordered_map<int, int> channelOfId;  // id → effect channel, or kMusic
    std::vector<int> idOnChannel;              // effect channel → id last started there (0: none)
    int musicId = 0;
    Mix_Music* music = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // decoded effects by path

    // The id is compared because channels are reused: if id 5 played on channel 2 and id 9 now
    // does, the mixer reports channel 2 as playing, yet 5 is over. A paused sound still counts as
    // playing for the mixer, so it stays alive.
    bool isAlive(int id, int channel) const {
        if (channel == kMusic) return id == musicId && mix->playingMusic();
        return idOnChannel[static_cast<size_t>(channel)] == id && mix->playing(channel);
    }

    // Only the bookkeeping goes; the sound is not halted. The way back is cleared only if it still
    // names this id, so dropping an old id cannot erase a newer sound on the same channel.
    void forget(int id) {
        auto it = channelOfId.find(id);
        if (it == channelOfId.end()) return;
        if (it->second == kMusic) {
            if (musicId == id) musicId = 0;
        } else if (idOnChannel[static_cast<size_t>(it->second)] == id) {
            idOnChannel[static_cast<size_t>(it->second)] = 0;
        }
        channelOfId.erase(it);
    }

    void freeMusic() {
        if (!music) return;
        mix->haltMusic();
        mix->freeMusic(music);
        music = nullptr;
    }

    // A decoded effect stays cached until the backend is destroyed, since channels may still be
    // playing from it. A failed load is not cached, so the next play tries the file again.
    Mix_Chunk* chunkFor(const std::string& path) {
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        Mix_Chunk* chunk = mix->loadWAV(path.c_str());
        if (!chunk) {
            warnOnce(path, "audio", "cannot load %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks.emplace(path, chunk);
        return chunk;
    }

    int playMusic(const std::string& path, float volume) {
        // Loaded before the old track is released, so a file that fails to load leaves the current
        // music playing.
        Mix_Music* track = mix->loadMUS(path.c_str());
        if (!track) {
            warnOnce(path, "audio", "cannot load %s: %s", path.c_str(), Mix_GetError());
            return AudioEngine::INVALID_AUDIO_ID;
        }
        if (musicId) forget(musicId);
        freeMusic();
        music = track;
        mix->volumeMusic(mixerVolume(volume));
        // -1 repeats the track until it is halted. If starting fails, the old music is already
        // gone and no id is left for the music track.
        if (mix->playMusic(music, -1) != 0) {
            freeMusic();
            return AudioEngine::INVALID_AUDIO_ID;
        }
        int id = nextId++;
        musicId = id;
        channelOfId[id] = kMusic;
        return id;
    }

    int playEffect(const std::string& path, float volume) {
        Mix_Chunk* chunk = chunkFor(path);
        if (!chunk) return AudioEngine::INVALID_AUDIO_ID;
        // -1 asks for any free channel and 0 means no repeats. With every channel busy the result
        // is -1, and the new sound is refused instead of cutting off another.
        int channel = mix->playChannel(-1, chunk, 0);
        if (channel < 0 || channel >= static_cast<int>(idOnChannel.size())) return AudioEngine::INVALID_AUDIO_ID;
        // Set for each sound, because a channel keeps the volume of whatever it played before.
        mix->volume(channel, mixerVolume(volume));
        // Whatever played on this channel before has finished: its id is forgotten.
        if (int previous = idOnChannel[static_cast<size_t>(channel)]) forget(previous);
        int id = nextId++;
        idOnChannel[static_cast<size_t>(channel)] = id;
        channelOfId[id] = channel;
        return id;
    }
};

SdlMixerAudioBackend::SdlMixerAudioBackend() : impl_(std::make_unique<Impl>()) {
    // The lambda captures nothing, as SDL takes a plain function pointer; the Impl travels as the
    // argument and has to live until the thread is waited for.
    impl_->opener = SDL_CreateThread(
        [](void* impl) {
            static_cast<Impl*>(impl)->openDevice();
            return 0;
        },
        "audio open", impl_.get());
    if (!impl_->opener) impl_->openDevice();  // no thread to be had: open it here
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Needed even if nothing was ever played: the thread may still be writing to the Impl that is
    // about to be freed.
    impl_->settle();
    if (!impl_->open) return;
    // Playback stops before the sound data is freed, and the data is freed before the device and
    // the library close.
    impl_->mix->haltChannel(-1);
    impl_->freeMusic();
    for (auto& [path, chunk] : impl_->chunks) impl_->mix->freeChunk(chunk);
    impl_->mix->closeAudio();
    impl_->mix->quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::isOpen() const {
    impl_->settle();
    return impl_->open;
}

int SdlMixerAudioBackend::play(const std::string& fullPath, bool loop, float volume) {
    impl_->settle();
    if (!impl_->open || fullPath.empty()) return AudioEngine::INVALID_AUDIO_ID;
    // With one music track, a second looping sound replaces the first, while effects can overlap.
    return loop ? impl_->playMusic(fullPath, volume) : impl_->playEffect(fullPath, volume);
}

void SdlMixerAudioBackend::pause(int id) {
    impl_->settle();
    auto it = impl_->channelOfId.find(id);
    // An ended id is ignored; without the isAlive() test, a newer sound on its channel would be
    // paused instead.
    if (it == impl_->channelOfId.end() || !impl_->isAlive(id, it->second)) return;
    if (it->second == kMusic) impl_->mix->pauseMusic();
    else impl_->mix->pause(it->second);
}

void SdlMixerAudioBackend::resume(int id) {
    impl_->settle();
    auto it = impl_->channelOfId.find(id);
    if (it == impl_->channelOfId.end() || !impl_->isAlive(id, it->second)) return;
    if (it->second == kMusic) impl_->mix->resumeMusic();
    else impl_->mix->resume(it->second);
}

void SdlMixerAudioBackend::stop(int id) {
    impl_->settle();
    auto it = impl_->channelOfId.find(id);
    if (it == impl_->channelOfId.end()) return;
    if (impl_->isAlive(id, it->second)) {
        if (it->second == kMusic) impl_->mix->haltMusic();
        else impl_->mix->haltChannel(it->second);
    }
    // Done for a sound that had already ended too, so its id does not linger. Stopped music stays
    // loaded until another track replaces it or the backend goes.
    impl_->forget(id);
}

void SdlMixerAudioBackend::pauseAll() {
    impl_->settle();
    if (!impl_->open) return;
    // -1 addresses all effect channels at once; the music is separate and needs its own call.
    impl_->mix->pause(-1);
    impl_->mix->pauseMusic();
}

void SdlMixerAudioBackend::resumeAll() {
    impl_->settle();
    if (!impl_->open) return;
    impl_->mix->resume(-1);
    impl_->mix->resumeMusic();
}

void SdlMixerAudioBackend::stopAll() {
    impl_->settle();
    if (!impl_->open) return;
    impl_->mix->haltChannel(-1);
    impl_->mix->haltMusic();
    // The ids are dropped at once, so getState() reports ERROR for them. Decoded effects and the
    // loaded track are kept.
    impl_->channelOfId.clear();
    std::fill(impl_->idOnChannel.begin(), impl_->idOnChannel.end(), 0);
    impl_->musicId = 0;
}

AudioState SdlMixerAudioBackend::getState(int id) {
    impl_->settle();
    auto it = impl_->channelOfId.find(id);
    // ERROR covers ids that were never given out as well as sounds that have finished.
    if (it == impl_->channelOfId.end() || !impl_->isAlive(id, it->second)) return AudioState::ERROR;
    bool paused = it->second == kMusic ? impl_->mix->pausedMusic() != 0 : impl_->mix->paused(it->second) != 0;
    return paused ? AudioState::PAUSED : AudioState::PLAYING;
}

void SdlMixerAudioBackend::update() {
    impl_->settle();
    // Collected first, because forget() erases from the map this loop walks and would invalidate
    // its iterator.
    std::vector<int> finished;
    for (const auto& [id, channel] : impl_->channelOfId)
        if (!impl_->isAlive(id, channel)) finished.push_back(id);
    for (int id : finished) impl_->forget(id);
}

// Includes sounds that have ended but have not yet been dropped by update().
size_t SdlMixerAudioBackend::getTrackedCount() const {
    impl_->settle();
    return impl_->channelOfId.size();
}

} // namespace engine
