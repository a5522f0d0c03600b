#pragma once
// The writable directory of one host run: the person's own (checked, created, locked for the
// life of the process, so a second instance on it is refused) or, for bots, recordings played
// back and benchmarks, a throwaway one under the system's temporary directory, removed when the
// run ends and, should the process die, at the next start.

#include <string>

#include "engine/DirectoryLock.h"

namespace bq::desktop {

class RunDataDirectory {
public:
    RunDataDirectory() = default;
    ~RunDataDirectory() { close(); }
    RunDataDirectory(const RunDataDirectory&) = delete;
    RunDataDirectory& operator=(const RunDataDirectory&) = delete;

    enum class Result { OPEN, ALREADY_RUNNING, UNUSABLE };
    // Creates `directory` with its parents when missing and takes its lock. UNUSABLE when it
    // cannot be made, is not a directory or cannot be written; `error` says why.
    Result openOwn(const std::string& directory, std::string& error);
    // Makes and locks a fresh "bramblequox-run-XXXXXX" under `parent` (default: $TMPDIR or /tmp),
    // first removing the ones no live process holds.
    Result openThrowaway(std::string& error, const std::string& parent = {});
    // Releases the lock; a throwaway directory is removed with everything in it.
    void close();

    const std::string& path() const { return path_; }
    bool isThrowaway() const { return throwaway_; }

    // Removes the throwaway directories under `parent` that were left by a process that died:
    // those whose lock no process holds, older than five seconds (ten minutes without a lock
    // file).
    static int removeStaleThrowaways(const std::string& parent);
    static std::string temporaryParent();

private:
    engine::DirectoryLock lock_;
    std::string path_;
    bool throwaway_ = false;
};

} // namespace bq::desktop
