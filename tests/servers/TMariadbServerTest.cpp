/*
 * Checks the MariaDB test servers through the C client library. Each test logs on, runs a query
 * whose first row firstRow joins into one string, and compares that string with the expected text.
 * Connections live in a unique_ptr whose deleter calls mysql_close, so an ASSERT that returns
 * early still closes them. The binary-log test reads the server settings under both logons, then
 * lists the privileges that the replication user holds.
 */
#include "TestServers.h"

#include <mysql.h>

#include <memory>
#include <string>

namespace {

// Deleter for TConnection. mysql_close also frees the handle that mysql_init allocated, so the
// unique_ptr owns the whole connection.
struct TConnectionCloser
{
    void operator()(MYSQL *connection) const { mysql_close(connection); }
};
using TConnection = std::unique_ptr<MYSQL, TConnectionCloser>;

// The first row of the answer to `sql`, its columns joined by "|".
std::string firstRow(MYSQL *connection, const char *sql)
{
    // Errors come back as text instead of failing here, so the caller's EXPECT_EQ prints the
    // server's message next to the expected row.
    if (mysql_query(connection, sql) != 0)
        return std::string("query failed: ") + mysql_error(connection);
    // mysql_store_result reads the whole answer into client memory. A null result means the
    // statement gave no result set or reading it failed.
    MYSQL_RES *result = mysql_store_result(connection);
    if (!result)
        return std::string("no result: ") + mysql_error(connection);
    std::string text;
    // Only the first row is read, and an answer with no rows gives an empty string. SQL NULL
    // becomes the text NULL and columns are joined by '|', so SELECT 'a', NULL gives a|NULL.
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
    // Each route gives the host and socket arguments for mysql_real_connect. TCP uses the server's
    // host and no socket; the socket route passes "localhost" together with server.Socket.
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
        // DATABASE() shows that the default database was selected and 6 * 7 shows that the query
        // ran. SUBSTRING_INDEX cuts CURRENT_USER() at '@' to leave the bare user name, so
        // 'tester@%' becomes 'tester'.
        EXPECT_EQ(firstRow(connection.get(),
                           "SELECT DATABASE(), 6 * 7, SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"),
                  server.Database + "|42|" + server.User);
    }
}

// The replication tests need a server that logs whole rows with their table's metadata, and a
// user that holds exactly the grant the README asks users to give.
TEST(TMariadbServer, BinlogServerLogsRowsAndAnswersTheReplicationUser)
{
    TARVELOX_REQUIRE_SERVER(server, BinlogMysqlTestServer, "MariaDB (binary log)");
    TARVELOX_REQUIRE_SERVER(replication, BinlogReplicationTestServer, "MariaDB (binary log)");
    // Both the ordinary logon and the replication logon must see the same settings and must be
    // allowed to list the binary logs.
    for (const TTestServer *logon : {&server, &replication}) {
        SCOPED_TRACE(logon->User);
        TConnection connection(mysql_init(nullptr));
        ASSERT_TRUE(connection);
        ASSERT_TRUE(mysql_real_connect(connection.get(), logon->Host.c_str(), logon->User.c_str(),
                                       logon->Password.c_str(), nullptr,
                                       static_cast<unsigned int>(logon->Port), nullptr, 0))
            << mysql_error(connection.get());
        // The expected row means: binary log on, row format, full row images, full row metadata,
        // CRC32 event checksums, and a nonzero server id (the comparison yields 1).
        EXPECT_EQ(firstRow(connection.get(),
                           "SELECT @@log_bin, @@binlog_format, @@binlog_row_image,"
                           " @@binlog_row_metadata, @@binlog_checksum, @@server_id <> 0"),
                  "1|ROW|FULL|FULL|CRC32|1");
        // SHOW BINARY LOGS needs BINLOG MONITOR.
        EXPECT_EQ(firstRow(connection.get(), "SHOW BINARY LOGS").rfind("binlog.", 0), 0u);
    }
    // The loop's connections closed when each iteration ended, so a new connection is opened for
    // the privilege query.
    TConnection connection(mysql_init(nullptr));
    ASSERT_TRUE(mysql_real_connect(connection.get(), replication.Host.c_str(),
                                   replication.User.c_str(), replication.Password.c_str(), nullptr,
                                   static_cast<unsigned int>(replication.Port), nullptr, 0));
    // GRANTEE is stored as 'user'@'host' with quotes, while CURRENT_USER() gives user@host.
    // REPLACE and CONCAT build the quoted form, so only this user's global privileges are listed,
    // sorted and joined by commas.
    EXPECT_EQ(firstRow(connection.get(),
                       "SELECT GROUP_CONCAT(PRIVILEGE_TYPE ORDER BY PRIVILEGE_TYPE)"
                       " FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = CONCAT(\"'\","
                       " REPLACE(CURRENT_USER(), '@', \"'@'\"), \"'\")"),
              "BINLOG MONITOR,REPLICATION SLAVE,SELECT");
}
