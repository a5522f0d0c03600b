/*
 * Forks worker processes and sends them run indices over one pipe each, while a second pipe brings
 * back a fixed header followed by the run's printed text. The fork gives a worker its own copy of
 * the runs, so an index is enough to name one. The parent polls the busy workers, gives each its
 * next index once its result is read, and parks results that come early in a map until their turn.
 * An error ends the polling, after which the pipes are closed and the children reaped, in that
 * order.
 */
#include "AutoplayJobs.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <type_traits>

#include "DesktopPlatform.h"
#include "LevelManager.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"

namespace bq::desktop {

namespace {

// Sent in place of a run's index to make a worker leave its loop without a failure.
constexpr uint32_t kNoMoreRuns = UINT32_MAX;
// About how many frames the bot spends on a move: the finger's route, the settling wait, the
// pops and the refill.
constexpr double kFramesPerMove = 100;

// What a worker sends back for a run; `printedLength` bytes of its printed text follow.
// Sent through a pipe as it is in memory.
static_assert(std::is_trivially_copyable_v<AutoplayResult>);
// Both ends are forks of one process, so sizes, padding and byte order agree without any encoding.
struct OutcomeHeader {
    uint32_t index;
    AutoplayResult result;
    int finalScore;
    int finalCoins;
    uint32_t printedLength;
};

// A pipe may take fewer bytes than offered, so this goes on until all are written. A size of zero
// succeeds without a write.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// False also at the end of the stream, even partway through: that is how a worker sees its task
// pipe closed and the parent sees a dead worker.
bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Everything written to `fd` from `offset` on; the offset moves past it.
std::string readSince(int fd, off_t& offset) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // pread leaves the file position alone; stdout shares this descriptor, and moving it would
        // make later prints land in the wrong place.
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

// The worker's side: plays the runs it is sent until told to stop, in a save directory of its
// own, and never returns.
[[noreturn]] void serveRuns(const std::vector<AutoplayRun>& runs, const std::string& parent, int tasks, int outcomes) {
    // A stop asked of the session ends the workers at once; the parent reports it.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // mkdtemp fills in the X's in place, so `pattern` afterwards holds the real directory. "saves"
    // and "saves/" both give "saves/worker-XXXXXX"; an empty parent means the current directory.
    std::string pattern = parent + (parent.empty() || parent.back() == '/' ? "" : "/") + "worker-XXXXXX";
    int code = 1;
    FILE* printed = std::tmpfile();
    if (mkdtemp(pattern.data()) && printed && ::dup2(fileno(printed), STDOUT_FILENO) >= 0) {
        engine::FileUtils::getInstance()->setWritablePath(pattern);
        // Kept across runs: if the first run prints 300 bytes, the second one's text is read from
        // 300 on.
        off_t offset = 0;
        uint32_t index = 0;
        code = 0;
        // A closed pipe, the end mark and an index out of range all leave the loop with exit code
        // 0.
        while (readAll(tasks, &index, sizeof index) && index != kNoMoreRuns && index < runs.size()) {
            const AutoplayRun& run = runs[index];
            OutcomeHeader header{};
            header.index = index;
            AutoplayOptions options = autoplayOptionsFor(run.model, run.seed);
            options.sample = run.samples;
            std::vector<AutoplaySample> samples;
            header.result = runAutoplayLevel(run.level, run.seed, options, [] {
                engine::AudioEngine::update();
                return true;
            }, &samples);
            endAutoplayRun();
            std::fputs(formatAutoplaySamples(run.level, run.seed, samples).c_str(), stdout);
            LevelManager* levels = LevelManager::getInstance();
            header.finalScore = levels->getCurrentData().score;
            header.finalCoins = levels->getSaveData().currcoin;
            // pread sees just what has reached the file; text left in the buffer would be sent
            // with the next run.
            std::fflush(stdout);
            std::string text = readSince(STDOUT_FILENO, offset);
            header.printedLength = static_cast<uint32_t>(text.size());
            if (!writeAll(outcomes, &header, sizeof header) || !writeAll(outcomes, text.data(), text.size())) {
                code = 1;
                break;
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    }
    // Leaves without running the exit handlers and static destructors inherited from the parent.
    _exit(code);
}

// The parent's record of a child. A descriptor of -1 is closed, and `busy` means one run is out
// and its result not yet read.
struct Worker {
    pid_t pid = -1;
    int tasks = -1;     // runs to play, parent → worker
    int outcomes = -1;  // results, worker → parent
    bool busy = false;
};

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

void endAutoplayRun() {
    if (DesktopPlatform* platform = getDesktopPlatform()) platform->closeInterstitial();
}

// With a `totalstep` of 30, `timetype` 1 gives 3000 frames and any other 1800.
double expectedAutoplayFrames(int level) {
    strMapData map = LevelManager::getInstance()->getLevelData(level - 1);
    // A level limited by time lasts about its seconds; one limited by moves about its moves.
    return map.timetype == 1 ? map.totalstep * kFramesPerMove : map.totalstep * 60.0;
}

bool runAutoplayJobs(const std::vector<AutoplayRun>& runs, int jobs, const std::string& workParent,
                     const std::function<void(size_t, const AutoplayRunOutcome&)>& onOutcome, std::string& error) {
    // Three runs and eight jobs give three workers; zero or negative jobs give one. Without runs
    // there are no workers and the result is true.
    const size_t workerCount = std::min(runs.size(), static_cast<size_t>(std::max(1, jobs)));
    // The longest runs first, so no worker is left with a long one at the end.
    std::vector<uint32_t> order(runs.size());
    // Sorts indices, not runs: expected frames of 100, 300 and 200 give the order 1, 2, 0. Equal
    // lengths stay in run order.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return runs[a].expectedFrames > runs[b].expectedFrames; });

    // Text still buffered at the fork would be copied into each child and turn up in its first
    // run's output.
    std::fflush(stdout);
    std::vector<Worker> workers(workerCount);
    bool ok = true;
    for (size_t w = 0; w < workerCount && ok; ++w) {
        int tasks[2], outcomes[2];
        if (::pipe(tasks) != 0) {
            error = std::string("no pipe for a worker: ") + std::strerror(errno);
            ok = false;
            break;
        }
        if (::pipe(outcomes) != 0) {
            ::close(tasks[0]);
            ::close(tasks[1]);
            error = std::string("no pipe for a worker: ") + std::strerror(errno);
            ok = false;
            break;
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            // A copy of an earlier worker's task pipe left open here would keep that worker from
            // seeing its end when the parent closes it.
            for (size_t other = 0; other < w; ++other) {
                closeFd(workers[other].tasks);
                closeFd(workers[other].outcomes);
            }
            ::close(tasks[1]);
            ::close(outcomes[0]);
            serveRuns(runs, workParent, tasks[0], outcomes[1]);
        }
        ::close(tasks[0]);
        ::close(outcomes[1]);
        // Stored before the fork's failure is tested, so the cleanup below closes these ends too;
        // a pid of -1 is not waited for.
        workers[w] = {pid, tasks[1], outcomes[0], false};
        if (pid < 0) {
            error = std::string("could not start a worker: ") + std::strerror(errno);
            ok = false;
        }
    }

    size_t handedOut = 0, reported = 0;
    std::map<size_t, AutoplayRunOutcome> waiting;  // arrived ahead of an earlier run
    // Gives the worker the next index in `order`, or the end mark once none is left; it then stays
    // idle and is no longer polled.
    auto handOut = [&](Worker& worker) {
        uint32_t index = handedOut < order.size() ? order[handedOut] : kNoMoreRuns;
        if (!writeAll(worker.tasks, &index, sizeof index)) return false;
        if (index == kNoMoreRuns) {
            closeFd(worker.tasks);
            return true;
        }
        ++handedOut;
        worker.busy = true;
        return true;
    };
    for (Worker& worker : workers) {
        if (!ok) break;
        if (!handOut(worker)) {
            error = "a worker stopped before its first run";
            ok = false;
        }
    }
    while (ok && reported < runs.size()) {
        std::vector<pollfd> polls;
        std::vector<Worker*> polled;
        for (Worker& worker : workers) {
            if (!worker.busy) continue;
            polls.push_back({worker.outcomes, POLLIN, 0});
            polled.push_back(&worker);
        }
        if (polls.empty()) {
            error = "runs are left but no worker is playing";
            ok = false;
            break;
        }
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("waiting for the workers: ") + std::strerror(errno);
            ok = false;
            break;
        }
        for (size_t p = 0; p < polls.size() && ok; ++p) {
            // A dead worker shows up as a hang-up, so that is read as well and the failed read
            // reports it.
            if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& worker = *polled[p];
            OutcomeHeader header{};
            AutoplayRunOutcome outcome;
            if (!readAll(worker.outcomes, &header, sizeof header) || header.index >= runs.size()) {
                error = "a worker died during a run";
                ok = false;
                break;
            }
            outcome.printed.resize(header.printedLength);
            if (!readAll(worker.outcomes, outcome.printed.data(), outcome.printed.size())) {
                error = "a worker died during a run";
                ok = false;
                break;
            }
            outcome.result = header.result;
            outcome.finalScore = header.finalScore;
            outcome.finalCoins = header.finalCoins;
            waiting.emplace(header.index, std::move(outcome));
            worker.busy = false;
            // Comes before the reporting, so the worker plays on while `onOutcome` runs.
            if (!handOut(worker)) {
                error = "a worker stopped between runs";
                ok = false;
            }
            // If run 2 arrives first it waits; run 0 is reported on arrival, and run 1 then
            // releases both 1 and 2.
            for (auto it = waiting.find(reported); it != waiting.end(); it = waiting.find(reported)) {
                onOutcome(reported, it->second);
                waiting.erase(it);
                ++reported;
            }
        }
    }

    for (Worker& worker : workers) {
        closeFd(worker.tasks);  // a worker still waiting for a run reads the end and leaves
        closeFd(worker.outcomes);
    }
    for (Worker& worker : workers) {
        if (worker.pid <= 0) continue;
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {}
        // Checked only while `ok` holds, so an earlier error message is not replaced.
        if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            error = "a worker failed";
            ok = false;
        }
    }
    return ok;
}

} // namespace bq::desktop
