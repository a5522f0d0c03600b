#pragma once
// The PostgreSQL client library, opened at run time when a PostgreSQL store opens: it brings its
// own directory and authentication libraries that a service on SQLite (the desktop host's own)
// should not load.

#include <libpq-fe.h>

#include <string>

namespace bq::account {

struct PostgresLibrary {
    decltype(&PQconnectdb) connectdb;
    decltype(&PQstatus) status;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQfinish) finish;
    decltype(&PQreset) reset;
    decltype(&PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&PQexecParams) execParams;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorMessage) resultErrorMessage;
    decltype(&PQntuples) ntuples;
    decltype(&PQnfields) nfields;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQcmdTuples) cmdTuples;
    decltype(&PQclear) clear;
};

inline constexpr const char* kPostgresSoname = "libpq.so.5";

// Fills `table` from the library `soname`; false, and why in `error`, when it cannot.
bool loadPostgresLibrary(const char* soname, PostgresLibrary& table, std::string& error);

// The process's client library, loaded by the first caller; null when it cannot be (`error` then
// says why).
const PostgresLibrary* postgresLibrary(std::string& error);

} // namespace bq::account
