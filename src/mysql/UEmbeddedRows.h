#pragma once

#include "UEmbedding.h"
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
struct TUniField;

// Writes the server's "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd") as "yyyy-mm-ddThh:mm:ss", moved
// from the zone's wall-clock time to UTC when there is a zone: the reader's date texts.
void PutSourceDateTime(char *text, std::string_view raw, bool hasTime,
                       const TSourceTimeZone *zone);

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

// The embedded rows of one embedding, range by range of the embedding table's keyed read: one
// statement per range, on a connection of its own, joins the range's rows (numbered in key
// order) to the embedded table and streams the embedded rows in the order of the range's
// rows, so that the rows of one parent come together and are merged with it in one pass.
// Each parent's embedded rows are handed out as one JSON text (an array of objects, or one
// object) in a buffer reused from row to row; values are typed as the source's types say:
// numbers as numbers, wide decimals as NumberDecimal, dates as ISODate, BIT(1) as booleans,
// binary strings as upper-case hexadecimal text; NULLs and empty
// texts left out, as the table's own columns leave them out.
class TEmbeddedRows
{
public:
    // The embedding's Columns and (where it nests rows) ReadingKey are filled already.
    TEmbeddedRows(const TEmbedding &embedding, const std::string &defaultSchema,
                  const TUniConnection &source, const TDBHelper &helper);
    ~TEmbeddedRows();
    TEmbeddedRows(const TEmbeddedRows &) = delete;
    TEmbeddedRows &operator=(const TEmbeddedRows &) = delete;

    // A range of the parent begins; its statement is sent when its first text is asked for.
    void SetRange(const TParentRange &range);
    // The embedded rows of the range's row at the position (1 for its first row): a JSON
    // array, or an object, or empty for a many-to-one row that has none. Rows are asked for
    // in their order; a row passed over drops its embedded rows.
    std::string_view TextOf(int64_t position, const TSourceTimeZone *zone);
    void Close();
    // The statement of the current range, for messages and tests.
    const std::string &Statement() const { return m_statement; }

    // Past this many bytes that the embedded rows take at least in the document, no more are
    // added: the row is already too large for any document, and is refused as such.
    static constexpr size_t DocumentLimit = 16 * 1024 * 1024;

private:
    void open();
    void next();
    int64_t rowPosition() const;
    // One embedded row's object from the columns of the level, with its nested rows.
    void writeObject(int level);
    // False for a value that leaves its field out.
    bool writeValue(const TUniField &field, std::string_view raw);
    void writeString(std::string_view text);
    bool sameNestingRow() const;

    TEmbedding m_embedding;
    std::string m_defaultSchema;
    const TDBHelper &m_helper;
    std::unique_ptr<TUniConnection> m_connection;
    std::unique_ptr<TUniQuery> m_query;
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
    // The position whose text m_text holds (0: none yet in this range).
    int64_t m_position = 0;
    std::string m_text;
    // The bytes the text takes at least as BSON, to stop adding rows to a hopeless document.
    size_t m_documentBytes = 0;
    const TSourceTimeZone *m_zone = nullptr;
};
