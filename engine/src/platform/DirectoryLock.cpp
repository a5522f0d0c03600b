/*
 * Claims a directory for one holder at a time through a flock on a file inside it. acquire() takes
 * the lock without waiting and notes the directory in a set shared by the whole process; release()
 * undoes both. The queries look in that set first, and isHeldAnywhere() then probes the lock file
 * itself.
 */
#include "engine/DirectoryLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

namespace {

// Gives "/saves" and "/saves//" one entry in the set; a lone "/" is kept.
std::string normalized(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

std::mutex heldMutex;
// Built on first use. Hold heldMutex for every access.
std::set<std::string>& heldDirectories() {
    static std::set<std::string> held;
    return held;
}

} // namespace

DirectoryLock::~DirectoryLock() { release(); }

DirectoryLock::Result DirectoryLock::acquire(const std::string& directory, std::string* error) {
    release();
    std::string path = normalized(directory) + "/" + kFileName;
    // flock locks belong to the open file description, so a second open of this process
    // conflicts too: one lock per directory per process as well.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return Result::FAILED;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close() may change errno.
        int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) return Result::HELD_ELSEWHERE;
        if (error) *error = std::strerror(reason);
        return Result::FAILED;
    }
    fd_ = fd;
    directory_ = normalized(directory);
    std::lock_guard<std::mutex> guard(heldMutex);
    heldDirectories().insert(directory_);
    return Result::LOCKED;
}

// Does nothing when no lock is held, so acquire() and the destructor can call it freely. Closing
// the descriptor drops the flock; the file itself stays on disk.
void DirectoryLock::release() {
    if (fd_ < 0) return;
    {
        std::lock_guard<std::mutex> guard(heldMutex);
        heldDirectories().erase(directory_);
    }
    ::close(fd_);
    fd_ = -1;
    directory_.clear();
}

bool DirectoryLock::isHeldHere(const std::string& directory) {
    std::lock_guard<std::mutex> guard(heldMutex);
    return heldDirectories().count(normalized(directory)) > 0;
}

bool DirectoryLock::isHeldAnywhere(const std::string& directory) {
    if (isHeldHere(directory)) return true;
    std::string path = normalized(directory) + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // A shared lock conflicts with the exclusive one acquire() takes, and ends with the close.
    bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace engine
