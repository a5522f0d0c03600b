/*
 * Prepares a service directory: certificates and key for HTTPS, then the database with its schema
 * and first game. Certificates that are still good are kept, so a repeated run replaces them only
 * when one is missing, unreadable or near its end. The helpers report failure through a bool and
 * an error text, and exceptions from the certificate and database code are turned into the same
 * form.
 */
#include "account/ServiceDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <openssl/crypto.h>

#include "AccountStore.h"
#include "account/Certificates.h"

namespace bq::account {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 24 * 3600;

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty file counts as read and gives an empty text; only one that cannot be opened is false.
bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Writes beside the target and renames, so a reader never sees half a file. The file is made
// with its permissions (the owner's alone for a key) rather than through the umask, which is the
// whole process's and may be changed by another thread of the game meanwhile; a leftover of an
// interrupted write is removed first, since an existing file keeps the permissions it has.
bool writeFile(const fs::path& path, const std::string& text, bool secret, std::string& error) {
    // Kept in the target's directory, because rename replaces a file atomically only within one
    // file system.
    fs::path temporary = path;
    temporary += ".new";
    const mode_t mode = secret ? 0600 : 0644;
    ::unlink(temporary.c_str());
    // O_EXCL makes the open fail if something has appeared under this name since the unlink.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    // The umask can take bits away from the mode given to open: with 077, 0644 would come out as
    // 0600. fchmod sets the exact mode.
    bool written = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; written && done < text.size();) {
        // write may take only part: after 4096 of 10000 bytes the next round starts at offset
        // 4096. An interrupted call is simply repeated.
        ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) written = false;
        else done += static_cast<size_t>(count);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // empty file. fsync and close stand left of the && so that they run after a failure too, and
    // the descriptor is not leaked.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written) {
        error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    std::error_code code;
    fs::rename(temporary, path, code);
    if (code) {
        error = "cannot write " + path.string() + ": " + code.message();
        return false;
    }
    return true;
}

// True only when all three files can be read, the key is not empty and both certificates outlast
// the limit.
bool certificatesAreFresh(const fs::path& dir) {
    std::string ca, server, key;
    if (!readFile(dir / kCaFileName, ca) || !readFile(dir / kCertificateFileName, server) ||
        !readFile(dir / kKeyFileName, key) || key.empty()) {
        return false;
    }
    try {
        // Renewal starts ahead of expiry: a certificate with 20 days left is already stale, one
        // with 40 is kept.
        std::int64_t limit = secondsNow() + 30 * kDay;
        return certificateNotAfter(ca) > limit && certificateNotAfter(server) > limit;
    } catch (const std::exception&) {
        // A certificate that cannot be parsed leads to a new set and not to an error.
        return false;
    }
}

} // namespace

// An explicit database wins; otherwise it is the SQLite file in the directory.
std::string databaseLocation(const std::string& dir, const std::string& database) {
    return database.empty() ? (fs::path(dir) / kDatabaseFileName).string() : database;
}

bool initServiceCertificates(const std::string& dir, std::string& error) {
    const fs::path root(dir);
    std::error_code code;
    fs::create_directories(root, code);
    if (code) {
        error = "cannot make " + dir + ": " + code.message();
        return false;
    }
    // Applied to an existing directory as well, so access by group and others is taken away there
    // too.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, code);

    if (!certificatesAreFresh(root)) {
        try {
            // Read once, so both validity periods count from the same instant. They begin a day
            // earlier, for clients whose clocks run behind.
            std::int64_t now = secondsNow();
            // The authority's key is never written: nothing can sign another certificate later,
            // and a renewal makes a new authority.
            PemPair authority = makeCertificateAuthority("Bramblequox account service authority", now - kDay,
                                                         now + 10 * 365 * kDay);
            // The names are those a client may use in the URL, and must cover the host it connects
            // to. At 2 years against the authority's 10, this certificate sets the pace: it stays
            // fresh for about 700 of its 730 days.
            PemPair server = issueServerCertificate(authority, {"localhost", "127.0.0.1", "::1"}, now - kDay,
                                                    now + 2 * 365 * kDay);
            // Wipes the authority's key from memory once the server certificate is signed.
            OPENSSL_cleanse(authority.privateKey.data(), authority.privateKey.size());
            if (!writeFile(root / kKeyFileName, server.privateKey, true, error) ||
                !writeFile(root / kCertificateFileName, server.certificate, false, error) ||
                !writeFile(root / kCaFileName, authority.certificate, false, error)) {
                return false;
            }
        } catch (const std::exception& fault) {
            error = fault.what();
            return false;
        }
    }
    return true;
}

bool initServiceDatabase(const std::string& dir, const std::string& database, std::string& error) {
    try {
        std::unique_ptr<Database> db = openDatabase(databaseLocation(dir, database), 1);
        // The store works on db and is declared after it, so it is destroyed first.
        AccountStore store(*db);
        store.createSchema();
        store.addGame(kBramblequoxGameId, "Bramblequox");
    } catch (const std::exception& fault) {
        error = fault.what();
        return false;
    }
    return true;
}

bool initServiceDirectory(const std::string& dir, const std::string& database, std::string& error) {
    // The order matters: the certificate step makes the directory in which the SQLite file is then
    // created. When it fails, the database is not touched.
    return initServiceCertificates(dir, error) && initServiceDatabase(dir, database, error);
}

} // namespace bq::account
