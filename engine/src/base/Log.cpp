/*
 * Filters, formats and delivers the engine's log lines. log and warnOnce test the level first,
 * build the text on the calling thread, and pass it to emit, which gives it to the installed sink
 * or, with none set, to logcat or stderr. The minimum level, the sink and the keys already warned
 * about live in one process-wide state behind one mutex, which is not held while a line is
 * formatted or written.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>
#include <utility>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;  // texture loads and HTTP report from worker threads
    LogLevel minimum = LogLevel::Info;
    LogSink sink;
    std::unordered_set<std::string> warned;
};

LogState& state() {
    static LogState* instance = new LogState();  // usable by every static destructor
    return *instance;
}

void writeDefault(LogLevel level, const std::string& line) {
#ifdef __ANDROID__
    int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                   : level == LogLevel::Warning ? ANDROID_LOG_WARN
                   : level == LogLevel::Info    ? ANDROID_LOG_INFO
                                                : ANDROID_LOG_DEBUG;
    __android_log_write(priority, "bramblequox", line.c_str());
#else
    (void)level;
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

// Two passes: the first only measures, on a copy, because vsnprintf uses up the argument list it
// is given. A result of "42" measures 2, so the line grows by 3 to fit the terminator and is then
// cut back by 1. An empty or failed result leaves just the prefix.
std::string format(const char* area, const char* pattern, va_list arguments) {
    std::string line = std::string("[engine] ") + area + ": ";
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    if (length > 0) {
        size_t start = line.size();
        line.resize(start + size_t(length) + 1);
        std::vsnprintf(line.data() + start, size_t(length) + 1, pattern, arguments);
        line.resize(start + size_t(length));
    }
    return line;
}

void emit(LogLevel level, const std::string& line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Copied under the lock but called after it is released, so a sink may itself log or
        // change the sink without deadlocking. A sink just replaced can therefore still receive a
        // line from another thread.
        sink = state().sink;
    }
    if (sink) sink(level, line);
    else writeDefault(level, line);
}

bool enabled(LogLevel level) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return level >= state().minimum;
}

} // namespace

void log(LogLevel level, const char* area, const char* pattern, ...) {
    if (!enabled(level)) return;
    va_list arguments;
    va_start(arguments, pattern);
    std::string line = format(area, pattern, arguments);
    va_end(arguments);
    emit(level, line);
}

void warnOnce(const std::string& key, const char* area, const char* pattern, ...) {
    if (!enabled(LogLevel::Warning)) return;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The same key counts separately in each area. As the level is tested earlier, a warning
        // that was filtered out does not use up its key.
        if (!state().warned.insert(std::string(area) + '\n' + key).second) return;
    }
    va_list arguments;
    va_start(arguments, pattern);
    std::string line = format(area, pattern, arguments);
    va_end(arguments);
    emit(LogLevel::Warning, line);
}

void setLogLevel(LogLevel minimum) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().minimum = minimum;
}

// Returns the previous sink so that a caller can put it back; an empty one restores the default
// output.
LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return std::exchange(state().sink, std::move(sink));
}

} // namespace engine
