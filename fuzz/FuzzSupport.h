#pragma once
// What the fuzz harnesses share: reading typed values off the end of an input, a scratch
// directory of the process, the headless engine set-up, and the check that stops a run.
//
// A harness defines LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize). Built with
// clang it links libFuzzer; built with g++ it links replay_main.cpp, which feeds it files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bq::fuzz {

// Takes the values that steer a harness from the END of the input, so that a file used as a seed
// (an asset, a fixture) keeps its text: only its last bytes, usually a line feed, steer. Once
// the input is used up every value is 0 or empty; rest() is what is left at the front.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() {
        if (size_ == 0) return 0;
        --size_;
        return data_[size_];
    }
    bool flag() { return byte() & 1; }
    // A value in lo..hi (inclusive) from up to four bytes.
    int intIn(int lo, int hi);
    // A string of at most `maxLength` bytes; its length comes first (one byte, scaled).
    std::string string(size_t maxLength);
    // Everything still left (the front of the input, in order).
    std::string rest();
    size_t remaining() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

// A directory of this process in memory (/dev/shm) where possible, else under $BQ_FUZZ_TMPDIR
// or $TMPDIR (created on first use, removed at exit). Ends in '/'.
const std::string& scratchDirectory();
// A fresh empty directory below the scratch directory (the previous one of that name is removed).
std::string freshDirectory(const std::string& name);
void writeFile(const std::string& path, std::string_view bytes);

// Damaged inputs make the engine say so on every run: its log goes nowhere unless BQ_FUZZ_LOG
// is set in the environment.
void quietEngineLog();

// The director and file system as the headless host sets them up: the design resolution, a
// running scene, the game's resources (Resources/ of the source tree) as the search root and the
// writable directory in the scratch directory; the log quiet. Idempotent.
void setUpHeadlessEngine();
// The source tree's Resources/ directory.
std::string resourcesDirectory();

// Stops the run (libFuzzer and the replay driver both report the input): a broken invariant.
[[noreturn]] void fail(const char* file, int line, const char* what);

} // namespace bq::fuzz

#define BQ_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::bq::fuzz::fail(__FILE__, __LINE__, #condition))
