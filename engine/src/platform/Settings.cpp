/*
 * Keeps key-value settings in memory and mirrors them to a property list in the writable path. The
 * getters and setters first go through loadIfNeeded, which reads the file on first use and again
 * when the path has changed. A setter then changes the map and writes all of it out at once, so no
 * separate save is needed.
 */
#include "engine/Settings.h"
#include "engine/Log.h"

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/PropertyList.h"

namespace engine {

Settings* Settings::getInstance() {
    static Settings* instance = new Settings();
    return instance;
}

std::string Settings::getFilePath() const { return FileUtils::getInstance()->getWritablePath() + "settings.plist"; }

void Settings::loadIfNeeded() {
    std::string path = getFilePath();
    // The path is compared on each call, so a changed writable path drops the old values and loads
    // those of the new place.
    if (loaded_ && path == loadedPath_) return;
    values_.clear();
    // Set before reading, so that a missing or damaged file is not read again on every access.
    loaded_ = true;
    loadedPath_ = path;
    auto text = FileUtils::getInstance()->getStringFromFile(path);
    if (!text) return; // never written yet
    auto root = plist::parse(*text);
    if (root && root->getType() == Value::Type::MAP) {
        values_ = std::move(root->asValueMap());
    } else {
        // A torn or foreign file: start over; the next change replaces it. Said once per file.
        static std::string reported;
        if (reported != path) log(LogLevel::Warning, "settings", "%s is damaged; settings start empty", path.c_str());
        reported = path;
    }
}

// Forgets the values in memory and takes what the file holds now.
void Settings::reload() {
    loaded_ = false;
    loadIfNeeded();
}

// Writes to loadedPath_, so loadIfNeeded must have run before; otherwise the path could be empty
// or out of date.
bool Settings::write() {
    std::string text = plist::write(Value(values_));
    if (FileUtils::writeStringToFileAtomically(loadedPath_, text)) return true;
    log(LogLevel::Error, "settings", "cannot write %s", loadedPath_.c_str());
    return false;
}

bool Settings::flush() {
    loadIfNeeded();
    return write();
}

void Settings::set(const std::string& key, Value value) {
    // Loading first matters: write replaces the whole file, and keys not yet loaded would be lost.
    loadIfNeeded();
    values_[key] = std::move(value);
    write();
}

void Settings::deleteValueForKey(const std::string& key) {
    loadIfNeeded();
    // Erasing an absent key leaves the file untouched.
    if (values_.erase(key) > 0) write();
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) {
    loadIfNeeded();
    const Value& value = valueForKey(values_, key);
    // A key holding null reads like a missing one and gives the default.
    return value.isNull() ? defaultValue : value.asBool();
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) {
    loadIfNeeded();
    const Value& value = valueForKey(values_, key);
    return value.isNull() ? defaultValue : value.asInt();
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) {
    loadIfNeeded();
    const Value& value = valueForKey(values_, key);
    return value.isNull() ? defaultValue : value.asFloat();
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) {
    loadIfNeeded();
    const Value& value = valueForKey(values_, key);
    return value.isNull() ? defaultValue : value.asString();
}

void Settings::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void Settings::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void Settings::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void Settings::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

} // namespace engine
