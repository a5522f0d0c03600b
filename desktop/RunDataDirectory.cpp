/*
 * Opens the one directory a run writes to and holds its lock: either a lasting directory named by
 * the caller or a throwaway one that close deletes. Both ways of opening first close what the
 * object held, so it has one directory at a time. throwaway_ decides whether close removes files,
 * and openOwn must never leave it set. Opening a throwaway also sweeps up those that earlier runs
 * left behind.
 */
#include "RunDataDirectory.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace bq::desktop {

namespace {

namespace fs = std::filesystem;

// Used both to name new directories and to recognise old ones: after a change, leftovers with the
// former prefix are no longer swept.
const char* const kThrowawayPrefix = "bramblequox-run-";

std::string describe(const std::error_code& ec) { return ec.message(); }

// error is written only when the lock was not obtained, and lockError is used only for FAILED.
RunDataDirectory::Result fromLock(engine::DirectoryLock::Result result, const std::string& directory,
                                  const std::string& lockError, std::string& error) {
    switch (result) {
    case engine::DirectoryLock::Result::LOCKED: return RunDataDirectory::Result::OPEN;
    case engine::DirectoryLock::Result::HELD_ELSEWHERE:
        error = "already running on the data directory " + directory;
        return RunDataDirectory::Result::ALREADY_RUNNING;
    case engine::DirectoryLock::Result::FAILED: break;
    }
    error = "the data directory " + directory + " cannot be used: " + lockError;
    return RunDataDirectory::Result::UNUSABLE;
}

} // namespace

RunDataDirectory::Result RunDataDirectory::openOwn(const std::string& directory, std::string& error) {
    close();
    std::error_code ec;
    // error_code overloads throughout: a symlink loop or an over-long name is a message, not an
    // exception.
    fs::create_directories(directory, ec);
    if (ec) {
        error = "the data directory " + directory + " cannot be created: " + describe(ec);
        return Result::UNUSABLE;
    }
    fs::file_status status = fs::status(directory, ec);
    if (ec || !fs::is_directory(status)) {
        error = "the data directory " + directory + " is not a directory" + (ec ? ": " + describe(ec) : "");
        return Result::UNUSABLE;
    }
    // Creating a file in a directory needs both write and search permission.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        error = "the data directory " + directory + " cannot be written: " + std::error_code(errno, std::generic_category()).message();
        return Result::UNUSABLE;
    }
    std::string lockError;
    Result result = fromLock(lock_.acquire(directory, &lockError), directory, lockError, error);
    if (result == Result::OPEN) path_ = directory;
    return result;
}

std::string RunDataDirectory::temporaryParent() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as its meaning would change with the working directory.
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

RunDataDirectory::Result RunDataDirectory::openThrowaway(std::string& error, const std::string& parent) {
    close();
    std::string base = parent.empty() ? temporaryParent() : parent;
    removeStaleThrowaways(base);
    std::string pattern = base + "/" + kThrowawayPrefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so from here on pattern is the real directory name.
    if (!::mkdtemp(pattern.data())) {
        error = "no room for a throwaway data directory under " + base + ": " +
                std::error_code(errno, std::generic_category()).message();
        return Result::UNUSABLE;
    }
    std::string lockError;
    Result result = fromLock(lock_.acquire(pattern, &lockError), pattern, lockError, error);
    // Set before the result is looked at, so that close also deletes the new directory when its
    // lock could not be taken.
    path_ = pattern;
    throwaway_ = true;
    if (result != Result::OPEN) close();
    return result;
}

void RunDataDirectory::close() {
    lock_.release();
    if (throwaway_ && !path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    path_.clear();
    throwaway_ = false;
}

int RunDataDirectory::removeStaleThrowaways(const std::string& parent) {
    std::error_code ec;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Links are skipped even when they carry the prefix; only real directories are candidates.
        if (name.rfind(kThrowawayPrefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        std::string directory = it->path().string();
        if (engine::DirectoryLock::isHeldAnywhere(directory)) continue;
        // A starting run makes its directory, then its lock: leave young ones alone.
        auto age = now - fs::last_write_time(it->path(), ec);
        if (ec || age < std::chrono::seconds(5)) continue;
        // Without a lock file the owner may still be starting, so the wait is longer: at two
        // minutes old such a directory stays, while one with an unheld lock file goes.
        if (!fs::exists(it->path() / engine::DirectoryLock::kFileName, ec) && age < std::chrono::minutes(10)) continue;
        std::error_code removeError;
        if (fs::remove_all(it->path(), removeError) > 0 && !removeError) ++removed;
    }
    return removed;
}

} // namespace bq::desktop
