#pragma once
// The persistent key-value store in the writable directory ("settings.plist").
// Every change is written at once, atomically; a damaged or missing file reads as empty.

#include <string>

#include "engine/Value.h"

namespace engine {

// Main thread only.
class Settings {
public:
    static Settings* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    // Writes the store now (changes are already written; this is for callers that want to be sure).
    bool flush();

    // Forgets what is in memory and reads the file again (a new process over the same file).
    void reload();
    std::string getFilePath() const;

private:
    Settings() = default;
    void loadIfNeeded();
    void set(const std::string& key, Value value);
    bool write();
    ValueMap values_;
    bool loaded_ = false;
    // The file values_ came from: a new writable directory means a new store.
    std::string loadedPath_;
};

} // namespace engine
