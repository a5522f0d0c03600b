#pragma once
// Files: the resource root with ordered search paths, and the writable directory.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Value.h"

namespace engine {

// Set the root, search paths and writable directory at start-up on the main thread; the
// look-ups and reads may then run on any thread (texture loads use them from a worker).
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
    // has it, else the root. Empty when the file exists nowhere. Resources found are
    // remembered (the asset pack does not change while the game runs) until the root or the
    // search paths change or purgeCachedLookups is called; absolute paths are checked each time.
    std::string fullPathForFilename(const std::string& filename) const;
    void purgeCachedLookups();
    bool isFileExist(const std::string& filename) const;

    // Whole-file reads of a resource name or a full path; nullopt when unreadable.
    std::optional<std::string> getStringFromFile(const std::string& filename) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;

    // The directory the game may write; created (with its parents) on first use. Ends with '/'.
    // A relative directory is taken from the current one. Until the host sets one (or after it
    // sets the empty string) it is $XDG_DATA_HOME (or ~/.local/share) + the executable's name.
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // Writes `data` to `fullPath` atomically: a temporary file beside it is written, flushed
    // to disk and renamed over the target, so a crash leaves either the old or the new file.
    // False on any failure (the old file, if any, is then untouched and no temporary remains),
    // with the reason in `error` when given. A target that exists but is not a regular file (a
    // directory, a FIFO, a device) is refused. The file gets mode 0644; the overload sets the
    // mode bits itself (0600 for secrets).
    static bool writeFileAtomically(const std::string& fullPath, const void* data, size_t size);
    // Off: atomic writes still go through the renamed temporary but wait for no disk flush
    // (for a data directory removed when the run ends, where surviving a power cut buys
    // nothing). On by default.
    static void setFlushToDisk(bool flush);
    static bool isFlushToDisk();
    static bool writeFileAtomically(const std::string& fullPath, const void* data, size_t size,
                                    unsigned permissions, std::string* error = nullptr);

    // A whole-file read of a full path that tells a missing file from one that is there but
    // cannot be read. Never waits: a FIFO, a device or a directory is refused as unreadable.
    // A file larger than `maxBytes` is read for its first maxBytes + 1 bytes (so the caller sees
    // it is too long without holding all of it).
    struct FileRead {
        enum class Status { OK, MISSING, UNREADABLE };
        Status status = Status::MISSING;
        std::vector<uint8_t> bytes;
        std::string error;  // why it is unreadable
    };
    static FileRead readFile(const std::string& fullPath, size_t maxBytes);

    // Tests only: every readFile or atomic write of a path ending in `suffix` fails with the
    // errno value `error` (0 clears), as a failing disk or a read-only directory would.
    enum class Fault { READ, WRITE };
    static void injectFaultForTests(Fault where, const std::string& suffix, int error);
    // Removes what atomic writes of `fullPath` left behind when the process was killed in the
    // middle of one (".name.tmp-XXXXXX" beside it). Returns how many were removed.
    static int removeAbandonedTemporaries(const std::string& fullPath);
    static bool writeStringToFileAtomically(const std::string& fullPath, const std::string& text) {
        return writeFileAtomically(fullPath, text.data(), text.size());
    }

    // Property lists (XML), looked up like any resource: the dictionary at the root, or empty.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    // The array at the root of the file, or empty.
    ValueVector getValueVectorFromFile(const std::string& filename) const;

private:
    FileUtils();
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    mutable std::mutex lookupMutex_;
    mutable std::unordered_map<std::string, std::string> foundResources_;  // name -> full path
};

} // namespace engine
