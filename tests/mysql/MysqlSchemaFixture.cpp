/*
 * Connects each test to the MariaDB test server on a fresh schema; without the server, CI fails
 * and other runs skip.
 */
#include "MysqlSchemaFixture.h"

#include "UMysqlDBClassInit.h"

void TMysqlSchemaTest::SetUp()
{
    registerMysqlClasses();
    m_server = MysqlTestServer();
    if (!m_server) {
        if (RunningInCI())
            FAIL() << "MariaDB test server is not running";
        GTEST_SKIP() << "MariaDB test server is not running";
    }
    m_schema = std::make_unique<TTestSchema>(*m_server);
}
