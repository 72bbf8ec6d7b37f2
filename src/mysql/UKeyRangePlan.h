#pragma once

#include "UKeyPartition.h"
#include "UStringList.h"
#include "UUniQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDBHelper;
class TDBReader;
class TUniConnection;

// A value of a key column as the server sent it, written as a literal that the server compares
// as the stored value: numbers as they are, dates and times quoted, strings as hexadecimal bytes
// (of the connection's character set, so that the column's own collation compares them).
// Throws EInvalidOperation for a type or value no key holds.
std::string KeyColumnLiteral(const TUniField &field, const std::string &value);

// The part of a keyed table a key range reads: the rows of Table that Where keeps, in the
// order of Order (of the key's columns, KeyColumns), at most Limit of them.
struct TParentRange
{
    TStringList KeyColumns;
    std::string Table;
    std::string Where;
    std::string Order;
    int Limit = 0;
};

// How a table is read beyond its plain select, as TDBReader's settings ask: range by range
// along its key (each range's statement, the key of the last row read, where a resumed read
// starts), up to the largest key the table held as the read began (so that rows added while
// it runs are left to the next run, without counting the rows first), within a split run's
// part of the first key column (the part's bounds read from the table) and from an incremental
// mark on (the next mark read as the read begins). The reader runs the statements and reads
// the rows; the plan says which rows each statement takes.
class TKeyRangePlan
{
public:
    // A read of the settings' table begins: reads the column's largest value of an incremental
    // table and, for a keyed one, the bounds of a split run's part. The connection and the
    // helper serve until the next Begin.
    void Begin(const TDBReader &settings, TUniConnection &connection, const TDBHelper &helper);
    // A read that is not by key (a sample of the first rows, a query) begins.
    void Clear() { m_rangeRows = 0; }

    // The incremental column's largest value as Begin found it (the next run's mark), or
    // nothing when no row has a value or the read is not incremental.
    const std::optional<std::string> &IncrementalMark() const { return m_mark; }

    // Whether the read goes by key ranges, and the rows of each.
    bool Keyed() const { return m_rangeRows > 0; }
    // A keyed read ends at the largest key the table held as it began: it reads no row added
    // later beyond that key and needs no count to end there. False when that key could not be
    // written as a literal (a key of floating-point numbers): the read is then bounded by its
    // count, as a read without a key is.
    bool BoundedByKey() const { return Keyed() && !m_boundCondition.empty(); }
    int RangeRows() const { return m_rangeRows; }

    // A table read without a key: its statement with the incremental condition. The same
    // reader may be opened again with the statement this gave: the condition goes in once.
    std::string UnkeyedStatement(const std::string &statement);
    // What counts the rows a keyed read will give, before they stream: the statement, or the
    // key select kept to the split run's part and the incremental mark.
    std::string CountStatement(const std::string &statement) const;

    // The server's estimate of the rows of a keyed read of the whole table, from its
    // statistics (no row is read); nothing when the read keeps to a part of the table (a
    // split run's, an incremental one's) or the server has no estimate.
    std::optional<int64_t> WholeTableEstimate() const;

    // The statement of the next range: the first rows of the key, or those after the last key.
    std::string RangeStatement() const;
    // The part of the table the next range reads, for the rows embedded into its rows.
    TParentRange ParentRange() const;
    // Where the key columns are in a range's result; fails naming a key column it lacks.
    void LocateKeys(const TUniQuery &query);
    // The next range starts after the key, as OnSettledKey is told it (resuming a read).
    // The key's columns must be located.
    void StartAfter(const std::string &key);
    // The range has been read to its end: the next starts after the query's current row.
    void PassCurrentRow(const TUniQuery &query);

    // The query's current row's key columns: their values as they are, each behind its
    // length, which a short key keeps without allocating.
    std::string RowKey(const TUniQuery &query) const;
    // The query's current row's key columns' texts, in the key's order (valid until the query
    // moves on).
    void RowKeyTexts(const TUniQuery &query, std::vector<std::string_view> &texts) const;
    // A key of RowKey as OnSettledKey is told it: its values in hexadecimal, separated by
    // commas, as StartAfter takes them.
    static std::string SettledKey(const std::string &rowKey);

private:
    void readIncrementalMark(const TDBReader &settings);
    // The condition that keeps a split run's rows to its part of the first key column, or
    // empty when the run is not split; logged with the part.
    std::string partitionCondition(const TDBReader &settings);
    // The Count - 1 values of the first key column that divide it into Partition.Count ranges,
    // as literals; none for an empty table.
    std::vector<std::string> partitionBounds(const TKeyPartition &partition,
                                             const std::string &table, const std::string &column);
    // The key at most the largest key of the table now: "1 = 0" for an empty table; empty
    // when the largest key cannot be written as a literal.
    std::string boundCondition();
    // The bound's, the partition's and the incremental condition, any of them, joined by "and".
    std::string condition() const;
    std::string quotedKeyList() const;

    TUniConnection *m_connection = nullptr;
    const TDBHelper *m_helper = nullptr;
    std::string m_table;
    TStringList m_keyColumns;
    std::string m_keySelect;
    // Rows per range; 0 while not reading by key.
    int m_rangeRows = 0;
    // The key's columns as a range's result gives them, where they are in it, and the key of
    // the last range's last row as the server sent it.
    std::vector<TUniField> m_keyFields;
    std::vector<int> m_keyPositions;
    std::vector<std::string> m_lastKey;
    // ANDed to every range's condition: the split run's part of the table, and the key at most
    // the largest as the read began.
    std::string m_partitionCondition;
    std::string m_boundCondition;
    // The condition of an incremental read ("" for a whole read), and the mark read for it.
    std::string m_incrementalCondition;
    std::optional<std::string> m_mark;
    // A statement without the incremental condition and with it, for a read opened again.
    std::string m_plainStatement;
    std::string m_conditionedStatement;
};
