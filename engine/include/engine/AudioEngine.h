#pragma once
// Music and sound effects. Each play returns an id that names that playing sound until it ends.
//
// The backend is chosen by the host: SDL2_mixer on the desktop, the recording Null backend in
// tests (it remembers what was played, looping, paused and stopped).

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `file` (a resource name or full path); returns its id, or -1 when it cannot play.
    virtual int play(const std::string& fullPath, bool loop, float volume) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void stop(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    // ERROR for ids that are not playing or paused (finished, stopped or never started).
    virtual AudioState getState(int id) = 0;
    // Called once per frame from the main thread (finished sounds are forgotten here).
    virtual void update() {}
    // Whether play() wants resource names resolved to full paths first (a backend that only
    // records what the game asked for keeps the names as they were passed).
    virtual bool wantsFullPaths() const { return true; }
};

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    static void pause(int id);
    static void resume(int id);
    static void stop(int id);
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    static AudioState getState(int id);
    // Housekeeping of the backend (forgets finished sounds); the host calls it once a frame.
    static void update();

    // The host installs a backend; without one the recording Null backend is used.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend();
};

// Plays nothing; records every call so tests can check what the game asked for.
class NullAudioBackend : public AudioBackend {
public:
    struct Played {
        int id;
        std::string file;  // as passed to play2d
        bool loop;
        float volume;
    };
    int play(const std::string& fullPath, bool loop, float volume) override;
    void pause(int id) override;
    void resume(int id) override;
    void stop(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    AudioState getState(int id) override;
    bool wantsFullPaths() const override { return false; }

    const std::vector<Played>& history() const { return history_; }
    // The files of every play, in order.
    std::vector<std::string> playedFiles() const;
    int stopAllCount() const { return stopAllCount_; }
    void clearHistory() { history_.clear(); stopAllCount_ = 0; }

private:
    struct Live { int id; AudioState state; };
    std::vector<Played> history_;
    std::vector<Live> live_;
    int nextId_ = 1;
    int stopAllCount_ = 0;
};

} // namespace engine
