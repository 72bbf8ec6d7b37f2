#include "TestServers.h"

#include <mysql.h>

#include <memory>
#include <string>

namespace {

struct TConnectionCloser
{
    void operator()(MYSQL *connection) const { mysql_close(connection); }
};
using TConnection = std::unique_ptr<MYSQL, TConnectionCloser>;

// The first row of the answer to `sql`, its columns joined by "|".
std::string firstRow(MYSQL *connection, const char *sql)
{
    if (mysql_query(connection, sql) != 0)
        return std::string("query failed: ") + mysql_error(connection);
    MYSQL_RES *result = mysql_store_result(connection);
    if (!result)
        return std::string("no result: ") + mysql_error(connection);
    std::string text;
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
        for (unsigned int column = 0; column < mysql_num_fields(result); ++column)
            text += (column ? "|" : "") + std::string(row[column] ? row[column] : "NULL");
    }
    mysql_free_result(result);
    return text;
}

} // namespace

// libmariadb treats the host name "localhost" as "use the Unix socket", which lets one test
// reach the server both ways.
TEST(TMariadbServer, AnswersTheTestUserOverTcpAndUnixSocket)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    struct TRoute
    {
        const char *Name;
        std::string Host;
        const char *Socket;
    };
    const TRoute routes[] = {
        {"tcp", server.Host, nullptr},
        {"socket", "localhost", server.Socket.c_str()},
    };
    for (const TRoute &route : routes) {
        SCOPED_TRACE(route.Name);
        TConnection connection(mysql_init(nullptr));
        ASSERT_TRUE(connection);
        ASSERT_TRUE(mysql_real_connect(connection.get(), route.Host.c_str(), server.User.c_str(),
                                       server.Password.c_str(), server.Database.c_str(),
                                       static_cast<unsigned int>(server.Port), route.Socket, 0))
            << mysql_error(connection.get());
        EXPECT_EQ(firstRow(connection.get(),
                           "SELECT DATABASE(), 6 * 7, SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"),
                  server.Database + "|42|" + server.User);
    }
}
