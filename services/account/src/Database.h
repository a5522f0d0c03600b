#pragma once
// The storage interface: one SQL connection source with two backends (SQLite in a file,
// PostgreSQL through libpq). Everything above it (AccountStore) is written once in the SQL that
// both understand; statements use `?` placeholders, which each backend maps to its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace bq::account {

// A bound value: NULL, a whole number, a floating-point number or text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct SqlRows {
    std::vector<std::vector<std::optional<std::string>>> rows; // every cell as text, NULL as nullopt
    std::int64_t changed = 0;                                 // rows written by INSERT/UPDATE/DELETE

    bool empty() const { return rows.empty(); }
    const std::optional<std::string>& cell(size_t row, size_t column) const { return rows.at(row).at(column); }
    std::string text(size_t row, size_t column) const { return cell(row, column).value_or(""); }
    std::int64_t integer(size_t row, size_t column) const;
    double real(size_t row, size_t column) const;
};

// A statement the database refused or could not run; the message names the backend's reason.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    virtual ~Database() = default;

    // Runs one statement atomically; safe to call from any number of threads at once.
    virtual SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) = 0;

    // The column type of an automatically numbered primary key, for the schema.
    virtual std::string serialPrimaryKey() const = 0;
    // "sqlite" or "postgresql": for messages only.
    virtual std::string backendName() const = 0;
};

// Opens `location`: a "postgresql://" or "postgres://" URI (libpq), else a SQLite file path,
// created when missing. Throws DatabaseError with the reason when it cannot be opened.
std::unique_ptr<Database> openDatabase(const std::string& location, int connections);

} // namespace bq::account
