#pragma once
// How a running account service behaves: costs, limits and lifetimes. The defaults are the
// production values; tests lower the password cost and may bring their own clock.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bq::account {

struct ServiceSettings {
    // argon2id cost of each password hash (0: libsodium's interactive limits).
    unsigned long long passwordOperations = 0;
    std::size_t passwordMemoryBytes = 0;
    // A session lasts this long after sign-in or registration.
    std::int64_t sessionSeconds = 30 * 24 * 3600;
    // From the `signInFailuresAllowed`-th failed sign-in for one name within
    // `failureWindowSeconds` of one another, sign-ins for that name are refused for `lockSeconds`.
    int signInFailuresAllowed = 5;
    std::int64_t failureWindowSeconds = 15 * 60;
    std::int64_t lockSeconds = 30;
    // A request body larger than this is refused before it is read.
    std::size_t maxBodyBytes = 1 << 20;
    // Connections served at once (an idle kept-alive connection holds one for a few seconds).
    int threads = 64;
    // Connections to a PostgreSQL database (SQLite uses one); statements are short.
    int databaseConnections = 8;
    // Password hashes computed at once, each taking its memory (0: one per processor).
    int hashesAtOnce = 0;
    // Seconds since the epoch; the system clock when empty.
    std::function<std::int64_t()> clock;
};

} // namespace bq::account
