#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TUniConnection;
struct st_mysql_res;

// The client layer's data type of a result column.
enum class TFieldType
{
    ftUnknown,
    ftString,
    ftWideString,
    ftFixedChar,
    ftFixedWideChar,
    ftMemo,
    ftWideMemo,
    ftShortint,
    ftByte,
    ftSmallint,
    ftWord,
    ftInteger,
    ftLongWord,
    ftLargeint,
    ftSingle,
    ftFloat,
    // DECIMAL and NUMERIC of at most 15 digits, which a double holds to the last digit.
    ftBCD,
    // Wider DECIMAL and NUMERIC.
    ftFMTBcd,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    // BLOB, TINYBLOB, MEDIUMBLOB, LONGBLOB and GEOMETRY.
    ftBlob,
    // BIT(n) with n > 1: bits that are no number.
    ftBit,
    // JSON (MySQL's own type, MariaDB's text column of the JSON format).
    ftJSON,
};

// "ftString" and its siblings.
std::string FieldTypeName(TFieldType type);
// TINYINT to BIGINT of either sign, and YEAR: whole numbers, sent as their digits.
bool IsIntegerType(TFieldType type);

struct TUniField
{
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    // The server's column type (enum_field_types), flags and character set number.
    int MysqlType = 0;
    unsigned Flags = 0;
    unsigned CharsetNumber = 0;
    // Declared width in characters for character columns, in bytes otherwise.
    unsigned long Size = 0;
    unsigned Decimals = 0;
    // Where the column comes from: the schema, the table and the column's own name in it.
    // Empty for an expression; the table is the alias-free name.
    std::string Schema;
    std::string Table;
    std::string OriginalName;
};

// One statement and its result. A forward-only (unidirectional) query streams its rows as the
// server sends them and keeps only the current row; a scrollable one receives the whole result
// first. Values are views of the current row and stay valid until the next move.
class TUniQuery : public TObject
{
public:
    explicit TUniQuery(TUniConnection *connection = nullptr);
    ~TUniQuery() override;
    TUniQuery(const TUniQuery &) = delete;
    TUniQuery &operator=(const TUniQuery &) = delete;

    void SetConnection(TUniConnection *connection);
    TUniConnection *Connection() const { return m_connection; }

    std::string SQL;
    bool Unidirectional = true;
    // When on, the row count of a streamed select is asked of the server before its rows come.
    bool QueryRecCount = false;
    // When off, CHAR values keep the blanks that pad them to their declared width.
    bool TrimFixedChar = false;
    // "FetchAll" = "False" streams the rows even when the cursor is scrollable.
    TStringList SpecificOptions;

    // Runs SQL; a statement without result leaves the query closed (Active is false).
    void Execute();
    // Runs SQL and expects a result.
    void Open();
    void Close();
    // Learns the result columns of SQL without running it (a prepared statement), so that a
    // long query is not executed only for its column list. False when the server cannot
    // prepare the statement; the query stays closed either way.
    bool DescribeOnly();
    bool Active() const { return m_result != nullptr; }
    bool Eof() const { return m_eof; }
    void Next();
    // 1-based number of the current row; 0 when closed.
    int64_t RecNo() const { return m_recNo; }
    // With QueryRecCount: the server's count (fails with the count's error when it could not be
    // counted); without it: the rows received so far, or all of a scrollable result.
    int64_t RecordCount() const;
    int64_t RowsAffected() const { return m_rowsAffected; }

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const TUniField &Field(int index) const { return m_fields[index]; }
    const std::vector<TUniField> &Fields() const { return m_fields; }
    int FindField(std::string_view name) const;
    bool IsNull(int index) const
    {
        return !m_row || index < 0 || index >= FieldCount() || !m_row[index];
    }
    // The value's bytes as the server sent them (UTF-8 for text columns). Inline: it is asked
    // for every value of every row.
    std::string_view Value(int index) const
    {
        // A column number from a hand-edited session must never read past the row.
        if (IsNull(index))
            return std::string_view();
        return std::string_view(m_row[index], m_lengths[index]);
    }
    std::string_view ValueByName(std::string_view name) const;

private:
    // Rows a result closed before its end still reads before the server is asked to stop.
    static constexpr int EarlyCloseRowsRead = 1000;

    void runStatement(bool requireResult);
    void fetchRow();
    void describeFields(st_mysql_res *result);
    void countRows();
    bool streams() const;

    TUniConnection *m_connection = nullptr;
    st_mysql_res *m_result = nullptr;
    std::vector<TUniField> m_fields;
    char **m_row = nullptr;
    unsigned long *m_lengths = nullptr;
    bool m_eof = true;
    bool m_streaming = false;
    int64_t m_recNo = 0;
    int64_t m_received = 0;
    int64_t m_rowsAffected = 0;
    std::optional<int64_t> m_serverCount;
    std::string m_countError;
};
