/*
 * Forwards sound calls to one backend shared by the whole process. If none is installed when a
 * call needs one, a NullAudioBackend is created and kept. The ids handed out come from the current
 * backend and mean something only to it.
 */
#include "engine/AudioEngine.h"

#include "engine/FileUtils.h"

namespace engine {

namespace {

std::unique_ptr<AudioBackend>& installedBackend() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}

AudioBackend& backend() {
    auto& slot = installedBackend();
    if (!slot) slot = std::make_unique<NullAudioBackend>();
    return *slot;
}

} // namespace

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    AudioBackend& out = backend();
    // Lets the backend drop sounds that have ended before a new one is added.
    out.update();
    std::string path = file;
    if (out.wantsFullPaths()) {
        // A name found nowhere goes through as it is; the backend then reports -1.
        std::string full = FileUtils::getInstance()->fullPathForFilename(file);
        if (!full.empty()) path = std::move(full);
    }
    return out.play(path, loop, volume);
}

void AudioEngine::pause(int id) { backend().pause(id); }
void AudioEngine::resume(int id) { backend().resume(id); }
void AudioEngine::stop(int id) { backend().stop(id); }
void AudioEngine::pauseAll() { backend().pauseAll(); }
void AudioEngine::resumeAll() { backend().resumeAll(); }
void AudioEngine::stopAll() { backend().stopAll(); }
AudioState AudioEngine::getState(int id) { return backend().getState(id); }
void AudioEngine::update() { backend().update(); }

// The previous backend is destroyed here, and its ids with it. Passing null makes the next call
// create a NullAudioBackend.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> newBackend) {
    installedBackend() = std::move(newBackend);
}

AudioBackend* AudioEngine::getBackend() { return &backend(); }

} // namespace engine
