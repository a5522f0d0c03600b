/*
 * Finds, reads and writes files for the engine. Resource names are resolved through the search
 * paths and then the resource root, and hits are remembered under a mutex until the root or the
 * search paths change; the getters for strings, data and value trees all go through that lookup.
 * readFile() and writeFileAtomically() take their path as given and can say why they failed. A
 * write goes to a temporary file that is renamed over the target, so a reader meets either the old
 * content or the complete new one.
 */
#include "engine/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An empty directory stays empty: adding the slash would turn it into the file system root.
std::string withTrailingSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// stat() follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// mkdir -p: true when the directory exists afterwards.
bool makeDirectories(const std::string& directory) {
    if (directory.empty()) return false;
    std::string partial;
    size_t start = 0;
    // Creates one prefix per slash: "/a/b" gives "", "/a" and "/a/b", and the empty one is
    // skipped.
    while (start <= directory.size()) {
        size_t slash = directory.find('/', start);
        if (slash == std::string::npos) slash = directory.size();
        partial = directory.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    // EEXIST above is also what mkdir() gives for a plain file of that name, so the result is
    // checked to be a directory.
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes XDG_DATA_HOME if it is absolute, then HOME, then /tmp, and adds the program's file name.
// With only HOME=/home/u set, /opt/game/run gets "/home/u/.local/share/run/".
std::string defaultWritablePath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && isAbsolute(xdg)) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    std::string name = "engine";
    char exe[4096];
    ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        // readlink() writes no terminating zero, so the string is built from the returned length.
        std::string path(exe, static_cast<size_t>(length));
        name = path.substr(path.find_last_of('/') + 1);
    }
    return withTrailingSlash(base) + name + "/";
}

// One planned failure for paths ending in suffix; error 0 means none. Slot 0 of the array below
// serves reads and slot 1 writes, so a new fault replaces the earlier one of its kind.
struct InjectedFault {
    std::string suffix;
    int error = 0;
};
InjectedFault injectedFaults[2];

// Returns the errno value to pretend, or 0. The length test comes first because the compare below
// would otherwise start before the path's beginning. Suffix "a.dat" matches "/x/a.dat" and also
// "/x/aa.dat".
int injectedError(FileUtils::Fault where, const std::string& path) {
    const InjectedFault& fault = injectedFaults[where == FileUtils::Fault::READ ? 0 : 1];
    if (fault.error == 0 || path.size() < fault.suffix.size()) return 0;
    return path.compare(path.size() - fault.suffix.size(), fault.suffix.size(), fault.suffix) == 0 ? fault.error : 0;
}

std::string errorText(int error) { return std::strerror(error); }

// Serves both std::string and byte vectors. An empty path is what a failed lookup hands in, and it
// gives nullopt like an unreadable file.
template <class Bytes>
std::optional<Bytes> readWholeFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Non-blocking, so a FIFO put in a file's place is refused below instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes;
    // The reported size is only a first guess. A 100-byte file fills the buffer, which then grows
    // to 4196 so that one more read can return 0 and prove the end; the final resize trims it to
    // 100.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    for (;;) {
        // The file may grow or shrink while we read it; read until end of file either way.
        if (done == bytes.size()) bytes.resize(bytes.size() + 4096);
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// write() may accept only part of the data, so the rest is offered again. A write that accepts
// nothing is a failure and may leave errno unset.
bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

namespace {
// Relative to the directory the process runs in, made absolute now: a path found under a relative
// root is itself relative, and looked up again (a sprite sheet's picture beside its frames) it
// would be taken for a resource name and get the root a second time.
std::string absoluteDirectory(const std::string& directory) {
    // Run in /work, "data" becomes "/work/data" and "." becomes "/work/". An empty directory, or
    // any directory when getcwd() fails, comes back unchanged.
    if (directory.empty() || directory[0] == '/') return directory;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return directory;
    std::string base = cwd;
    if (base.back() != '/') base += '/';
    return directory == "." ? base : base + directory;
}
} // namespace

// Remembered paths were built from the old root, so they are dropped with it.
void FileUtils::setResourceRoot(const std::string& directory) {
    resourceRoot_ = withTrailingSlash(absoluteDirectory(directory));
    purgeCachedLookups();
}

void FileUtils::purgeCachedLookups() {
    std::lock_guard<std::mutex> lock(lookupMutex_);
    foundResources_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    purgeCachedLookups();
    // Goes through addSearchPath() to get the slash and to drop duplicates. The order matters: the
    // first path that has the file wins.
    for (const auto& path : paths) addSearchPath(path);
}

// A path already in the list keeps its place; adding it again does not move it to the end.
void FileUtils::addSearchPath(const std::string& path) {
    std::string normalized = withTrailingSlash(path);
    for (const auto& existing : searchPaths_) {
        if (existing == normalized) return;
    }
    searchPaths_.push_back(std::move(normalized));
    purgeCachedLookups();
}

// Returns an empty string when nothing is found. An absolute name is only checked, never searched
// for. With root "/game/" and search path "hd/", "a.png" is tried as "/game/hd/a.png" and then as
// "/game/a.png".
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : std::string();
    {
        std::lock_guard<std::mutex> lock(lookupMutex_);
        // A remembered hit is returned without looking at the disk again. Misses are not
        // remembered, so a file that appears later is found.
        if (auto it = foundResources_.find(filename); it != foundResources_.end()) return it->second;
    }
    std::string found;
    for (const auto& searchPath : searchPaths_) {
        std::string candidate = (isAbsolute(searchPath) ? searchPath : resourceRoot_ + searchPath) + filename;
        if (isRegularFile(candidate)) {
            found = std::move(candidate);
            break;
        }
    }
    if (found.empty()) {
        std::string candidate = resourceRoot_ + filename;
        if (!isRegularFile(candidate)) return {};
        found = std::move(candidate);
    }
    // The mutex is not held while the disk is searched, so two threads may resolve the same name;
    // emplace() keeps the entry that came first.
    std::lock_guard<std::mutex> lock(lookupMutex_);
    foundResources_.emplace(filename, found);
    return found;
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename) const {
    return readWholeFile<std::string>(fullPathForFilename(filename));
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& filename) const {
    return readWholeFile<std::vector<uint8_t>>(fullPathForFilename(filename));
}

void FileUtils::setWritablePath(const std::string& directory) {
    // An empty directory restores the default.
    if (directory.empty()) {
        writablePath_ = defaultWritablePath();
        return;
    }
    // Made absolute now, so a later look-up can never mistake it for a resource name.
    writablePath_ = withTrailingSlash(absoluteDirectory(directory));
}

// Creates the directory on each call, so one deleted meanwhile comes back. A failure is only
// logged and the path is still returned; the caller learns of it when the write fails.
std::string FileUtils::getWritablePath() const {
    if (!makeDirectories(writablePath_)) {
        log(LogLevel::Error, "files", "cannot create the writable directory %s", writablePath_.c_str());
    }
    return writablePath_;
}

namespace {
// Atomic because it is shared by all writes in the process. A write reads it once, so a change
// midway does not affect that write.
std::atomic<bool> flushToDisk{true};
} // namespace

void FileUtils::setFlushToDisk(bool flush) { flushToDisk = flush; }
bool FileUtils::isFlushToDisk() { return flushToDisk; }

bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* data, size_t size) {
    return writeFileAtomically(fullPath, data, size, 0644, nullptr);
}

// Tells a missing file from an unreadable one and reads at most maxBytes + 1 bytes. The extra byte
// shows the caller that the file is too large: with maxBytes 10, a 50-byte file comes back as OK
// with 11 bytes.
FileUtils::FileRead FileUtils::readFile(const std::string& fullPath, size_t maxBytes) {
    FileRead result;
    auto fail = [&result](int error) {
        result.status = FileRead::Status::UNREADABLE;
        result.error = errorText(error);
        result.bytes.clear();
        return result;
    };
    if (int error = injectedError(Fault::READ, fullPath)) return fail(error);
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return result;  // MISSING
        return fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Kept before close(), which may change errno.
        int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = FileRead::Status::UNREADABLE;
        result.error = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
        return result;
    }
    // At SIZE_MAX the added byte would wrap the limit to 0, so it is left out there.
    size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    result.bytes.resize(std::min<size_t>(limit, 64 * 1024));
    size_t done = 0;
    while (done < limit) {
        // Doubles up to the limit: 64 KiB, 128 KiB, 256 KiB. The loop condition guarantees there
        // is still room to grow.
        if (done == result.bytes.size()) result.bytes.resize(std::min(limit, result.bytes.size() * 2));
        ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    result.bytes.resize(done);
    result.status = FileRead::Status::OK;
    return result;
}

void FileUtils::injectFaultForTests(Fault where, const std::string& suffix, int error) {
    injectedFaults[where == Fault::READ ? 0 : 1] = {suffix, error};
}

// On failure the target keeps its old content and the temporary is removed; the reason goes to
// error if one was passed. Only the low 12 bits of permissions are used.
bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* data, size_t size,
                                    unsigned permissions, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (fullPath.empty() || fullPath.back() == '/' || (size > 0 && !data)) return fail("no file name");
    if (int injected = injectedError(Fault::WRITE, fullPath)) return fail(errorText(injected));
    struct stat existing {};
    // rename() would replace a FIFO or a device with a plain file, so anything but a regular file
    // is refused. A target that does not exist yet is fine.
    if (::stat(fullPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return fail(S_ISDIR(existing.st_mode) ? "it is a directory" : "it is not a regular file");
    }
    size_t slash = fullPath.find_last_of('/');
    // "a.txt" gives directory "."; "/a.txt" gives an empty string, which the next line turns into
    // "/".
    std::string directory = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash);
    if (directory.empty()) directory = "/";
    std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);

    // The temporary lives in the target's directory so the rename never crosses file systems.
    std::string temporary = withTrailingSlash(directory) + "." + name + ".tmp-XXXXXX";
    // mkostemp() replaces the six X with a unique ending and creates the file for the user alone,
    // which is why the wanted mode is set below. removeAbandonedTemporaries() relies on this name
    // pattern.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(errorText(errno));
    int firstError = 0;
    const bool flush = isFlushToDisk();
    // The order matters: the mode is right before any data is in the file, and the data is flushed
    // before the rename, so the final name does not point at content still missing from the disk.
    bool written = ::fchmod(fd, static_cast<mode_t>(permissions & 07777)) == 0 && writeAll(fd, data, size) &&
                   (!flush || ::fsync(fd) == 0);
    if (!written) firstError = errno;
    // close() can report a deferred write error, so it counts too.
    if (::close(fd) != 0 && written) {
        written = false;
        firstError = errno;
    }
    if (written && ::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        written = false;
        firstError = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        // A short write without an errno is a full disk.
        return fail(errorText(firstError != 0 ? firstError : ENOSPC));
    }

    // The rename is durable once the directory entry is on disk. The new file is in place either
    // way, so a directory that cannot be synced does not make the write a failure.
    int directoryFd = flush ? ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

// A missing file, broken XML and a root of another type all give an empty map. The parsed tree is
// local, so its map can be moved out.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    auto text = getStringFromFile(filename);
    if (!text) return {};
    auto root = plist::parse(*text);
    if (!root || root->getType() != Value::Type::MAP) return {};
    return std::move(root->asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    auto text = getStringFromFile(filename);
    if (!text) return {};
    auto root = plist::parse(*text);
    if (!root || root->getType() != Value::Type::VECTOR) return {};
    return std::move(root->asValueVector());
}

} // namespace engine

namespace engine {

// Deletes temporaries left by a writer that stopped before its rename, and returns how many went.
// Call it only while nothing is writing this target, since a temporary in use looks the same.
int FileUtils::removeAbandonedTemporaries(const std::string& fullPath) {
    namespace fs = std::filesystem;
    fs::path target(fullPath);
    std::string prefix = "." + target.filename().string() + ".tmp-";
    std::error_code ec;
    int removed = 0;
    fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Exactly six characters must follow the prefix. For "a.txt", ".a.txt.tmp-Ab12Cd" goes,
        // while ".a.txt.tmp-backup1" stays.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(ec)) {
            if (fs::remove(it->path(), ec)) ++removed;
        }
    }
    return removed;
}

} // namespace engine
