#pragma once

#include "UColumnTexts.h"
#include "UDataReader.h"
#include "UEmbedding.h"
#include "UKeyRangePlan.h"
#include "UStringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDBHelper;
class TSourceTimeZone;
class TUniConnection;
class TUniQuery;

// The embedded rows of one embedding, range by range of the embedding table's keyed read, on a
// connection of its own, streamed in the order of the range's rows, so that the rows of one
// parent come together and are merged with it in one pass. Two ways to read them:
// - where the join is the parent's key alone, and that key and the embedded table's join
//   column are whole numbers with an index of the embedded table starting at that column, the
//   range's keys are read first, then the embedded rows of the keys' span in the join column's
//   order, which the client matches to the keys as they stream (the server only walks the
//   index);
// - for every other join, one statement per range joins the range's rows (numbered in key
//   order) to the embedded table, ordered by that number.
// Both read on a connection of their own, after the parent's range was read, so rows added to
// or removed from the range in between must not move a parent's embedded rows to another: the
// keys are matched by value, and a joined row whose parent's key is not the parent at its
// number makes the rest of the range read each parent's rows by its key.
// Each parent's rows are handed out as they stream (RowsOf), their values as the table's own
// columns' are (TColumnTexts), with the rows one level further down beside each; whoever
// reads them decides how many it needs, and the rest are passed over.
class TEmbeddedRows
{
public:
    // The embedding's Columns and (where it nests rows) ReadingKey are filled already.
    TEmbeddedRows(const TEmbedding &embedding, const std::string &defaultSchema,
                  const TUniConnection &source, const TDBHelper &helper);
    ~TEmbeddedRows();
    TEmbeddedRows(const TEmbeddedRows &) = delete;
    TEmbeddedRows &operator=(const TEmbeddedRows &) = delete;

    // A range of the parent begins; its statement is sent when its first rows are asked for.
    void SetRange(const TParentRange &range);
    // The embedded rows of the range's row at the position (1 for its first row) whose key
    // columns (the range's KeyColumns) hold key, before the first of them. Rows are asked for
    // in their order, once each; a row passed over drops its embedded rows. The key's texts
    // must stay valid while the row's embedded rows are read.
    TNestedRows &RowsOf(int64_t position, const std::vector<std::string_view> &key,
                        const TSourceTimeZone *zone);
    // Ends the range's statement; says in the log what did not arrive whole.
    void Close();
    // The statement of the current range, for messages and tests.
    const std::string &Statement() const { return m_statement; }
    // Whether the embedded rows are matched to the range's keys by the client (decided as the
    // first range opens).
    bool MatchesKeys() const { return m_mode == TMode::MatchKeys; }

private:
    enum class TMode
    {
        Undecided,
        Join,
        MatchKeys,
    };

    // A whole number of either sign as the server writes it, compared by value; no value for
    // NULL or a text that is none.
    struct TWholeNumber
    {
        bool Valid = false;
        bool Negative = false;
        uint64_t Magnitude = 0;

        static TWholeNumber Of(std::string_view text);
        // Below (-1), equal (0) or above (1) the other; an invalid number is below every other.
        int Compare(const TWholeNumber &other) const;
        // As a literal of a statement.
        std::string Text() const;
    };

    // The rows of one level: the embedding's own (1) or those they embed in turn (2).
    class TLevel : public TNestedRows
    {
    public:
        TLevel(TEmbeddedRows &rows, int level) : m_rows(rows), m_level(level) {}
        void Begin();
        const std::shared_ptr<const TNestedShape> &Shape() override;
        bool NextRow() override;
        std::string_view Value(int column) override;
        bool GivesBytes(int column) override;
        std::string_view BytesValue(int column) override;
        TNestedRows &NestedRows() override;

    private:
        TEmbeddedRows &m_rows;
        int m_level;
        // A row of this level is the current one, and how many were handed out.
        bool m_current = false;
        int m_handedOut = 0;
    };

    std::string schemaOf(const TEmbedding &embedding) const;
    void open();
    void decideMode();
    // The statements of a range: the join, or the keys and then the embedded rows of their span
    // (none for a range without keys).
    // eachParent: the rows of the current parent alone, found by its key.
    std::string joinStatement(bool eachParent);
    // The joined row stands on the current parent's row: its number and its key.
    bool standsOnParent() const;
    // The rest of the range reads each parent's rows by its key, from the current parent on.
    void readEachParent();
    void readKeys();
    std::string matchingStatement();
    void next();
    // The current result row against the range's row at the position: -1 when it belongs to an
    // earlier row (or none), 0 to that row, 1 to a later one.
    int rowAgainst(int64_t position) const;
    // Whether the result stands on a row of the current nesting row (its key is m_lastKey).
    bool sameNestingRow() const;
    void rememberNestingRow();
    void makeShapes();

    TEmbedding m_embedding;
    std::string m_defaultSchema;
    const TDBHelper &m_helper;
    std::unique_ptr<TUniConnection> m_connection;
    std::unique_ptr<TUniQuery> m_query;
    std::unique_ptr<TUniQuery> m_keyQuery;
    TMode m_mode = TMode::Undecided;
    // Matching keys: the embedded table's index that starts at the join column.
    std::string m_index;
    // Matching keys: the range's keys in order, and the current result row's join value (its
    // row number when joining).
    std::vector<TWholeNumber> m_keys;
    TWholeNumber m_rowOrder;
    // The current parent's key texts, and its key as a whole number when matching keys.
    std::vector<std::string_view> m_parentKey;
    TWholeNumber m_parentNumber;
    // Joining: the result's columns of the parent's key and the embedded table's first join
    // column (NULL where the parent joined no row); the rest of the range is read parent by
    // parent, and the number the current statement gives the current parent's row.
    int m_parentKeyFirst = 1;
    int m_joinMarker = -1;
    bool m_eachParent = false;
    std::vector<TUniField> m_parentKeyFields;
    int64_t m_rowBase = 0;
    TParentRange m_range;
    bool m_stale = true;
    bool m_atEnd = true;
    std::string m_statement;
    // Result positions: the level's first column and column count, the nesting row's key
    // columns, the nested level's marker (its first join column, NULL where none joined).
    int m_childFirst = 1;
    int m_childCount = 0;
    int m_keyFirst = 0;
    int m_keyCount = 0;
    int m_markerColumn = -1;
    int m_nestedFirst = 0;
    int m_nestedCount = 0;
    std::vector<std::string> m_lastKey;
    // The parent whose rows are handed out (0: none yet in this range).
    int64_t m_position = 0;
    TLevel m_children{*this, 1};
    TLevel m_nested{*this, 2};
    std::shared_ptr<const TNestedShape> m_childShape;
    std::shared_ptr<const TNestedShape> m_nestedShape;
    TColumnTexts m_childTexts;
    TColumnTexts m_nestedTexts;
    const TSourceTimeZone *m_zone = nullptr;
};
