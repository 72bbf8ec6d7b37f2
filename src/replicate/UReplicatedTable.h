#pragma once

#include "UBinlogEvent.h"
#include "UMongoColumnTyping.h"
#include "UStringList.h"
#include "UTableStruct.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One table as a replication run applies its rows to its collection: the columns the run
// writes, in the writer's order, each with its field and its client type (what the writer types
// values by), and the whole table's columns as declared when its rows were last known. The
// snapshot's writer saw the same; a checkpoint keeps it, so that a run continued later types the
// rows of the log by what the table was there, not by what it has become since.
struct TReplicatedTable
{
    std::string Schema;
    std::string Table;
    std::string Collection;
    // Writer column i: the source column Columns[i], into the field Fields[i], whose client
    // type is FieldTypes[i] ("ftInteger").
    TStringList Columns;
    TStringList Fields;
    TStringList FieldTypes;
    // Every column of the table: name=COLUMN_TYPE ("price=decimal(10,2)").
    TStringList Declaration;

    // "`schema`.`table`"
    std::string QualifiedName() const;
    // The writer columns that go to _id, in column order.
    std::vector<int> IdColumns() const;
    // The writer column of the source column, compared without case; -1 when none.
    int ColumnOf(const std::string &column) const;
    // The struct the writer is given: the writer columns with their types, and the declaration.
    TTableStruct Struct() const;
    bool operator==(const TReplicatedTable &) const = default;
};

// Where the target holds every change of the source's log up to: the place after the last
// transaction whose changes the target acknowledged, the GTID position there, the id of the
// server whose log it is, and what the run applies rows by.
struct TReplicationCheckpoint
{
    TBinlogPosition Position;
    std::string Gtids;
    uint32_t ServerId = 0;
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;
    std::vector<TReplicatedTable> Tables;

    // As name=value lines, the state file's section holds them.
    TStringList ToLines() const;
    // Fails with an Exception naming the key when the lines are no checkpoint.
    static TReplicationCheckpoint FromLines(const TStringList &lines);
};
