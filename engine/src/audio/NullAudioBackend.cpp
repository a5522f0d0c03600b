/*
 * Keeps account of sounds without playing them: play() adds a request to a history and to a list
 * of live sounds, and the other calls change or remove live entries by id. None of these methods
 * ends a sound by itself, so one that does not loop also stays live until it is stopped.
 */
#include <algorithm>

#include "engine/AudioEngine.h"

namespace engine {

// The path is not checked: a file that does not exist gets an id too.
int NullAudioBackend::play(const std::string& fullPath, bool loop, float volume) {
    int id = nextId_++;
    history_.push_back({id, fullPath, loop, volume});
    live_.push_back({id, AudioState::PLAYING});
    return id;
}

void NullAudioBackend::pause(int id) {
    for (Live& sound : live_)
        if (sound.id == id && sound.state == AudioState::PLAYING) sound.state = AudioState::PAUSED;
}

void NullAudioBackend::resume(int id) {
    for (Live& sound : live_)
        if (sound.id == id && sound.state == AudioState::PAUSED) sound.state = AudioState::PLAYING;
}

void NullAudioBackend::stop(int id) {
    std::erase_if(live_, [id](const Live& sound) { return sound.id == id; });
}

void NullAudioBackend::pauseAll() {
    for (Live& sound : live_) sound.state = AudioState::PAUSED;
}

void NullAudioBackend::resumeAll() {
    for (Live& sound : live_) sound.state = AudioState::PLAYING;
}

// The history is kept, so playedFiles() still lists what was stopped.
void NullAudioBackend::stopAll() {
    live_.clear();
    ++stopAllCount_;
}

AudioState NullAudioBackend::getState(int id) {
    for (const Live& sound : live_)
        if (sound.id == id) return sound.state;
    // Stopped ids and ids never given out look the same.
    return AudioState::ERROR;
}

std::vector<std::string> NullAudioBackend::playedFiles() const {
    std::vector<std::string> files;
    files.reserve(history_.size());
    for (const Played& played : history_) files.push_back(played.file);
    return files;
}

} // namespace engine
