/*
 * Turns text cells into numbers and picks the backend from the form of the location.
 */
#include "Database.h"

#include <cstdlib>

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

namespace bq::account {

// NULL reads as 0, as does text that doesn't start with a number; use cell() to tell them apart.
std::int64_t SqlRows::integer(size_t row, size_t column) const {
    const auto& value = cell(row, column);
    return value ? std::strtoll(value->c_str(), nullptr, 10) : 0;
}

double SqlRows::real(size_t row, size_t column) const {
    const auto& value = cell(row, column);
    return value ? std::strtod(value->c_str(), nullptr) : 0.0;
}

std::unique_ptr<Database> openDatabase(const std::string& location, int connections) {
    // rfind from position 0 is a prefix test. `connections` matters to PostgreSQL alone.
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0) {
        return std::make_unique<PostgresDatabase>(location, connections);
    }
    return std::make_unique<SqliteDatabase>(location);
}

} // namespace bq::account
