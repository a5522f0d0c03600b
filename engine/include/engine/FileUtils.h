#pragma once
// Files: the resource root with ordered search paths, and the writable directory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The directory resources are looked up in (search paths are relative to it).
    void setResourceRoot(const std::string& directory);
    const std::string& getResourceRoot() const { return resourceRoot_; }
    // Sub-directories of the resource root tried in order before the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path);

    // Full path of a resource: absolute paths as they are, else the first search path that
    // has it, else the root. Empty when the file exists nowhere.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Whole-file reads of a resource name or a full path; nullopt when unreadable.
    std::optional<std::string> getStringFromFile(const std::string& filename) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;

    // The directory the game may write; created on first use. Ends with '/'.
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // Writes `data` to `fullPath` atomically: a temporary file beside it is written, flushed
    // to disk and renamed over the target, so a crash leaves either the old or the new file.
    static bool writeFileAtomically(const std::string& fullPath, const void* data, size_t size);
    static bool writeStringToFileAtomically(const std::string& fullPath, const std::string& text) {
        return writeFileAtomically(fullPath, text.data(), text.size());
    }

    // Property lists (XML): the dictionary at the root of the file, or empty.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

private:
    FileUtils();
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

} // namespace engine
