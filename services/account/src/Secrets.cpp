/*
 * Wraps libsodium for the service's credentials: slow salted hashes for passwords, fast digests
 * for random secrets, and random identifiers. startSecrets must succeed before the others are
 * used.
 */
#include "Secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace bq::account {

namespace {

std::string hex(const unsigned char* bytes, std::size_t count) {
    std::string text(count * 2, '\0');
    // The extra byte is the terminating NUL, which lands on the string's own terminator.
    sodium_bin2hex(text.data(), text.size() + 1, bytes, count);
    return text;
}

} // namespace

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

// sodium_init returns 1 when it has already run, which counts as success.
bool startSecrets() { return sodium_init() >= 0; }

std::string hashPassword(const std::string& password, PasswordCost cost) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("not enough memory to hash a password");
    }
    // Each call draws a new salt, so equal passwords give different texts; compare through
    // passwordMatches only.
    return out;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    // A valid hash text fits in STRBYTES with its NUL; anything longer is refused.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newSessionId() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string secretDigest(const std::string& secret) {
    unsigned char digest[32];
    // Unkeyed and unsalted, so the same secret gives the same digest and can be looked up by it.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       nullptr, 0);
    return hex(digest, sizeof digest);
}

std::string newTransactionId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Keeps the low four bits: 0xff becomes 0x4f, so the third group starts with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    std::string digits = hex(bytes, sizeof bytes);
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) +
           "-" + digits.substr(20);
}

} // namespace bq::account
