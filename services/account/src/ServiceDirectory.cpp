#include "account/ServiceDirectory.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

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

bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Writes beside the target and renames, so a reader never sees half a file.
bool writeFile(const fs::path& path, const std::string& text, bool secret, std::string& error) {
    fs::path temporary = path;
    temporary += ".new";
    mode_t previous = ::umask(secret ? 077 : 022);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            ::umask(previous);
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    ::umask(previous);
    std::error_code code;
    fs::rename(temporary, path, code);
    if (code) {
        error = "cannot write " + path.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool certificatesAreFresh(const fs::path& dir) {
    std::string ca, server, key;
    if (!readFile(dir / kCaFileName, ca) || !readFile(dir / kCertificateFileName, server) ||
        !readFile(dir / kKeyFileName, key) || key.empty()) {
        return false;
    }
    try {
        std::int64_t limit = secondsNow() + 30 * kDay;
        return certificateNotAfter(ca) > limit && certificateNotAfter(server) > limit;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string databaseLocation(const std::string& dir, const std::string& database) {
    return database.empty() ? (fs::path(dir) / kDatabaseFileName).string() : database;
}

bool initServiceDirectory(const std::string& dir, const std::string& database, std::string& error) {
    const fs::path root(dir);
    std::error_code code;
    fs::create_directories(root, code);
    if (code) {
        error = "cannot make " + dir + ": " + code.message();
        return false;
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, code);

    if (!certificatesAreFresh(root)) {
        try {
            std::int64_t now = secondsNow();
            // The authority's key is never written: nothing can sign another certificate later,
            // and a renewal makes a new authority.
            PemPair authority = makeCertificateAuthority("Bramblequox account service authority", now - kDay,
                                                         now + 10 * 365 * kDay);
            PemPair server = issueServerCertificate(authority, {"localhost", "127.0.0.1", "::1"}, now - kDay,
                                                    now + 2 * 365 * kDay);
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

    try {
        std::unique_ptr<Database> db = openDatabase(databaseLocation(dir, database), 1);
        AccountStore store(*db);
        store.createSchema();
        store.addGame(kBramblequoxGameId, "Bramblequox");
    } catch (const std::exception& fault) {
        error = fault.what();
        return false;
    }
    return true;
}

} // namespace bq::account
