#pragma once

#include "UUniQuery.h"

#include <optional>
#include <string>
#include <vector>

class TDBHelper;
class TUniConnection;

// The values of one result row by field; nullopt is NULL. Text columns hold UTF-8, binary
// columns their bytes.
using TRowValues = std::vector<std::optional<std::string>>;

// Whether the field's values are bytes rather than text (BINARY, VARBINARY, BLOB, BIT):
// they are shown and written as hexadecimal.
bool HoldsBytes(const TUniField &field);

// The table a result's rows can be written back to and the key that names each row. A result
// is writable only when every column is a plain column of one table and the result holds all
// columns of the table's primary key, or of a unique key of NOT NULL columns: a row named by
// anything less could stand for several rows of the table.
struct TResultTable
{
    std::string Schema;
    std::string Table;
    // The result fields that hold the key, in the key's order.
    std::vector<int> KeyFields;
    // Why the rows cannot be written back; empty when they can.
    std::string ReadOnlyReason;

    bool Writable() const { return ReadOnlyReason.empty(); }
};

// Finds the table and key of a result's fields, asking the server over the connection (which
// must not be streaming a result).
TResultTable FindResultTable(TUniConnection &connection, const TDBHelper &helper,
                             const std::vector<TUniField> &fields);

// A field's value as a SQL literal: NULL, X'..' for binary columns, else a quoted text.
std::string SqlLiteral(const TDBHelper &helper, const TUniField &field,
                       const std::optional<std::string> &value);

// One edit of a result row, to be written back.
struct TRowChange
{
    enum class TKind
    {
        Update,
        Insert,
        Delete,
    };
    TKind Kind = TKind::Update;
    // The row as read (Update, Delete): its key names the row.
    TRowValues Original;
    // The row as edited (Update, Insert); after ApplyRowChanges, as the table holds it.
    TRowValues Values;
    // The fields the user set (Update, Insert); the others keep their value or default.
    std::vector<bool> Changed;
};

// "update ... set <changed fields> where <key>", "insert into ... (<changed fields>) values
// (...)" and "delete from ... where <key>". A key holding NULL (a row whose key the program
// never learned) fails with a message asking to run the query again.
std::string BuildRowUpdate(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowChange &change);
std::string BuildRowInsert(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowChange &change);
std::string BuildRowDelete(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowValues &row);

// Writes the changes in one transaction on the connection. A statement that fails, or an
// update or delete whose row is no longer in the table, rolls everything back and fails with
// the reason. Afterwards each updated or inserted change's Values hold the row as the table
// stores it (defaults, generated keys, the server's rounding).
void ApplyRowChanges(TUniConnection &connection, const TDBHelper &helper,
                     const TResultTable &table, const std::vector<TUniField> &fields,
                     std::vector<TRowChange> &changes);
