/*
 * Writes a run's input as lines of text, reads it back with range checks, and plays it again.
 * ReplayRecorder stores each event the director reports with its frame counted from the recorder's
 * creation, and finish() adds the length. save() and load() go through toText() and fromText().
 * ReplayPlayer counts frames from its own creation, so it must be made at the same point of the
 * run as the recorder was. Neither load() nor the player calls matchesLevelData(); the caller has
 * to ask before playing.
 */
#include "bot/Replay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LevelManager.h"
#include "engine/FileUtils.h"

using engine::Director;

namespace {
const char* const kMagic = "bramblequox-replay 1";

// These words are part of the file format and must match the table in kindFromName(). A kind
// missing here is written as "?", which fromText() refuses.
const char* kindName(Director::InputRecord::Kind kind) {
    switch (kind) {
    case Director::InputRecord::BEGAN: return "down";
    case Director::InputRecord::MOVED: return "move";
    case Director::InputRecord::ENDED: return "up";
    case Director::InputRecord::KEY_DOWN: return "keydown";
    case Director::InputRecord::KEY_UP: return "keyup";
    }
    return "?";
}

bool kindFromName(const std::string& name, Director::InputRecord::Kind& kind) {
    static const std::pair<const char*, Director::InputRecord::Kind> kinds[] = {
        {"down", Director::InputRecord::BEGAN}, {"move", Director::InputRecord::MOVED},
        {"up", Director::InputRecord::ENDED}, {"keydown", Director::InputRecord::KEY_DOWN},
        {"keyup", Director::InputRecord::KEY_UP}};
    for (const auto& [text, value] : kinds)
        if (name == text) { kind = value; return true; }
    return false;
}
} // namespace

std::string Replay::toText() const {
    std::ostringstream out;
    char line[160];
    out << kMagic << "\n";
    out << "seed " << seed << "\nlevel " << level << "\n";
    if (levelData) {
        std::snprintf(line, sizeof line, "level-data %08x\n", *levelData);
        out << line;
    }
    // The %a format writes the exact binary value, for example 0x1p-1 for 0.5, so reading it back
    // gives the same float. A rounded decimal could shift a touch or the time step and send the
    // run elsewhere.
    std::snprintf(line, sizeof line, "frame-time %a\n", static_cast<double>(frameTime));
    out << line;
    for (const auto& e : events) {
        std::snprintf(line, sizeof line, "%llu %s %d %a %a %d\n", static_cast<unsigned long long>(e.frame),
                      kindName(e.input.kind), e.input.id, static_cast<double>(e.input.location.x),
                      static_cast<double>(e.input.location.y), static_cast<int>(e.input.key));
        out << line;
    }
    out << "end " << frames << "\n";
    return out.str();
}

namespace {
// A whole frame number: digits only (no sign, no spaces) and no larger than a recording can be.
bool parseFrame(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t parsed = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + uint64_t(c - '0');
        // Checking after each digit keeps parsed small, so the multiplication cannot overflow
        // whatever the length of the text.
        if (parsed > Replay::kMaxFrames) return false;
    }
    value = parsed;
    return true;
}

bool parseCoordinate(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // The whole text must be used up, and the finite test turns away "nan", "inf" and numbers too
    // large for a float.
    return !text.empty() && *end == '\0' && std::isfinite(value);
}
} // namespace

// Header lines may come in any order, and a missing one leaves the default in Replay; a missing
// level-data line leaves levelData empty, which matchesLevelData() refuses later. Blank lines are
// skipped, though they count for the line numbers in errors, and nothing after "end" is read.
std::optional<Replay> Replay::fromText(const std::string& text, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.size() > kMaxBytes) return fail("the recording is larger than " + std::to_string(kMaxBytes >> 20) + " MB");
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return fail("not a replay file");
    Replay replay;
    bool ended = false;
    int lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "seed") { if (!(fields >> replay.seed)) return fail("bad seed"); continue; }
        if (first == "level") {
            if (!(fields >> replay.level) || replay.level < 1 || replay.level > 100) return fail("bad level");
            continue;
        }
        if (first == "level-data") {
            std::string value;
            fields >> value;
            char* end = nullptr;
            unsigned long parsed = std::strtoul(value.c_str(), &end, 16);
            // At most eight characters are accepted, so the value fits the 32 bits it is cast to.
            if (value.empty() || value.size() > 8 || *end != '\0') return fail("bad level data");
            replay.levelData = static_cast<uint32_t>(parsed);
            continue;
        }
        if (first == "frame-time") {
            std::string value;
            fields >> value;
            replay.frameTime = std::strtof(value.c_str(), nullptr);
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well. Text that is no number parses as 0 and fails here too.
            if (!(replay.frameTime > 0 && replay.frameTime < 1)) return fail("bad frame time");
            continue;
        }
        if (first == "end") {
            std::string value;
            fields >> value;
            if (!parseFrame(value, replay.frames))
                return fail("bad end (a whole number of frames up to " + std::to_string(kMaxFrames) + ")");
            // An event on the end frame itself is accepted: with "end 100", frame 100 passes and
            // 101 does not. Events are in order by now, so looking at the last one is enough.
            if (!replay.events.empty() && replay.events.back().frame > replay.frames)
                return fail("an event after the end");
            ended = true;
            break;
        }
        ReplayEvent event{};
        std::string kind, x, y;
        int key = 0;
        // The coordinates are read as words and given to strtof, which understands the hexadecimal
        // form toText() writes. The key is checked as a plain int before it is cast to KeyCode
        // below.
        if (!parseFrame(first, event.frame) || !(fields >> kind >> event.input.id >> x >> y >> key) ||
            !kindFromName(kind, event.input.kind) || event.input.id < 0 || key < 0 ||
            key > static_cast<int>(engine::KeyCode::OTHER) || !parseCoordinate(x, event.input.location.x) ||
            !parseCoordinate(y, event.input.location.y))
            return fail("bad event on line " + std::to_string(lineNumber));
        // ReplayPlayer stops at the first event that lies ahead, so an earlier frame stored behind
        // it would be delivered late. Several events in one frame are fine and keep their order.
        if (!replay.events.empty() && event.frame < replay.events.back().frame)
            return fail("events out of order on line " + std::to_string(lineNumber));
        event.input.key = static_cast<engine::KeyCode>(key);
        replay.events.push_back(event);
    }
    // The end line is written last, so its absence shows that the text was cut off, even if each
    // line before it reads well.
    if (!ended) return fail("the recording has no end (cut short?)");
    return replay;
}

bool Replay::save(const std::string& path) const { return engine::FileUtils::writeStringToFileAtomically(path, toText()); }

std::optional<Replay> Replay::load(const std::string& path, std::string* error) {
    // A path the player gave, relative to where the game was started: not a resource name. Read
    // in pieces, and no more than a recording can hold: a device such as /dev/zero never ends.
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    // The overload with an error code does not throw; if the path cannot be examined, the open
    // below reports the failure.
    if (std::filesystem::is_directory(path, ec)) return fail(path + " is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path);
    std::string text;
    char piece[65536];
    // The last piece is usually short, which makes read() fail although bytes arrived; gcount()
    // catches them. A file of 70000 bytes comes as 65536 and then 4464.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, size_t(in.gcount()));
        if (text.size() > kMaxBytes) return fail("the recording is larger than " + std::to_string(kMaxBytes >> 20) + " MB");
    }
    if (in.bad()) return fail("cannot read " + path);
    return fromText(text, error);
}

namespace {
// Raise this with every change to the play field's rules that takes a recorded run elsewhere
// (physics, walls, scoring): recordings of the earlier rules are then refused instead of played to
// another end. 2: the side walls stand 18 points in, so pets keep their ears on screen. 3: a node
// made where a freed one was no longer takes over its place in the order of actions.
constexpr int32_t kPlayFieldRules = 3;
} // namespace

uint32_t levelDataFingerprint(int level) {
    const strMapData map = LevelManager::getInstance()->getLevelData(level - 1);
    // The order of these fields is part of the hash. Adding, removing or moving one changes the
    // fingerprint of each level, and recordings made before are then refused.
    const int32_t fields[] = {kPlayFieldRules, map.maptype, map.timetype, map.totalstep, map.totalpetcolor, map.totalpet, map.neededscore,
                              map.totalneededpetcolor, map.petcolor[0], map.petcolor[1], map.petcolor[2], map.neededcolor[0],
                              map.neededcolor[1], map.neededcolor[2], map.traptype, map.trapcount};
    uint32_t hash = 2166136261u;  // FNV-1a over the fields' bytes, low byte first
    // The bytes are taken by shifting rather than from memory, so the hash is the same whatever
    // the byte order of the machine.
    for (int32_t field : fields)
        for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((static_cast<uint32_t>(field) >> shift) & 0xff)) * 16777619u;
    return hash;
}

bool Replay::matchesLevelData(std::string* error) const {
    if (!levelData) {
        // Kept since the side walls moved: a recording without it was made with the old walls.
        if (error) *error = "it was recorded before the play field's side walls moved, so it would not end where it did";
        return false;
    }
    // The stored fingerprint is compared with the level table as it is now; a changed
    // kPlayFieldRules fails here as well, since it is hashed along with the level.
    if (*levelData == levelDataFingerprint(level)) return true;
    if (error) *error = "level " + std::to_string(level) + " or the play field's rules have changed since it was recorded";
    return false;
}

ReplayRecorder::ReplayRecorder(long seed, int level) : startFrame_(Director::getInstance()->getTotalFrames()) {
    replay_.seed = seed;
    replay_.level = level;
    replay_.levelData = levelDataFingerprint(level);
    replay_.frameTime = Director::getInstance()->getAnimationInterval();
    // The observer holds this object's address, which is why the recorder cannot be copied and why
    // its destructor removes the observer. Frames are stored relative to the start: a recorder
    // made at frame 500 stores an event of frame 512 as 12.
    Director::getInstance()->setInputObserver([this](uint64_t frame, const Director::InputRecord& input) {
        replay_.events.push_back({frame - startFrame_, input});
    });
}

ReplayRecorder::~ReplayRecorder() { Director::getInstance()->setInputObserver(nullptr); }

// Works on a copy, so it can be called while recording goes on, and a later call gives a longer
// recording.
Replay ReplayRecorder::finish() const {
    Replay copy = replay_;
    copy.frames = Director::getInstance()->getTotalFrames() - startFrame_;
    return copy;
}

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)), startFrame_(Director::getInstance()->getTotalFrames()) {}

bool ReplayPlayer::feed() {
    uint64_t frame = Director::getInstance()->getTotalFrames() - startFrame_;
    // Events of the current frame and any still waiting from earlier frames are queued, so a
    // skipped call delays input but loses none. next_ only moves forward, so no event is queued
    // twice.
    while (next_ < replay_.events.size() && replay_.events[next_].frame <= frame)
        Director::getInstance()->queueInput(replay_.events[next_++].input);
    return frame < replay_.frames;
}
