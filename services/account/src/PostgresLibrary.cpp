/*
 * Binds the libpq functions used by the PostgreSQL store to a table of pointers at run time, so
 * the program starts without the library installed. Callers reach libpq through the one table kept
 * for the process.
 */
#include "PostgresLibrary.h"

#include "bq/SharedLibrary.h"

namespace bq::account {

// Each entry pairs an exported name with the member that receives its address. A further libpq
// function needs both a member in the struct and an entry here.
bool loadPostgresLibrary(const char* soname, PostgresLibrary& table, std::string& error) {
    return openSharedLibrary(soname,
                             {
                                 symbol("PQconnectdb", table.connectdb),
                                 symbol("PQstatus", table.status),
                                 symbol("PQerrorMessage", table.errorMessage),
                                 symbol("PQfinish", table.finish),
                                 symbol("PQreset", table.reset),
                                 symbol("PQsetNoticeProcessor", table.setNoticeProcessor),
                                 symbol("PQexecParams", table.execParams),
                                 symbol("PQresultStatus", table.resultStatus),
                                 symbol("PQresultErrorMessage", table.resultErrorMessage),
                                 symbol("PQntuples", table.ntuples),
                                 symbol("PQnfields", table.nfields),
                                 symbol("PQgetisnull", table.getisnull),
                                 symbol("PQgetvalue", table.getvalue),
                                 symbol("PQgetlength", table.getlength),
                                 symbol("PQcmdTuples", table.cmdTuples),
                                 symbol("PQclear", table.clear),
                             },
                             error);
}

const PostgresLibrary* postgresLibrary(std::string& error) {
    // A function static is constructed once, even when several threads arrive together; later
    // calls read the outcome from the same object.
    static const LoadedLibrary<PostgresLibrary> postgres(kPostgresSoname, loadPostgresLibrary);
    error = postgres.error;
    return postgres.get();
}

} // namespace bq::account
