#pragma once
// One process per writable directory: an exclusive lock on a file inside it, held for as long
// as the object lives (the kernel drops it when the process dies, however it dies).

#include <string>

namespace engine {

class DirectoryLock {
public:
    enum class Result { LOCKED, HELD_ELSEWHERE, FAILED };

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the lock of `directory` (which must exist) without waiting. HELD_ELSEWHERE when
    // another process (or another DirectoryLock of this one) holds it; FAILED with the reason in
    // `error` when the lock file cannot be made.
    Result acquire(const std::string& directory, std::string* error = nullptr);
    void release();
    bool isLocked() const { return fd_ >= 0; }

    // Whether this process holds the lock of `directory` (compared as written, trailing '/' aside).
    static bool isHeldHere(const std::string& directory);
    // Whether any process holds it; false for a directory without a lock file.
    static bool isHeldAnywhere(const std::string& directory);

    static constexpr const char* kFileName = ".lock";

private:
    int fd_ = -1;
    std::string directory_;
};

} // namespace engine
