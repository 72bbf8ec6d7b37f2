#pragma once

#include "MysqlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// A test connected to the MariaDB test server on a schema of its own. A derived SetUp calls
// this one first and returns when it skipped or failed (SchemaReady() is false then).
class TMysqlSchemaTest : public testing::Test
{
protected:
    void SetUp() override;

    bool SchemaReady() const { return m_schema != nullptr; }
    const TTestServer &Server() const { return *m_server; }
    TUniConnection &Connection() { return m_schema->Connection; }
    const std::string &Schema() const { return m_schema->Name; }
    void Exec(const std::string &sql) { Connection().ExecSQL(sql); }

private:
    std::optional<TTestServer> m_server;
    std::unique_ptr<TTestSchema> m_schema;
};
