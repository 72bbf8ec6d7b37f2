#pragma once

#include "UDataReader.h"
#include "UEmbedding.h"
#include "UKeyPartition.h"
#include "UStringList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TUniQuery;

// The reader of a database source: a table or a query, read forward as texts.
class TDBReader : public TDataReader
{
public:
    // "Table" or "Query".
    std::string SourceKind;
    std::string Statement;
    std::string SchemaName;
    std::string TableName;
    // Rows the statement returns; -1 when it could not be counted, 0 after Close.
    int RecordCount = 0;
    // The result's column names in order.
    TStringList FieldNames;

    // Rows of one key range (one statement) of a keyed read.
    static constexpr int DefaultKeyRangeRows = 10000;
    // A table with a key is read in key order, range by range: "select ... where <key after
    // the last row read> order by <key> limit KeyRangeRows", so that no statement holds a huge
    // result and every read gives the rows in one order. KeyColumns names the key's columns
    // in key order (empty: the table is read by Statement alone, in the server's order);
    // KeySelect is the select of the chosen columns followed by the key columns it lacks,
    // which are read but not handed out.
    TStringList KeyColumns;
    std::string KeySelect;
    // The key columns KeySelect adds at its end.
    int KeyExtraColumns = 0;
    int KeyRangeRows = DefaultKeyRangeRows;
    // A split run's part: a keyed read takes only the rows whose first key column lies in
    // this part's range of it (lower bound included, upper excluded).
    TKeyPartition Partition;

    // An incremental read of a table: IncrementalColumn names a column whose values only grow
    // (an update time, an auto-increment id). With IncrementalFrom set (the column's value as
    // the server wrote it, the mark of an earlier run) only rows whose value is that or more
    // are read; the condition is ANDed into the statement, key ranges included.
    std::string IncrementalColumn;
    std::optional<std::string> IncrementalFrom;
    // Set by Open: the column's largest value as the read began (the next run's mark), or
    // nothing when no row has a value.
    std::optional<std::string> IncrementalMark;

    // A keyed read that a later run may resume. ResumeAfter: the key (as OnSettledKey is told
    // it) of the row after which this read starts, empty for the first row. OnSettledKey: told the
    // key of the row up to which the destination holds every row read.
    std::string ResumeAfter;
    std::function<void(const std::string &key)> OnSettledKey;

    // Rows of other tables embedded into each row, each handed out as one more column after
    // the table's own (named by its field) whose rows NestedRows gives, their values as the
    // table's own are. Only a keyed read embeds rows; their columns and reading keys are
    // filled by the options.
    std::vector<TEmbedding> Embeddings;

    // The query holding the open result; may be null.
    virtual TUniQuery *DataSet() const = 0;

    int RowCount() override;
    int ColumnCount() override;
    std::string ColumnName(int index) override;
    // "From Table: schema.table", or "From Query: " + the statement (long ones shortened to
    // their first 40 and last 20 characters).
    std::string Description() override;
    // <documents>/Tarvelox/<lower-cased table>_bad.csv
    std::string BadFileName() override;
    // A table without a key: its rows come as the server gives them.
    bool RowOrderIsServers() override { return SourceKind == "Table" && KeyColumns.IsEmpty(); }
};
