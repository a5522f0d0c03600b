#pragma once
// A service directory holds what one account service needs: its certificate authority, its
// server certificate and key, and (unless a PostgreSQL database is named) its SQLite database.

#include <string>

namespace bq::account {

// The game identifier of Bramblequox, registered in every new service.
inline constexpr const char* kBramblequoxGameId = "8f3c2a71-5d4e-4b9a-a6c1-2e7f90b4d853";

inline constexpr const char* kCaFileName = "ca.pem";
inline constexpr const char* kCertificateFileName = "server.pem";
inline constexpr const char* kKeyFileName = "server-key.pem";
inline constexpr const char* kDatabaseFileName = "accounts.sqlite3";

// `database` when it is given, else the SQLite file in `dir`.
std::string databaseLocation(const std::string& dir, const std::string& database);

// Creates `dir` (private to its owner) with a certificate authority and a server certificate
// for localhost, 127.0.0.1 and ::1, and the database with every table and the Bramblequox game.
// Keeps certificates that are there and valid for another 30 days, so a client that trusts
// the authority keeps trusting it; makes new ones otherwise. False with `error` on failure.
bool initServiceDirectory(const std::string& dir, const std::string& database, std::string& error);

// Its two halves. The certificates: `dir` and what it takes for a client to trust the service
// (each file complete once it is there; reading and checking them costs about a millisecond,
// making them a few on the first start). The database: every table and the Bramblequox game.
bool initServiceCertificates(const std::string& dir, std::string& error);
bool initServiceDatabase(const std::string& dir, const std::string& database, std::string& error);

} // namespace bq::account
