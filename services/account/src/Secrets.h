#pragma once
// Password hashes, session ids and transaction ids, all from libsodium.

#include <cstddef>
#include <string>

namespace bq::account {

// The cost of one argon2id hash. The defaults are libsodium's interactive limits (about 64 MiB
// and a few tens of milliseconds per sign-in); tests may use the library's minimum.
struct PasswordCost {
    unsigned long long operations;
    std::size_t memoryBytes;
    static PasswordCost interactive();
    static PasswordCost minimum();
};

// Starts libsodium once; false when the library cannot start (no entropy source).
bool startSecrets();

// The argon2id hash text of `password` (salt and cost inside it). Throws std::runtime_error
// when the memory cannot be had.
std::string hashPassword(const std::string& password, PasswordCost cost);
bool passwordMatches(const std::string& hash, const std::string& password);

// 256 random bits as 64 lower-case hex digits: a session id as handed to the player.
std::string newSessionId();
// What is stored instead of a session id or an OAuth token: a BLAKE2b-256 digest in hex.
std::string secretDigest(const std::string& secret);

// A random (version 4) GUID in its 36-character text form, lower-case.
std::string newTransactionId();

} // namespace bq::account
