#pragma once
// Records the input a run receives, frame by frame, and plays it back. With the same seed,
// level and frame time, a replayed run ends exactly where the recorded one did.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"

struct ReplayEvent {
    uint64_t frame;  // director frame the event is delivered in, counted from the run's start
    engine::Director::InputRecord input;
};

struct Replay {
    // What a recording can be: at most 32 MB of text, and a day and a half of frames at 60 a
    // second (a longer one is damaged, and would otherwise run for ever).
    static constexpr size_t kMaxBytes = size_t(32) << 20;
    static constexpr uint64_t kMaxFrames = 8'000'000;

    long seed = 0;
    int level = 1;
    float frameTime = 1.0f / 60;
    uint64_t frames = 0;  // length of the recorded run
    std::vector<ReplayEvent> events;
    // The fingerprint of the level's definition and the play-field rules it was recorded with
    // (levelDataFingerprint); absent in recordings made before it was kept.
    std::optional<uint32_t> levelData;

    // Text form: a header, one line per event with exact (hexadecimal) coordinates, "end".
    std::string toText() const;
    static std::optional<Replay> fromText(const std::string& text, std::string* error = nullptr);
    bool save(const std::string& path) const;
    static std::optional<Replay> load(const std::string& path, std::string* error = nullptr);
    // Whether the level is still defined as when it was recorded (targets, limit, colours, pets,
    // obstacles) under the same play-field rules; false with the reason when not, as the run
    // would then go elsewhere. Recordings without the fingerprint predate the walls' move.
    bool matchesLevelData(std::string* error = nullptr) const;
};

// A hash of level `level`'s (1-based) definition in the level table and of the play field's rules
// version: what a run depends on.
uint32_t levelDataFingerprint(int level);

// Collects every input event the director delivers while it is alive.
class ReplayRecorder {
public:
    ReplayRecorder(long seed, int level);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    // The recording so far, ending at the current frame.
    Replay finish() const;

private:
    Replay replay_;
    uint64_t startFrame_;
};

// Feeds a recording back: call before every frame.
class ReplayPlayer {
public:
    explicit ReplayPlayer(Replay replay);
    // Queues the events of the frame about to run. Returns false once the recording has ended.
    bool feed();

private:
    Replay replay_;
    size_t next_ = 0;
    uint64_t startFrame_;
};
