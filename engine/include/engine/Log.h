#pragma once
// The engine's one logging entry point. Every line reads "[engine] <area>: <message>" and goes to
// the sink: standard error on the desktop, the platform log on Android, a test's capture when set.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Writes one line when `level` is at or above the minimum (Info by default). `area` names the
// part of the engine speaking ("audio", "particles", ...). printf-style formatting.
void log(LogLevel level, const char* area, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Like log(Warning, ...) but only the first time for each `key` (a missing file's path, a frame
// name), so a missing asset is reported once instead of every frame it is asked for.
void warnOnce(const std::string& key, const char* area, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void setLogLevel(LogLevel minimum);
// Replaces the sink; an empty function restores the default. Returns the previous sink.
LogSink setLogSink(LogSink sink);

} // namespace engine
