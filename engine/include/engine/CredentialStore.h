#pragma once
// Protected storage for secrets (a password, a session id), kept apart from the plain settings.
//
// The store forwards to a backend. The desktop backend keeps each value encrypted in
// "credentials.dat" with the key in "credentials.key", both readable by the user only; Android
// replaces it with one over the platform's keystore. Values never reach a log.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

class CredentialBackend {
public:
    virtual ~CredentialBackend() = default;
    // The value stored under `key`; nullopt when there is none or it cannot be read back
    // (damaged storage, wrong key).
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // False when the value could not be stored; the previous value then stays.
    virtual bool set(const std::string& key, const std::string& value) = 0;
    // True when no value is stored under `key` afterwards.
    virtual bool remove(const std::string& key) = 0;
};

// Desktop backend: libsodium secretbox, a fresh random nonce for every value, files of mode 0600
// written atomically. With an empty directory it follows FileUtils' writable path.
class FileCredentialBackend : public CredentialBackend {
public:
    explicit FileCredentialBackend(std::string directory = {});
    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

    std::string getDataPath() const;
    std::string getKeyPath() const;

private:
    std::string directory() const;
    std::string directory_;
    std::mutex mutex_;
};

class CredentialStore {
public:
    static CredentialStore* getInstance();

    std::optional<std::string> get(const std::string& key);
    // The stored value, or `defaultValue` when there is none.
    std::string getString(const std::string& key, const std::string& defaultValue = "");
    bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    // Replaces the backend (null puts the desktop file backend back).
    void setBackend(std::unique_ptr<CredentialBackend> backend);
    CredentialBackend* getBackend() const { return backend_.get(); }

private:
    CredentialStore();
    std::unique_ptr<CredentialBackend> backend_;
};

} // namespace engine
