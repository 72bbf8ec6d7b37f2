#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a statement that changes the tables' definitions (DDL, as the binary log holds it) does
// to which tables, as far as a replication run must know: a table emptied, dropped or renamed,
// or its columns changed. Read from the statement's own text, which the server logged as run.
enum class TDefinitionKind
{
    // Anything else: indexes, views, other objects, tables made anew.
    Other,
    // TRUNCATE [TABLE] t
    Truncate,
    // DROP TABLE t, ...; DROP DATABASE d (every table of d); CREATE OR REPLACE TABLE t
    Drop,
    // RENAME TABLE t TO u, ...; ALTER TABLE t RENAME [TO] u
    Rename,
    // ALTER TABLE t ... (its columns may have changed)
    Alter,
};

struct TDefinitionTable
{
    // Empty: the statement's default schema. For DROP DATABASE, Table is empty: every table.
    std::string Schema;
    std::string Table;
};

struct TDefinition
{
    TDefinitionKind Kind = TDefinitionKind::Other;
    std::vector<TDefinitionTable> Tables;

    // Whether the statement acts on the table (a DROP DATABASE on every table of its schema);
    // defaultSchema is the statement's default schema.
    bool Names(const std::string &defaultSchema, const std::string &schema,
               const std::string &table) const;
};

// Reads the statement's kind and the tables it acts on; temporary tables are no tables of the
// source's (they are never logged as rows).
TDefinition ParseDefinition(std::string_view text);
