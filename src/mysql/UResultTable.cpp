/*
 * Decides whether the rows of a query result can be written back to one table, and builds and runs
 * the statements that do it. FindResultTable first checks that every field is a plain column of a
 * single table. It then takes the first key, primary key first, that has no nullable column and
 * whose columns all appear in the result; those field indexes become KeyFields. The statement
 * builders quote names through TDBHelper, render values with SqlLiteral, and name rows by the key
 * values of the row as read. ApplyRowChanges runs every change inside one transaction through
 * TRowWriter, which checks that rows still exist, fills auto-increment keys and rereads written
 * rows.
 */
#include "UResultTable.h"

#include "UDBHelper.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniqueKeyColumns.h"

#include <mysql.h>

#include <algorithm>

// Fields of these types are rendered by SqlLiteral as X'..' hex literals instead of quoted text.
bool HoldsBytes(const TUniField &field)
{
    switch (field.DataType) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftBit:
    case TFieldType::ftBoolean:
        return true;
    default:
        return false;
    }
}

namespace {

// One key as read from the server. Columns are in key order, and Nullable is set if any of them
// may hold NULL, which rules the key out in FindResultTable.
struct TUniqueKey
{
    std::string Name;
    std::vector<std::string> Columns;
    bool Nullable = false;
};

std::string tableName(const TDBHelper &helper, const TResultTable &table)
{
    return helper.QuoteName(table.Schema) + "." + helper.QuoteName(table.Table);
}

// The primary key first, then the unique keys by name, each with its columns in order.
std::vector<TUniqueKey> readUniqueKeys(TUniConnection &connection, const TDBHelper &helper,
                                       const std::string &schema, const std::string &table)
{
    std::vector<TUniqueKey> keys;
    for (const TUniqueKeyColumn &column :
         ReadUniqueKeyColumns(&connection, "'" + helper.EscapeLiteral(schema) + "'",
                              "'" + helper.EscapeLiteral(table) + "'")) {
        // A new key starts whenever the index name differs from the previous row's. This relies on
        // the rows of one key arriving next to each other.
        if (keys.empty() || keys.back().Name != column.Index)
            keys.push_back(TUniqueKey{column.Index, {}, false});
        keys.back().Columns.push_back(column.Column);
        if (column.Nullable)
            keys.back().Nullable = true;
    }
    return keys;
}

int fieldOfColumn(const std::vector<TUniField> &fields, const std::string &column)
{
    for (size_t index = 0; index < fields.size(); ++index)
        if (SameText(fields[index].OriginalName, column))
            return static_cast<int>(index);
    return -1;
}

// Why the fields are not plain columns of one table; empty when they are.
std::string sourceProblem(const std::vector<TUniField> &fields)
{
    if (fields.empty())
        return "Read-only: the result has no columns.";
    for (const TUniField &field : fields) {
        // A field missing its table, original name or schema is taken to be computed, such as an
        // expression or a constant.
        if (field.Table.empty() || field.OriginalName.empty() || field.Schema.empty())
            return "Read-only: column \"" + field.Name +
                   "\" is computed, not read from a table, so no edit can name its row.";
        // Each field is compared with the first one. In a join of tables a and b, the check fails
        // at the first field that comes from b.
        if (field.Schema != fields.front().Schema || field.Table != fields.front().Table)
            return "Read-only: the columns come from more than one table, so no edit can "
                   "name a single row.";
    }
    return std::string();
}

} // namespace

TResultTable FindResultTable(TUniConnection &connection, const TDBHelper &helper,
                             const std::vector<TUniField> &fields)
{
    TResultTable result;
    result.ReadOnlyReason = sourceProblem(fields);
    // On failure only ReadOnlyReason is set; Schema, Table and KeyFields stay empty.
    if (!result.Writable())
        return result;
    result.Schema = fields.front().Schema;
    result.Table = fields.front().Table;
    const std::vector<TUniqueKey> keys =
        readUniqueKeys(connection, helper, result.Schema, result.Table);
    // Keys arrive with the primary key first, so it wins when the result holds it. Keys with a
    // nullable column are skipped because a unique index admits several rows with NULL there.
    for (const TUniqueKey &key : keys) {
        if (key.Nullable)
            continue;
        std::vector<int> keyFields;
        for (const std::string &column : key.Columns)
            keyFields.push_back(fieldOfColumn(fields, column));
        // A key is taken only if every column maps to a field. For key (a, b) with only a
        // selected, keyFields is {0, -1} and the next key is tried.
        if (std::find(keyFields.begin(), keyFields.end(), -1) == keyFields.end()) {
            result.KeyFields = std::move(keyFields);
            return result;
        }
    }
    const std::string name = tableName(helper, result);
    // The message tells apart a table with no usable key at all from a result that lacks the key's
    // columns.
    result.ReadOnlyReason =
        keys.empty() ? "Read-only: table " + name +
                           " has no primary key or unique key, so no edit can name a single row."
                     : "Read-only: the result lacks the columns of a primary or unique key of " +
                           name + ", so no edit can name a single row.";
    return result;
}

std::string SqlLiteral(const TDBHelper &helper, const TUniField &field,
                       const std::optional<std::string> &value)
{
    // Absent values become the unquoted keyword, never the quoted text 'NULL'.
    if (!value)
        return "NULL";
    if (HoldsBytes(field)) {
        std::string digits;
        // Bytes are written as hex digits, so binary content needs no escaping.
        AssignHex(digits, *value);
        return "X'" + digits + "'";
    }
    return "'" + helper.EscapeLiteral(*value) + "'";
}

namespace {

std::string keyCondition(const TDBHelper &helper, const TResultTable &table,
                         const std::vector<TUniField> &fields, const TRowValues &row)
{
    std::string condition;
    for (const int field : table.KeyFields) {
        // A key field without a value means the row's key was never learned, for instance an
        // insert whose key was not generated. The exception also makes ApplyRowChanges roll back.
        if (!row[field])
            throw Exception("The key of a row of " + tableName(helper, table) +
                            " is not known; run the query again before changing that row.");
        if (!condition.empty())
            condition += " and ";
        // The NULL check above guarantees that each key part compares with "=" against a real
        // value.
        condition += helper.QuoteName(fields[field].OriginalName) + " = " +
                     SqlLiteral(helper, fields[field], row[field]);
    }
    return condition;
}

bool anyChanged(const TRowChange &change)
{
    return std::find(change.Changed.begin(), change.Changed.end(), true) != change.Changed.end();
}

} // namespace

std::string BuildRowUpdate(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowChange &change)
{
    std::string assignments;
    // Changed and Values must have an entry for every field. Apply calls this only when at least
    // one field changed.
    for (size_t field = 0; field < fields.size(); ++field) {
        if (!change.Changed[field])
            continue;
        if (!assignments.empty())
            assignments += ", ";
        assignments += helper.QuoteName(fields[field].OriginalName) + " = " +
                       SqlLiteral(helper, fields[field], change.Values[field]);
    }
    return "update " + tableName(helper, table) + " set " + assignments + " where " +
           keyCondition(helper, table, fields, change.Original);
}

std::string BuildRowInsert(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowChange &change)
{
    std::string columns;
    std::string values;
    // Only changed fields are listed, so the other columns take the table's defaults or generated
    // values.
    for (size_t field = 0; field < fields.size(); ++field) {
        if (!change.Changed[field])
            continue;
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += helper.QuoteName(fields[field].OriginalName);
        values += SqlLiteral(helper, fields[field], change.Values[field]);
    }
    return "insert into " + tableName(helper, table) + " (" + columns + ") values (" + values +
           ")";
}

std::string BuildRowDelete(const TDBHelper &helper, const TResultTable &table,
                           const std::vector<TUniField> &fields, const TRowValues &row)
{
    return "delete from " + tableName(helper, table) + " where " +
           keyCondition(helper, table, fields, row);
}

namespace {

// Applies single changes for ApplyRowChanges. It holds references only, so it must not outlive the
// arguments it was built from.
class TRowWriter
{
public:
    TRowWriter(TUniConnection &connection, const TDBHelper &helper, const TResultTable &table,
               const std::vector<TUniField> &fields)
        : m_connection(connection), m_helper(helper), m_table(table), m_fields(fields)
    {}

    void Apply(TRowChange &change)
    {
        switch (change.Kind) {
        case TRowChange::TKind::Delete:
            // ExecSQL's result is taken as the count of affected rows; zero means the row was no
            // longer there.
            if (m_connection.ExecSQL(
                    BuildRowDelete(m_helper, m_table, m_fields, change.Original)) == 0)
                failGone(change.Original);
            break;
        case TRowChange::TKind::Update:
            // An update with no changed field is skipped entirely: no statement is sent and the
            // row is not reread.
            if (!anyChanged(change))
                return;
            // A row whose new values equal its old ones counts as not affected.
            if (m_connection.ExecSQL(BuildRowUpdate(m_helper, m_table, m_fields, change)) == 0 &&
                !exists(change.Original))
                failGone(change.Original);
            reread(change.Values);
            break;
        case TRowChange::TKind::Insert:
            m_connection.ExecSQL(BuildRowInsert(m_helper, m_table, m_fields, change));
            // The generated key is filled before the reread, because reread needs every key field
            // to be set.
            fillGeneratedKey(change.Values);
            reread(change.Values);
            break;
        }
    }

private:
    std::string condition(const TRowValues &row) const
    {
        return keyCondition(m_helper, m_table, m_fields, row);
    }

    [[noreturn]] void failGone(const TRowValues &row) const
    {
        throw Exception("The row where " + condition(row) + " is no longer in " +
                        tableName(m_helper, m_table) + "; no change was saved.");
    }

    bool exists(const TRowValues &row)
    {
        // An empty answer is taken as no matching row; a match answers "1".
        return !m_connection
                    .QueryValue("select 1 from " + tableName(m_helper, m_table) + " where " +
                                condition(row))
                    .empty();
    }

    void fillGeneratedKey(TRowValues &row)
    {
        // Only key fields that are still empty and carry AUTO_INCREMENT_FLAG are filled.
        // last_insert_id() answers for this connection's last insert.
        for (const int field : m_table.KeyFields)
            if (!row[field] && (m_fields[field].Flags & AUTO_INCREMENT_FLAG) != 0)
                row[field] = m_connection.QueryValue("select last_insert_id()");
    }

    // The row as the table holds it now; a row whose key is still unknown keeps its values.
    void reread(TRowValues &row)
    {
        // If any key field lacks a value, the row cannot be named, so it keeps its edited values.
        for (const int field : m_table.KeyFields)
            if (!row[field])
                return;
        std::string columns;
        for (const TUniField &field : m_fields)
            columns += (columns.empty() ? "" : ", ") + m_helper.QuoteName(field.OriginalName);
        TUniQuery query(&m_connection);
        query.Unidirectional = false;
        query.SQL = "select " + columns + " from " + tableName(m_helper, m_table) + " where " +
                    condition(row);
        query.Open();
        // If no row matches the key, the edited values stay as they are.
        if (query.Eof())
            return;
        // The select lists columns in m_fields order, so query field N maps to row entry N.
        for (int field = 0; field < query.FieldCount(); ++field)
            row[field] = query.IsNull(field) ? std::nullopt
                                             : std::optional<std::string>(query.Value(field));
    }

    TUniConnection &m_connection;
    const TDBHelper &m_helper;
    const TResultTable &m_table;
    const std::vector<TUniField> &m_fields;
};

} // namespace

void ApplyRowChanges(TUniConnection &connection, const TDBHelper &helper,
                     const TResultTable &table, const std::vector<TUniField> &fields,
                     std::vector<TRowChange> &changes)
{
    // Every change goes through the same transaction, so they are saved together or not at all.
    // After a failure, Values of earlier changes may already hold reread data even though nothing
    // was saved.
    connection.ExecSQL("start transaction");
    try {
        TRowWriter writer(connection, helper, table, fields);
        for (TRowChange &change : changes)
            writer.Apply(change);
        connection.ExecSQL("commit");
    } catch (const std::exception &) {
        // A failing rollback is only logged, so that it cannot replace the original exception.
        try {
            connection.ExecSQL("rollback");
        } catch (const std::exception &rollbackError) {
            // The first failure is the one the user needs; a lost connection rolls back on
            // the server anyway.
            TLog::GetLogger("Global").Warn(std::string("ApplyRowChanges: rollback failed: ") +
                                           rollbackError.what());
        }
        // A bare throw rethrows the original exception unchanged.
        throw;
    }
}
