// Whole-process figures of the desktop host, each run as a new process: a level played headless
// with start-up included, start-up to the first frame (with and without a screenshot), peak memory
// of a level, and the bot over every level. Plus the bot's simulation speed inside this process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGame.h"
#include "bot/Autoplay.h"

extern char** environ;

namespace {

struct HostRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user + system, of the host alone
    long peakKilobytes = 0;
    std::string output;  // what it printed on stdout
};

std::string scratchDir() {
    static std::string dir = bq::bench::throwawayDirectory("host");
    return dir;
}

// Runs the desktop host as a new process; false when it could not start or failed.
bool runHost(const std::vector<std::string>& args, HostRun& run) {
    std::vector<char*> argv;
    // BQ_BENCH_HOST names another build of the host (an older one, to compare in the same run).
    const char* chosen = std::getenv("BQ_BENCH_HOST");
    std::string binary = chosen && *chosen ? chosen : BQ_HOST_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string outPath = scratchDir() + "/stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // The host's peak memory is its own high-water mark, read while it runs: the rusage maximum
    // would count this process's memory too (the child starts out in this address space).
    std::atomic<bool> ended{false};
    std::atomic<long> highWater{0};
    std::thread watcher([&] {
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        while (!ended) {
            std::ifstream file(status);
            for (std::string line; std::getline(file, line);) {
                if (line.rfind("VmHWM:", 0) == 0) highWater = std::max(highWater.load(), std::atol(line.c_str() + 6));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int status = 0;
    rusage usage{};
    pid_t waited = wait4(pid, &status, 0, &usage);
    ended = true;
    watcher.join();
    if (waited != pid) return false;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = highWater;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The frames the bot's summary line says it simulated; 0 without one.
double framesSimulated(const std::string& output) {
    size_t at = output.find("summary:");
    if (at == std::string::npos) return 0;
    size_t comma = output.rfind(',', output.find("frames simulated", at));
    return comma == std::string::npos ? 0 : std::strtod(output.c_str() + comma + 1, nullptr);
}

void runTimed(benchmark::State& state, const std::vector<std::string>& args) {
    HostRun run;
    double frames = 0, cpuSeconds = 0;
    for (auto _ : state) {
        if (!runHost(args, run)) {
            state.SkipWithError("the host failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        frames += framesSimulated(run.output);
        cpuSeconds += run.cpuSeconds;
    }
    // On a busy machine wall time waits for a core; the processor time a run took says what it
    // costs (for the bot on every core it is the sum over the workers, so wall time is the figure).
    state.counters["peak_MB"] = static_cast<double>(run.peakKilobytes) / 1024.0;
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
    if (frames > 0) {
        state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
        if (cpuSeconds > 0) state.counters["frames/cpu_s"] = frames / cpuSeconds;
    }
}

// A whole level played by the bot in one process, start-up included: simulated frames a second.
void BM_HeadlessLevelProcess(benchmark::State& state) {
    runTimed(state, {"--headless", "--autoplay", std::to_string(state.range(0))});
}
BENCHMARK(BM_HeadlessLevelProcess)->Arg(1)->Arg(20)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Process start to the first frame: without a picture, and with one written.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    runTimed(state, {"--headless", "--frames", "1", "--data-dir", scratchDir()});
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same without the account service the host otherwise starts for a person's run.
void BM_StartUpToFirstFrame_Offline(benchmark::State& state) {
    runTimed(state, {"--headless", "--offline", "--frames", "1", "--data-dir", scratchDir()});
}
BENCHMARK(BM_StartUpToFirstFrame_Offline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpToFirstFrame_Screenshot(benchmark::State& state) {
    runTimed(state, {"--headless", "--frames", "1", "--screenshot", scratchDir() + "/first.png", "--data-dir", scratchDir()});
}
BENCHMARK(BM_StartUpToFirstFrame_Screenshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The price of the picture: start-up to the first frame without the account service, with and
// without a screenshot, in pairs run one after the other (so both see the same load), medians
// of eleven pairs. `ratio` is the screenshot run's median wall time over the plain one's;
// `pair_ratio` the median of each pair's own ratio, steadier on a machine whose speed comes and
// goes between pairs.
void BM_FirstFrameScreenshotRatio(benchmark::State& state) {
    const std::vector<std::string> plain = {"--headless", "--offline", "--frames", "1", "--data-dir", scratchDir()};
    std::vector<std::string> shot = plain;
    shot.insert(shot.end(), {"--screenshot", scratchDir() + "/first.png"});
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::vector<double> plainSeconds, shotSeconds, shotCpu, pairRatios;
    long shotPeak = 0;
    for (auto _ : state) {
        plainSeconds.clear();
        shotSeconds.clear();
        shotCpu.clear();
        pairRatios.clear();
        for (int pair = 0; pair < 11; ++pair) {
            HostRun a, b;
            if (!runHost(plain, a) || !runHost(shot, b)) {
                state.SkipWithError("the host failed");
                return;
            }
            plainSeconds.push_back(a.seconds);
            shotSeconds.push_back(b.seconds);
            shotCpu.push_back(b.cpuSeconds);
            pairRatios.push_back(b.seconds / a.seconds);
            shotPeak = b.peakKilobytes;
        }
        state.SetIterationTime(median(shotSeconds));
    }
    state.counters["plain_ms"] = median(plainSeconds) * 1e3;
    state.counters["screenshot_ms"] = median(shotSeconds) * 1e3;
    state.counters["ratio"] = median(shotSeconds) / median(plainSeconds);
    state.counters["pair_ratio"] = median(pairRatios);
    state.counters["screenshot_cpu_ms"] = median(shotCpu) * 1e3;
    state.counters["screenshot_peak_MB"] = static_cast<double>(shotPeak) / 1024.0;
}
BENCHMARK(BM_FirstFrameScreenshotRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten seconds of a level with a picture of the last frame.
void BM_TenSecondsWithScreenshot(benchmark::State& state) {
    runTimed(state, {"--headless", "--level", "1", "--frames", "600", "--screenshot", scratchDir() + "/last.png",
                     "--data-dir", scratchDir()});
}
BENCHMARK(BM_TenSecondsWithScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident memory of a process that plays one level to its end (counter peak_MB).
void BM_PeakMemoryOfALevel(benchmark::State& state) {
    runTimed(state, {"--headless", "--autoplay", std::to_string(state.range(0))});
}
BENCHMARK(BM_PeakMemoryOfALevel)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// False, the benchmark skipped, without a display to open a window on.
bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

// Peak resident memory of level 1 shown in a window (300 frames, 768 × 1024), the median of three
// processes (counter peak_MB). Needs a display; a virtual one does:
//   xvfb-run -s "-screen 0 1280x1024x24" env LP_NUM_THREADS=2 build/release/bench/bq_bench
//       --benchmark_filter=WindowPeak   (one command line)
// Without one it says so and skips. On SDL's OpenGL renderer over Mesa's llvmpipe most of the
// figure is the driver's: its libraries' pages (libLLVM alone over 50 MB) and its own heap.
void BM_WindowPeakMemoryOfALevel(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    std::vector<double> peaks;
    double cpuSeconds = 0;
    for (auto _ : state) {
        HostRun run;
        if (!runHost({"--offline", "--level", "1", "--frames", "300", "--size", "768x1024", "--data-dir", scratchDir()},
                     run)) {
            state.SkipWithError("the host failed");
            return;
        }
        // A window shows its frames at 60 a second at most: 300 frames in well under that ran
        // headless, having found no display to open a window on.
        if (run.seconds < 4) {
            state.SkipWithError("the host opened no window on this display");
            return;
        }
        state.SetIterationTime(run.seconds);
        peaks.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
        cpuSeconds += run.cpuSeconds;
    }
    std::sort(peaks.begin(), peaks.end());
    state.counters["peak_MB"] = peaks[peaks.size() / 2];
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowPeakMemoryOfALevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A person's start in a window: the host as a whole process up to its first frame shown in a
// 768 × 1024 window (--frames 1, offline), the median of seven. Needs a display, as above.
void windowFirstFrame(benchmark::State& state, std::vector<std::string> args) {
    if (!haveDisplay(state)) return;
    args.insert(args.end(), {"--offline", "--frames", "1", "--size", "768x1024", "--data-dir", scratchDir()});
    std::vector<double> seconds;
    double cpuSeconds = 0;
    HostRun run;
    for (auto _ : state) {
        if (!runHost(args, run)) {
            state.SkipWithError("the host failed");
            return;
        }
        // A window's renderer alone maps tens of megabytes; a run far smaller found no display and
        // ran headless.
        if (run.peakKilobytes < 60 * 1024) {
            state.SkipWithError("the host opened no window on this display");
            return;
        }
        state.SetIterationTime(run.seconds);
        seconds.push_back(run.seconds);
        cpuSeconds += run.cpuSeconds;
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["peak_MB"] = static_cast<double>(run.peakKilobytes) / 1024.0;
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_WindowStartUpToFirstFrame(benchmark::State& state) { windowFirstFrame(state, {}); }
BENCHMARK(BM_WindowStartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The same straight into level 1, whose first frame shows the game's biggest sheets.
void BM_WindowStartUpToFirstFrameOfALevel(benchmark::State& state) { windowFirstFrame(state, {"--level", "1"}); }
BENCHMARK(BM_WindowStartUpToFirstFrameOfALevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The bot over all 100 levels: one process (--jobs 1), and every core (the host's default).
void BM_AutoplayAllLevels(benchmark::State& state) {
    std::vector<std::string> args = {"--headless", "--autoplay", "1-100"};
    if (state.range(0) > 0) args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    runTimed(state, args);
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_AutoplayAllLevels)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole level played by the bot inside this process, without drawing.
void BM_HeadlessLevel(benchmark::State& state) {
    bq::bench::startGameOnce();
    uint64_t frames = 0;
    for (auto _ : state) {
        AutoplayResult result = runAutoplayLevel(static_cast<int>(state.range(0)), 0);
        frames += result.frames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel)->Arg(1)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
