/*
 * Gives the harnesses their input reader, their files and a headless engine. Input shrinks from
 * the back as values are taken, so the order of calls decides which bytes steer what. Every folder
 * handed out lies below one scratch folder per process, whose name carries the process id so that
 * a later run can clear it away.
 */
#include "FuzzSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace bq::fuzz {

// An empty or reversed range gives lo and uses no input. The 64-bit span keeps the full int range,
// 2^32 values, from overflowing.
int Input::intIn(int lo, int hi) {
    if (lo >= hi) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    uint64_t value = 0;
    // Takes only as many bytes as the span needs: 0..600 has span 601 and reads two, -1..20 reads
    // one. The first byte read ends up the most significant.
    for (int i = 0; i < 4 && (span >> (8 * i)) > 1; ++i) value = value << 8 | byte();
    return static_cast<int>(int64_t(lo) + int64_t(value % span));
}

std::string Input::string(size_t maxLength) {
    size_t length = byte();
    // One byte can't express more than 255, so it is scaled: for a limit of 1000, 128 gives 501
    // and 255 gives 1000. Smaller limits just clamp.
    if (maxLength > 255) length = length * maxLength / 255;
    if (length > maxLength) length = maxLength;
    if (length > size_) length = size_;
    size_ -= length;
    // The block is cut off the end but keeps its order, where repeated byte() calls would reverse
    // it.
    return std::string(reinterpret_cast<const char*>(data_) + size_, length);
}

std::string Input::rest() {
    std::string text(reinterpret_cast<const char*>(data_), size_);
    size_ = 0;
    return text;
}

namespace {
constexpr const char* kScratchPrefix = "bq-fuzz-";

// Scratch folders of processes that are gone. libFuzzer ends a process whose input crashed (and
// each try while it minimises a crash) without running destructors, so the one below never
// removed their folders. Each folder is named after its process: the next process removes them.
void removeScratchOfEndedProcesses(const std::string& root) {
    const std::string prefix = kScratchPrefix;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &after, 10);
        // "bq-fuzz-1234-AbCdEf" gives 1234 with '-' after it. Zero and negative ids must not reach
        // kill(), which takes them as process groups.
        if (pid <= 0 || *after != '-') continue;  // not named after a process
        // Signal 0 only asks whether the process exists. A refusal such as EPERM means it does, so
        // only ESRCH lets the folder go.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

struct Scratch {
    std::string path;
    Scratch() {
        // Saves are written durably (fsync of file and directory), which costs milliseconds on a
        // disk and nothing in memory: /dev/shm when there is one, else $BQ_FUZZ_TMPDIR or $TMPDIR.
        std::string root = std::filesystem::temp_directory_path().string();
        std::error_code error;
        // A non-empty BQ_FUZZ_TMPDIR wins even over /dev/shm; with neither usable, the system's
        // temporary directory stays.
        if (const char* chosen = std::getenv("BQ_FUZZ_TMPDIR"); chosen && *chosen) root = chosen;
        else if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) root = "/dev/shm";
        removeScratchOfEndedProcesses(root);
        std::string base = root + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp() writes the final name over the X's in place, so base holds the real path
        // afterwards.
        if (!mkdtemp(base.data())) {
            std::perror("bq-fuzz: mkdtemp");
            std::abort();
        }
        path = base + "/";
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::string& scratchDirectory() {
    static Scratch scratch;
    return scratch.path;
}

// Callers sharing a name share the folder, and each call wipes what the last one left. Failing to
// create it throws.
std::string freshDirectory(const std::string& name) {
    std::string path = scratchDirectory() + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path + "/";
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "bq-fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string resourcesDirectory() { return BQ_RESOURCES_DIR; }

void quietEngineLog() {
    if (!std::getenv("BQ_FUZZ_LOG")) engine::setLogSink([](engine::LogLevel, const std::string&) {});
}

void setUpHeadlessEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    // Comes first so that log lines from the set-up below are dropped too.
    quietEngineLog();
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(768, 1024);
    // Frame and design size are both 3:4, so fixing the width at a scale of 0.5 also fits the
    // height: 1024 / 0.5 = 2048.
    director->setDesignResolutionSize(1536, 2048, engine::ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0f / 60);
    director->setContentScaleFactor(0.5f);
    director->runWithScene(engine::Scene::create());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(resourcesDirectory());
    files->setSearchPaths({"hd", "anims"});
    files->setWritablePath(freshDirectory("data"));
}

void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "bq-fuzz: %s:%d: check failed: %s\n", file, line, what);
    std::fflush(stderr);
    // abort() skips static destructors, so the scratch folder stays until a later process sweeps
    // it up.
    std::abort();
}

} // namespace bq::fuzz
