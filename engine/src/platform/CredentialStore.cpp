/*
 * Keeps named secrets in a property-list file, each value encrypted through libsodium with a
 * random key stored in a second file beside it. CredentialStore only forwards to a replaceable
 * backend, and FileCredentialBackend does the file work. Its get() loads the key, reads the
 * entries and opens the one asked for; its set() loads or creates the key, seals the value and
 * rewrites the whole data file. The backend's mutex is held for the full length of get(), set()
 * and remove(), so a read-change-write sequence in one backend object is not interleaved with
 * another.
 */
#include "engine/CredentialStore.h"
#include "engine/Log.h"

#include <cerrno>
#include <cstdio>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/Value.h"

// File layout of "credentials.dat" (a property list, so it can be looked at without tools):
//   version: 1
//   values:  key -> base64(nonce | secretbox(key '\0' value))
// The key name is sealed with the value, so an entry moved under another key does not open.

namespace engine {

namespace {

constexpr const char* kDataFile = "credentials.dat";
constexpr const char* kKeyFile = "credentials.key";
constexpr int kFormatVersion = 1;
constexpr unsigned kUserOnly = 0600;

void warn(const char* message) { log(LogLevel::Warning, "credential store", "%s", message); }

// sodium_init() gives 0 on the first start, 1 when the library is already running and -1 on
// failure, hence the test for >= 0. The static runs it once, so a failure lasts for the life of
// the process.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wipes the key on every way out of the scope that holds it. Copying is deleted so that no second
// copy escapes the wipe. The bytes are not initialised: they mean nothing until readKey() or
// createKey() has succeeded.
struct SecretKey {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    SecretKey() = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

// MISSING and DAMAGED are kept apart because set() answers them differently: the first creates a
// key without replacing one that appears meanwhile, the second overwrites.
enum class KeyState { LOADED, MISSING, DAMAGED };

// LOADED needs a regular file of exactly the key's size, read to its last byte. After any other
// result the key may be partly filled and must not be used.
KeyState readKey(const std::string& path, SecretKey& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // O_NOFOLLOW makes the open fail on a symbolic link, which counts as DAMAGED like every open
    // error except ENOENT.
    if (fd < 0) return errno == ENOENT ? KeyState::MISSING : KeyState::DAMAGED;
    struct stat info {};
    KeyState state = KeyState::DAMAGED;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(sizeof key.bytes)) {
        size_t done = 0;
        // read() may deliver fewer bytes than asked or be interrupted by a signal. A file that
        // ends early leaves done short, and the state stays DAMAGED.
        while (done < sizeof key.bytes) {
            ssize_t n = ::read(fd, key.bytes + done, sizeof key.bytes - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done == sizeof key.bytes) state = KeyState::LOADED;
        // Someone widened the mode: take it back to the user alone.
        if ((info.st_mode & 077) != 0) ::fchmod(fd, kUserOnly);
    }
    ::close(fd);
    return state;
}

// Makes a new name in the directory survive a crash. It is best effort: nothing is reported,
// because the file is usable either way.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Makes a new key file. A missing file is created only if still missing (link() refuses to
// replace), so two processes starting at once end up sharing one key; `replace` overwrites a
// damaged one.
bool createKey(const std::string& directory, const std::string& path, bool replace, SecretKey& key) {
    randombytes_buf(key.bytes, sizeof key.bytes);
    if (replace) return FileUtils::writeFileAtomically(path, key.bytes, sizeof key.bytes, kUserOnly);

    // The process id and a random number keep two starting processes from preparing their keys
    // under the same temporary name.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".new-%ld-%08x", static_cast<long>(::getpid()), randombytes_random());
    std::string fresh = path + suffix;
    if (!FileUtils::writeFileAtomically(fresh, key.bytes, sizeof key.bytes, kUserOnly)) return false;
    bool linked = ::link(fresh.c_str(), path.c_str()) == 0;
    // Saved at once, since unlink() and the directory sync may both change errno.
    int linkError = errno;
    ::unlink(fresh.c_str());
    syncDirectory(directory);
    if (linked) return true;
    // EEXIST means another process linked its key first. Reading that one over the key made here
    // lets both seal with the same bytes.
    return linkError == EEXIST && readKey(path, key) == KeyState::LOADED;
}

std::string toBase64(const std::vector<unsigned char>& bytes) {
    // The encoded length counts the terminating zero, which the resize below cuts off again.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

std::optional<std::vector<unsigned char>> fromBase64(const std::string& text) {
    // An upper bound: each four characters give three bytes, and the extra 3 covers an incomplete
    // group. Ten characters reserve 10 / 4 * 3 + 3 = 9 bytes.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    size_t length = 0;
    const char* end = nullptr;
    // When given an end pointer, libsodium stops at the first character it cannot decode and still
    // reports success. Comparing the end with the text's length refuses trailing junk.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

// The zero marks where the name ends: "ab" with value "c" and "a" with value "bc" would otherwise
// seal the same bytes. seal() and unseal() must both build the prefix here.
std::string sealedPrefix(const std::string& key) { return key + '\0'; }

// Returns base64 of nonce (24 bytes), authentication tag (16) and ciphertext. Key "token" with
// value "abc" makes 5 + 1 + 3 = 9 plain bytes, a box of 49 and a text of 68 characters.
std::string seal(const SecretKey& secretKey, const std::string& key, const std::string& value) {
    std::string plain = sealedPrefix(key) + value;
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    // Each seal needs a fresh nonce, even for an unchanged value, because reusing one under the
    // same key breaks the secrecy of secretbox.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, secretKey.bytes);
    // Clears the joined copy before its memory is given back; the caller's own value is not
    // touched.
    sodium_memzero(plain.data(), plain.size());
    return toBase64(box);
}

std::optional<std::string> unseal(const SecretKey& secretKey, const std::string& key, const std::string& sealed) {
    auto box = fromBase64(sealed);
    constexpr size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Without this check a short box would make the size subtraction below wrap round to a huge
    // number.
    if (!box || box->size() < overhead) return std::nullopt;
    std::string plain(box->size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   box->data() + crypto_secretbox_NONCEBYTES, box->size() - crypto_secretbox_NONCEBYTES,
                                   box->data(), secretKey.bytes) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    const std::string prefix = sealedPrefix(key);
    // The tag only proves that the box was sealed with this key; the prefix proves that it was
    // sealed for this name.
    if (plain.compare(0, prefix.size(), prefix) == 0) value = plain.substr(prefix.size());
    sodium_memzero(plain.data(), plain.size());
    return value;
}

// The sealed entries of the data file; empty when it is missing or damaged.
ValueMap readEntries(const std::string& path) {
    auto text = FileUtils::getInstance()->getStringFromFile(path);
    if (!text) return {};
    auto root = plist::parse(*text);
    if (!root || root->getType() != Value::Type::MAP) return {};
    const ValueMap& map = root->asValueMap();
    const Value& version = valueForKey(map, "version");
    const Value& values = valueForKey(map, "values");
    // The version must match exactly. Any other one reads as empty, so the next set() writes a
    // file holding only its own entry.
    if (version.getType() != Value::Type::INTEGER || version.asInt() != kFormatVersion ||
        values.getType() != Value::Type::MAP) {
        return {};
    }
    return values.asValueMap();
}

bool writeEntries(const std::string& path, ValueMap entries) {
    ValueMap root{{"version", Value(kFormatVersion)}, {"values", Value(std::move(entries))}};
    std::string text = plist::write(Value(std::move(root)));
    if (FileUtils::writeFileAtomically(path, text.data(), text.size(), kUserOnly)) return true;
    warn("cannot write credentials.dat");
    return false;
}

} // namespace

// --- the desktop backend -------------------------------------------------------------------

FileCredentialBackend::FileCredentialBackend(std::string directory) : directory_(std::move(directory)) {
    // An empty directory stays empty because directory() reads it as "use the writable path".
    // Others need the slash, as file names are appended directly.
    if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
}

// Asked anew on each call, so a later change of the writable path takes effect. getWritablePath()
// also tries to create its directory; one given to the constructor is used as it is.
std::string FileCredentialBackend::directory() const {
    return directory_.empty() ? FileUtils::getInstance()->getWritablePath() : directory_;
}

std::string FileCredentialBackend::getDataPath() const { return directory() + kDataFile; }
std::string FileCredentialBackend::getKeyPath() const { return directory() + kKeyFile; }

// A missing key, an absent entry and a failed decryption all come back as nullopt. Reading never
// creates a key file.
std::optional<std::string> FileCredentialBackend::get(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sodiumReady()) return std::nullopt;
    SecretKey secretKey;
    if (readKey(getKeyPath(), secretKey) != KeyState::LOADED) return std::nullopt;
    ValueMap entries = readEntries(getDataPath());
    const Value& sealed = valueForKey(entries, key);
    if (sealed.getType() != Value::Type::STRING) return std::nullopt;
    return unseal(secretKey, key, sealed.asString());
}

bool FileCredentialBackend::set(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sodiumReady()) {
        warn("libsodium could not start");
        return false;
    }
    const std::string folder = directory();
    SecretKey secretKey;
    ValueMap entries;
    // Old entries are loaded only when their key was. In the other two cases the map starts empty
    // and the write below replaces the data file.
    switch (readKey(getKeyPath(), secretKey)) {
    case KeyState::LOADED: entries = readEntries(getDataPath()); break;
    case KeyState::MISSING:
        // Entries sealed with a lost key can never open again; they go.
        if (!createKey(folder, getKeyPath(), false, secretKey)) {
            warn("cannot create credentials.key");
            return false;
        }
        break;
    case KeyState::DAMAGED:
        warn("credentials.key is damaged; stored credentials are lost");
        if (!createKey(folder, getKeyPath(), true, secretKey)) {
            warn("cannot replace credentials.key");
            return false;
        }
        break;
    }
    entries[key] = Value(seal(secretKey, key, value));
    return writeEntries(getDataPath(), std::move(entries));
}

// Needs no key, as entry names are stored in plain text. Removing an unknown name succeeds without
// touching the file.
bool FileCredentialBackend::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ValueMap entries = readEntries(getDataPath());
    if (entries.erase(key) == 0) return true;
    return writeEntries(getDataPath(), std::move(entries));
}

// --- the store -----------------------------------------------------------------------------

CredentialStore* CredentialStore::getInstance() {
    // Never deleted, so it can still be used while other static objects are being destroyed.
    static CredentialStore* instance = new CredentialStore();
    return instance;
}

CredentialStore::CredentialStore() : backend_(std::make_unique<FileCredentialBackend>()) {}

// Null brings back the file backend, so backend_ is never null and the forwarding methods need no
// check. The previous backend is destroyed here.
void CredentialStore::setBackend(std::unique_ptr<CredentialBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<FileCredentialBackend>();
}

std::optional<std::string> CredentialStore::get(const std::string& key) { return backend_->get(key); }

// The default covers every reason for which the backend gives no value; an empty stored string is
// returned as it is.
std::string CredentialStore::getString(const std::string& key, const std::string& defaultValue) {
    auto value = backend_->get(key);
    return value ? *value : defaultValue;
}

bool CredentialStore::set(const std::string& key, const std::string& value) { return backend_->set(key, value); }
bool CredentialStore::remove(const std::string& key) { return backend_->remove(key); }

} // namespace engine
