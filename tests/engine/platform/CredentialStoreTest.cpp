// [Engine][Credentials] sealed secrets: round trip, user-only files, damage and tampering read as nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <sodium.h>

#include "engine/CredentialStore.h"
#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "support/ScratchDirectory.h"

using namespace engine;
using bq::test::fileMode;
using bq::test::readTextFile;
using bq::test::writeTextFile;

namespace {

// Stores secrets through the credential store and examines the two files it leaves behind in a
// scratch directory, one for the sealed data and one for the key. The store is a singleton, so the
// fixture sets a null backend before and after each test, which puts it back on those files. Most
// checks go through the store's own calls, while sealedEntries and writeSealedEntries open the
// data file as a property list from outside, so that a test can compare sealed values or damage
// them and then ask the store again.
class EngineCredentials : public bq::test::ScratchFixture {
protected:
    void SetUp() override {
        ScratchFixture::SetUp();
        store = CredentialStore::getInstance();
        store->setBackend(nullptr);
        dataPath = files->getWritablePath() + "credentials.dat";
        keyPath = files->getWritablePath() + "credentials.key";
    }
    void TearDown() override {
        store->setBackend(nullptr);
        ScratchFixture::TearDown();
    }

    // The sealed entries as they sit in the file.
    ValueMap sealedEntries() const {
        auto root = plist::parse(readTextFile(dataPath));
        // A file that doesn't parse gives an empty map, so callers needn't handle that case.
        return root ? valueForKey(root->asValueMap(), "values").asValueMap() : ValueMap{};
    }
    void writeSealedEntries(const ValueMap& entries) const {
        // Writes version 1, the one the store accepts, so a rejected file is refused for its
        // entries and not for its format.
        writeTextFile(dataPath, plist::write(Value(ValueMap{{"version", Value(1)}, {"values", Value(entries)}})));
    }

    CredentialStore* store = nullptr;
    std::string dataPath;
    std::string keyPath;
};

TEST_F(EngineCredentials, StoresReadsAndRemovesSecrets) {
    EXPECT_FALSE(store->get("password").has_value());
    EXPECT_EQ(store->getString("password", "none"), "none");

    // Built by length because a plain C string would end at the inner NUL; the 17 bytes also take
    // in the literal's closing NUL. The value mixes in UTF-8 and markup characters, which must
    // come back unchanged.
    const std::string awkward("p\xc3\xa4ss\0word & <x>", 17);
    ASSERT_TRUE(store->set("password", awkward));
    ASSERT_TRUE(store->set("sesssionid", "a1b2c3"));
    EXPECT_EQ(store->get("password"), std::optional<std::string>(awkward));
    EXPECT_EQ(store->getString("sesssionid"), "a1b2c3");

    ASSERT_TRUE(store->set("sesssionid", "")); // sign-out stores the empty string
    // An empty string is a stored value, distinct from the nullopt of a key that isn't there.
    EXPECT_EQ(store->get("sesssionid"), std::optional<std::string>(""));

    // A new process over the same files reads what the last one stored.
    FileCredentialBackend restarted(files->getWritablePath());
    // A second backend object has only the files to go by, so nothing held in the store's memory
    // can make this pass.
    EXPECT_EQ(restarted.get("password"), std::optional<std::string>(awkward));

    EXPECT_TRUE(store->remove("password"));
    EXPECT_FALSE(store->get("password").has_value());
    EXPECT_EQ(store->get("sesssionid"), std::optional<std::string>(""));
    // Removing a key that isn't there counts as success.
    EXPECT_TRUE(store->remove("never-stored"));
}

TEST_F(EngineCredentials, FilesAreForTheUserOnly) {
    ASSERT_TRUE(store->set("password", "hunter2"));
    EXPECT_EQ(fileMode(dataPath), 0600u);
    EXPECT_EQ(fileMode(keyPath), 0600u);
    ASSERT_TRUE(store->set("password", "hunter3"));
    EXPECT_EQ(fileMode(dataPath), 0600u);
    // The second write replaced existing data; the exact listing shows it left no temporary file
    // behind.
    EXPECT_EQ(bq::test::directoryEntries(files->getWritablePath()),
              (std::set<std::string>{"credentials.dat", "credentials.key"}));

    std::filesystem::permissions(keyPath, std::filesystem::perms(0644));
    // Reading is enough to narrow the mode again; no write is needed.
    EXPECT_EQ(store->getString("password"), "hunter3");
    EXPECT_EQ(fileMode(keyPath), 0600u) << "a widened key file is taken back";
}

TEST_F(EngineCredentials, SecretIsNeverInTheFileInTheClear) {
    const std::string secret = "correct horse battery staple";
    ASSERT_TRUE(store->set("password", secret));
    const std::string first = valueForKey(sealedEntries(), "password").asString();
    ASSERT_TRUE(store->set("password", secret));
    const std::string second = valueForKey(sealedEntries(), "password").asString();
    // Equal secrets must not give equal sealed text, or the file would reveal when a value stays
    // the same.
    EXPECT_NE(first, second) << "every value gets a fresh nonce";

    std::string encoded(sodium_base64_encoded_len(secret.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                      secret.size(), sodium_base64_VARIANT_ORIGINAL);
    // The length from sodium counts a closing NUL, which must go before the text can be searched
    // for.
    encoded.resize(encoded.size() - 1);
    for (const std::string& path : {dataPath, keyPath}) {
        const std::string bytes = readTextFile(path);
        EXPECT_EQ(bytes.find(secret), std::string::npos) << path;
        // The first 20 characters stand for the first 15 bytes in whole groups of four, so padding
        // at the end can't affect the match.
        EXPECT_EQ(bytes.find(encoded.substr(0, 20)), std::string::npos) << path << ": merely encoded";
        EXPECT_EQ(bytes.find("battery"), std::string::npos) << path;
    }
}

TEST_F(EngineCredentials, DamageOrTamperingReadsAsNoValue) {
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"one character of the sealed value changed",
         [&] {
             ValueMap entries = sealedEntries();
             std::string sealed = entries["password"].asString();
             // Swaps one letter for another valid base64 letter, so the text still decodes and the
             // refusal has to come from the integrity check.
             sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
             entries["password"] = Value(sealed);
             writeSealedEntries(entries);
         }},
        {"sealed value moved under another key",
         [&] {
             ValueMap entries = sealedEntries();
             // Both values are intact and sealed with the right key, so they can be refused only
             // if each is tied to the name it was stored under.
             std::swap(entries["password"], entries["sesssionid"]);
             writeSealedEntries(entries);
         }},
        {"sealed value cut short",
         [&] {
             ValueMap entries = sealedEntries();
             // Twelve base64 characters carry at most 9 bytes, so the store must check the length
             // before taking the value apart.
             entries["password"] = Value(entries["password"].asString().substr(0, 12));
             writeSealedEntries(entries);
         }},
        {"sealed value is not base64", [&] {
             ValueMap entries = sealedEntries();
             entries["password"] = Value("*** not base64 ***");
             writeSealedEntries(entries);
         }},
        {"data file truncated", [&] { writeTextFile(dataPath, readTextFile(dataPath).substr(0, 120)); }},
        {"data file is junk", [&] { writeTextFile(dataPath, std::string("\x01\x02junk", 6)); }},
        {"unknown format version", [&] {
             // The sealed entries stay untouched; the version number alone must make the store
             // refuse them.
             writeTextFile(dataPath, plist::write(Value(ValueMap{{"version", Value(99)}, {"values", Value(sealedEntries())}})));
         }},
        {"another key", [&] {
             // The key has the right length but other bytes, so a size check can't catch it.
             unsigned char other[crypto_secretbox_KEYBYTES];
             randombytes_buf(other, sizeof other);
             writeTextFile(keyPath, std::string(reinterpret_cast<char*>(other), sizeof other));
         }},
        {"key file truncated", [&] { writeTextFile(keyPath, readTextFile(keyPath).substr(0, 16)); }},
        {"key file gone", [&] { std::filesystem::remove(keyPath); }},
    };
    for (const Case& c : cases) {
        // Each case starts without either file, so damage from the previous one can't carry over.
        std::filesystem::remove(dataPath);
        std::filesystem::remove(keyPath);
        ASSERT_TRUE(store->set("password", "hunter2")) << c.what;
        ASSERT_TRUE(store->set("sesssionid", "s-123")) << c.what;
        // Proves the value was readable before the damage, so the empty result afterwards is due
        // to the damage alone.
        ASSERT_EQ(store->getString("password"), "hunter2") << c.what;

        c.damage();
        EXPECT_FALSE(store->get("password").has_value()) << c.what;

        // The store recovers: the next value goes in and comes back.
        ASSERT_TRUE(store->set("password", "fresh")) << c.what;
        EXPECT_EQ(store->getString("password"), "fresh") << c.what;
        EXPECT_EQ(fileMode(keyPath), 0600u) << c.what;
    }
}

// A backend standing in for the platform keystore.
class MemoryBackend : public CredentialBackend {
public:
    // Works on the caller's map by reference, so a test can look at what was stored; the map must
    // outlive the backend.
    explicit MemoryBackend(std::map<std::string, std::string>& values) : values_(values) {}
    std::optional<std::string> get(const std::string& key) override {
        auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The comma expression performs the assignment and then yields true.
    bool set(const std::string& key, const std::string& value) override { return values_[key] = value, true; }
    // Reports success for an absent key as well, matching the file backend.
    bool remove(const std::string& key) override { return values_.erase(key), true; }

private:
    std::map<std::string, std::string>& values_;
};

TEST_F(EngineCredentials, ABackendCanReplaceTheFiles) {
    std::map<std::string, std::string> keystore;
    store->setBackend(std::make_unique<MemoryBackend>(keystore));
    ASSERT_TRUE(store->set("sesssionid", "abc"));
    EXPECT_EQ(keystore, (std::map<std::string, std::string>{{"sesssionid", "abc"}}));
    // With a backend installed, the store must not also write its own file.
    EXPECT_FALSE(std::filesystem::exists(dataPath));
    EXPECT_EQ(store->getString("sesssionid"), "abc");

    // Returns to the files while the map is still alive.
    store->setBackend(nullptr);
    EXPECT_FALSE(store->get("sesssionid").has_value()) << "back on the (empty) files";
}

} // namespace
