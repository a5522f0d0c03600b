// [Service][PostgreSQL] The client library is opened at run time: it loads under the name the
// service asks for, and a name that does not exist or a library that is not it fail with why.
#include <gtest/gtest.h>

#include <string>

#include "PostgresLibrary.h"

namespace bq::account::test {

namespace {

TEST(PostgresLibrary, LoadsUnderItsNameAndRefusesWhatIsNotIt) {
    PostgresLibrary table{};
    std::string error;
    EXPECT_TRUE(loadPostgresLibrary(kPostgresSoname, table, error)) << error;
    EXPECT_NE(table.connectdb, nullptr);
    EXPECT_NE(table.clear, nullptr);

    error.clear();
    EXPECT_FALSE(loadPostgresLibrary("libbramblequox-no-such-library.so.0", table, error));
    EXPECT_NE(error.find("cannot load libbramblequox-no-such-library.so.0"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(loadPostgresLibrary("libz.so.1", table, error));
    EXPECT_NE(error.find("libz.so.1 has no PQconnectdb"), std::string::npos) << error;
}

} // namespace

} // namespace bq::account::test
