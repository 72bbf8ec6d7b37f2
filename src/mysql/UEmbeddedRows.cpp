/*
 * Streams the embedded rows of one embedding, range by range, on a connection of its own that
 * copies the source's logon, and hands them out parent by parent through two TLevel cursors over
 * one forward-only query. SetRange marks the range stale, and the next RowsOf opens its statement.
 * The first open decides, once per object, between matching keys by value and a server join
 * numbered with row_number. The statement builders set the result's column positions that
 * rowAgainst, the TLevel readers, the column texts and makeShapes index into, so a builder must
 * run before any of them. When a joined row's key is not the parent's at its number, the rest of
 * the range is reopened one parent at a time.
 */
#include "UEmbeddedRows.h"

#include "UDBHelper.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

#include <algorithm>
#include <charconv>

namespace {

// The result column that numbers the range's rows.
constexpr const char *RowNumberColumn = "tarvelox_row";

// A new connection that takes over the source's logon; open() connects it only if it is not
// connected yet, and switches that session to UTC.
std::unique_ptr<TUniConnection> connectionLike(const TUniConnection &source)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->TakeLogonOf(source);
    return connection;
}

} // namespace

TEmbeddedRows::TEmbeddedRows(const TEmbedding &embedding, const std::string &defaultSchema,
                             const TUniConnection &source, const TDBHelper &helper)
    : m_embedding(embedding), m_defaultSchema(defaultSchema), m_helper(helper),
      m_connection(connectionLike(source))
{}

TEmbeddedRows::~TEmbeddedRows()
{
    Close();
}

// A new range restarts positions at 0 so that RowsOf accepts row 1 again, and returns to one
// statement for the whole range; the mode decided earlier is kept.
void TEmbeddedRows::SetRange(const TParentRange &range)
{
    m_range = range;
    m_stale = true;
    m_position = 0;
    m_eachParent = false;
}

// m_stale makes the next RowsOf reopen; the column texts report what did not arrive whole.
void TEmbeddedRows::Close()
{
    if (m_query)
        m_query->Close();
    m_atEnd = true;
    m_stale = true;
    m_childTexts.Report();
    m_nestedTexts.Report();
}

// Connects on demand, reuses one query object, and rebuilds the statement on every call: once per
// range, or once per parent after readEachParent.
void TEmbeddedRows::open()
{
    if (!m_connection->Connected()) {
        m_connection->Connect();
        m_connection->UseUtcSession();
    }
    if (!m_query) {
        m_query = std::make_unique<TUniQuery>(m_connection.get());
        m_query->TrimFixedChar = false;
        m_query->SpecificOptions.SetValues("FetchAll", "False");
    }
    // The last range's rows still streaming would keep the connection from another statement.
    m_query->Close();
    // The mode is decided only at the first open and kept for every later range; any Exception
    // while probing leaves the join.
    if (m_mode == TMode::Undecided) {
        try {
            decideMode();
        } catch (const Exception &error) {
            // A table whose indexes this logon may not list is left to the join, whose own
            // statement says what fails, if anything does.
            m_mode = TMode::Join;
            TLog::GetLogger("Global").Debug("TEmbeddedRows: " + m_embedding.Field +
                                            ": joined by the server: " + error.Message());
        }
    }
    // Matching keys needs the range's keys before its statement, because the statement's span is
    // taken from the first and last of them.
    if (m_mode == TMode::MatchKeys) {
        readKeys();
        m_statement = matchingStatement();
    } else {
        m_statement = joinStatement(m_eachParent);
    }
    // A per-parent statement numbers its single parent 1, so the base turns the position into that
    // number: position 7 gives base 6, and rowAgainst then compares with 7 - 6 = 1.
    m_rowBase = m_eachParent ? m_position - 1 : 0;
    TLog::GetLogger("Global").Debug("TEmbeddedRows: " + m_statement);
    m_query->Unidirectional = true;
    m_query->QueryRecCount = false;
    m_query->SQL = m_statement;
    m_query->Open();
    // Column 0 holds the join value when matching keys and the row number when joining; rowAgainst
    // compares with it.
    m_atEnd = m_query->Eof();
    if (!m_atEnd)
        m_rowOrder = TWholeNumber::Of(m_query->IsNull(0) ? std::string_view()
                                                         : m_query->Value(0));
    m_stale = false;
    const TEmbedding &child = m_embedding;
    const std::string prefix = child.Field + ".";
    // Prepared after the statement is built, since m_childFirst and m_childCount come from the
    // builder; values are labelled with the embedding's field as a prefix.
    m_childTexts.Prepare(m_query->Fields(), static_cast<size_t>(m_childFirst),
                         static_cast<size_t>(m_childCount), m_zone, prefix);
    if (!child.Nested.empty())
        m_nestedTexts.Prepare(m_query->Fields(), static_cast<size_t>(m_nestedFirst),
                              static_cast<size_t>(m_nestedCount), m_zone,
                              prefix + child.Nested.front().Field + ".");
    // Shapes are built once, from the field types of the first statement opened.
    if (!m_childShape)
        makeShapes();
}

std::string TEmbeddedRows::schemaOf(const TEmbedding &embedding) const
{
    return embedding.Schema.empty() ? m_defaultSchema : embedding.Schema;
}

// Matching keys needs a single-column join on the range's own single key column (names compared by
// SameText) and no nested embedding; anything else stays a join.
void TEmbeddedRows::decideMode()
{
    m_mode = TMode::Join;
    const TEmbedding &child = m_embedding;
    TLogger &logger = TLog::GetLogger("Global");
    if (!child.Nested.empty() || child.ParentColumns.Count() != 1 ||
        child.ChildColumns.Count() != 1 || m_range.KeyColumns.Count() != 1 ||
        !SameText(child.ParentColumns[0], m_range.KeyColumns[0]))
        return;
    // The client compares the key and the join column's values as the server orders them:
    // exactly so for whole numbers.
    const std::string table = m_helper.QualifiedName(schemaOf(child), child.Table);
    const std::string joinColumn = m_helper.QuoteColumnName(child.ChildColumns[0]);
    TUniQuery probe(m_connection.get());
    probe.Unidirectional = true;
    probe.QueryRecCount = false;
    // "where 1 = 0" returns no rows but still reports both columns' types.
    probe.SQL = "select p." + m_helper.QuoteColumnName(m_range.KeyColumns[0]) + ", e." +
                joinColumn + " from " + m_range.Table + " p, " + table + " e where 1 = 0";
    probe.Open();
    const bool wholeNumbers = probe.FieldCount() == 2 && IsIntegerType(probe.Field(0).DataType) &&
                              IsIntegerType(probe.Field(1).DataType);
    probe.Close();
    if (!wholeNumbers)
        return;
    // Without an index that starts at the join column the server would sort each range's span,
    // and with one it may still choose to scan the table and sort when a span holds a large
    // share of it: the statement names the index. The primary key reads the rows where they
    // lie; otherwise the index of fewest columns, whose order the primary key then continues.
    probe.SQL = "show index from " + table;
    probe.Open();
    const auto columnNamed = [&probe](const char *name) {
        for (int column = 0; column < probe.FieldCount(); ++column)
            if (SameText(probe.Field(column).Name, name))
                return column;
        return -1;
    };
    // If the index listing lacks any of these columns, the loop below never runs, no index is
    // found and the mode stays Join.
    const int keyColumn = columnNamed("Key_name");
    const int sequenceColumn = columnNamed("Seq_in_index");
    const int nameColumn = columnNamed("Column_name");
    // indexes counts the listing's rows per index name, i.e. its columns; starting collects the
    // indexes whose first column is the join column.
    std::vector<std::pair<std::string, int>> indexes;
    std::vector<std::string> starting;
    for (; !probe.Eof() && keyColumn >= 0 && sequenceColumn >= 0 && nameColumn >= 0;
         probe.Next()) {
        const std::string key(probe.Value(keyColumn));
        const auto found = std::find_if(indexes.begin(), indexes.end(),
                                        [&key](const auto &index) { return index.first == key; });
        if (found == indexes.end())
            indexes.emplace_back(key, 1);
        else
            ++found->second;
        // Seq_in_index is compared as text, so only the exact text "1" marks a first column.
        if (probe.Value(sequenceColumn) == "1" &&
            SameText(std::string(probe.Value(nameColumn)), child.ChildColumns[0]))
            starting.push_back(key);
    }
    probe.Close();
    // Only called for names in starting, each added to indexes in the same loop, so the find
    // always succeeds.
    const auto columnsOf = [&indexes](const std::string &key) {
        return std::find_if(indexes.begin(), indexes.end(),
                            [&key](const auto &index) { return index.first == key; })
            ->second;
    };
    m_index.clear();
    // PRIMARY wins outright; otherwise the fewest columns, ties keeping the earlier one: idx_a of
    // 3 columns, then idx_b of 2, gives idx_b.
    for (const std::string &key : starting) {
        if (key == "PRIMARY") {
            m_index = key;
            break;
        }
        if (m_index.empty() || columnsOf(key) < columnsOf(m_index))
            m_index = key;
    }
    if (m_index.empty())
        return;
    m_mode = TMode::MatchKeys;
    logger.Debug("TEmbeddedRows: " + child.Field + ": the rows of each range's keys by " +
                 child.Table + "." + child.ChildColumns[0] + "'s index " + m_index);
}

// Reads the range's key column with the parent's own where, order and limit, so the keys are the
// parent range's rows in their order.
void TEmbeddedRows::readKeys()
{
    if (!m_keyQuery) {
        m_keyQuery = std::make_unique<TUniQuery>(m_connection.get());
        m_keyQuery->SpecificOptions.SetValues("FetchAll", "False");
        m_keyQuery->Unidirectional = true;
        m_keyQuery->QueryRecCount = false;
    }
    std::string statement = "select " + m_helper.QuoteColumnName(m_range.KeyColumns[0]) +
                            " from " + m_range.Table;
    if (!m_range.Where.empty())
        statement += " where " + m_range.Where;
    statement += " order by " + m_range.Order + " limit " + std::to_string(m_range.Limit);
    TLog::GetLogger("Global").Debug("TEmbeddedRows: " + statement);
    m_keys.clear();
    m_keyQuery->SQL = statement;
    m_keyQuery->Open();
    // A NULL or non-integer key becomes an invalid number, which joins nothing and is skipped when
    // the span is taken.
    for (; !m_keyQuery->Eof(); m_keyQuery->Next())
        m_keys.push_back(TWholeNumber::Of(m_keyQuery->IsNull(0) ? std::string_view()
                                                                 : m_keyQuery->Value(0)));
    m_keyQuery->Close();
}

// Result layout: the join column at 0, the embedding's columns from 1; no parent key or join
// marker, so NextRow skips the standsOnParent check, and no nesting, since decideMode allows none
// here.
std::string TEmbeddedRows::matchingStatement()
{
    const TEmbedding &child = m_embedding;
    const auto column = [this](const std::string &name) {
        return "e." + m_helper.QuoteColumnName(name);
    };
    const std::string joinColumn = column(child.ChildColumns[0]);
    std::string select = joinColumn;
    for (const std::string &name : child.Columns)
        select += ", " + column(name);
    m_childFirst = 1;
    m_childCount = child.Columns.Count();
    m_joinMarker = -1;
    m_markerColumn = -1;
    m_keyCount = 0;
    m_nestedCount = 0;
    // The keys come in order: the span from the first to the last that has a value (a key of
    // NULL joins nothing).
    const auto first = std::find_if(m_keys.begin(), m_keys.end(),
                                    [](const TWholeNumber &key) { return key.Valid; });
    const auto last = std::find_if(m_keys.rbegin(), m_keys.rend(),
                                   [](const TWholeNumber &key) { return key.Valid; });
    std::string where = "1 = 0";
    if (first != m_keys.end())
        where = joinColumn + " >= " + first->Text() + " and " + joinColumn + " <= " +
                last->Text();
    // Join value first, so the stream follows the keys' order; ReadingKey fixes the order within
    // one key.
    std::string order = joinColumn;
    for (const std::string &name : child.ReadingKey)
        order += ", " + column(name);
    // The index is named so that the server walks it rather than scanning and sorting the span.
    return "select " + select + " from " + m_helper.QualifiedName(schemaOf(child), child.Table) +
           " e force index (" + m_helper.QuoteName(m_index) + ") where " + where + " order by " +
           order;
}

// Result layout: the row number at 0, the range's key columns from 1, the embedding's first join
// column as marker, then its columns; with nesting, its ReadingKey, the nested marker and the
// nested columns follow.
std::string TEmbeddedRows::joinStatement(bool eachParent)
{
    const TEmbedding &child = m_embedding;
    const auto column = [this](const char *alias, const std::string &name) {
        return std::string(alias) + "." + m_helper.QuoteColumnName(name);
    };
    // The range's rows with the columns the embedded rows join, numbered in key order: the
    // range first (its key's index reads just its rows), then its rows numbered, so that
    // numbering never reaches past the range.
    std::string parentColumns;
    std::string rangeColumns;
    TStringList joined;
    // Each column is selected once (compared by SameText): a parent column that is also a key
    // column is not repeated.
    const auto addColumn = [&](const std::string &name, bool numbered) {
        for (const std::string &known : joined)
            if (SameText(known, name))
                return;
        joined.Add(name);
        rangeColumns += (rangeColumns.empty() ? "" : ", ") + m_helper.QuoteColumnName(name);
        if (numbered)
            parentColumns += m_helper.QuoteColumnName(name) + ", ";
    };
    for (const std::string &name : child.ParentColumns)
        addColumn(name, true);
    for (const std::string &name : m_range.KeyColumns)
        addColumn(name, true);
    std::string range = "select " + rangeColumns + " from " + m_range.Table;
    // No limit or order: the key picks one row, and the field types captured by readEachParent
    // turn its texts into literals.
    if (eachParent) {
        // The parent by its key: the one row of the range this statement numbers.
        std::string where;
        for (int key = 0; key < m_range.KeyColumns.Count(); ++key)
            where += (key > 0 ? " and " : "") + m_helper.QuoteColumnName(m_range.KeyColumns[key]) +
                     " = " +
                     KeyColumnLiteral(m_parentKeyFields[static_cast<size_t>(key)],
                                      std::string(m_parentKey[static_cast<size_t>(key)]));
        range += " where " + where;
    } else {
        if (!m_range.Where.empty())
            range += " where " + m_range.Where;
        range += " order by " + m_range.Order + " limit " + std::to_string(m_range.Limit);
    }
    // Numbers the range's rows 1, 2, … in the range's order, over the already limited subquery, so
    // row n of the range has number n.
    range = "select " + parentColumns + "row_number() over (order by " + m_range.Order + ") as " +
            RowNumberColumn + " from (" + range + ") r";

    // Each joined row says whose it is (the parent's key), and every parent of the range has
    // a row, one whose join column is NULL where it joined none: a parent whose number
    // another parent's row holds is seen.
    std::string select = std::string("p.") + RowNumberColumn;
    m_parentKeyFirst = 1;
    for (const std::string &name : m_range.KeyColumns)
        select += ", " + column("p", name);
    // With a key of 2 columns the key sits at 1 and 2, the marker at 3 and the embedding's columns
    // start at 4.
    m_joinMarker = m_parentKeyFirst + m_range.KeyColumns.Count();
    select += ", " + column("e", child.ChildColumns[0]);
    for (const std::string &name : child.Columns)
        select += ", " + column("e", name);
    m_childCount = child.Columns.Count();
    m_childFirst = m_joinMarker + 1;
    std::string from = "(" + range + ") p left join " +
                       m_helper.QualifiedName(schemaOf(child), child.Table) + " e on ";
    for (int index = 0; index < child.ParentColumns.Count(); ++index)
        from += (index > 0 ? " and " : "") + column("e", child.ChildColumns[index]) + " = " +
                column("p", child.ParentColumns[index]);
    std::string order = std::string("p.") + RowNumberColumn;
    for (const std::string &name : child.ReadingKey)
        order += ", " + column("e", name);
    m_markerColumn = -1;
    m_keyCount = 0;
    m_nestedCount = 0;
    // E.g. marker 3 and 2 columns: those at 4 and 5, a ReadingKey of 1 at 6, the nested marker at
    // 7 and the nested columns from 8.
    if (!child.Nested.empty()) {
        const TEmbedding &nested = child.Nested.front();
        m_keyFirst = m_childFirst + m_childCount;
        m_keyCount = child.ReadingKey.Count();
        for (const std::string &name : child.ReadingKey)
            select += ", " + column("e", name);
        m_markerColumn = m_keyFirst + m_keyCount;
        select += ", " + column("n", nested.ChildColumns[0]);
        m_nestedFirst = m_markerColumn + 1;
        m_nestedCount = nested.Columns.Count();
        for (const std::string &name : nested.Columns)
            select += ", " + column("n", name);
        from += " left join " + m_helper.QualifiedName(schemaOf(nested), nested.Table) + " n on ";
        for (int index = 0; index < nested.ParentColumns.Count(); ++index)
            from += (index > 0 ? " and " : "") + column("n", nested.ChildColumns[index]) + " = " +
                    column("e", nested.ParentColumns[index]);
        for (const std::string &name : nested.ReadingKey)
            order += ", " + column("n", name);
    }
    return "select " + select + " from " + from + " order by " + order;
}

// Each shape's type names come from the current result's field types at the level's positions, so
// the statement must be open.
void TEmbeddedRows::makeShapes()
{
    const auto shapeOf = [this](const TEmbedding &embedding, int first, int count) {
        auto shape = std::make_shared<TNestedShape>();
        shape->Many = embedding.Kind == TEmbedKind::OneToMany;
        for (int index = 0; index < count; ++index) {
            shape->Fields.Add(embedding.FieldOf(index));
            shape->TypeNames.Add(FieldTypeName(m_query->Field(first + index).DataType));
        }
        return shape;
    };
    std::shared_ptr<TNestedShape> child = shapeOf(m_embedding, m_childFirst, m_childCount);
    if (!m_embedding.Nested.empty()) {
        const TEmbedding &nested = m_embedding.Nested.front();
        m_nestedShape = shapeOf(nested, m_nestedFirst, m_nestedCount);
        child->NestedField = nested.Field;
        child->Nested = m_nestedShape;
    }
    m_childShape = std::move(child);
}

// Keeps m_rowOrder in step with column 0 of the new row; at the end it keeps the last value.
void TEmbeddedRows::next()
{
    m_query->Next();
    m_atEnd = m_query->Eof();
    if (!m_atEnd)
        m_rowOrder = TWholeNumber::Of(m_query->IsNull(0) ? std::string_view()
                                                         : m_query->Value(0));
}

// Joining: with base 0 and position 3, number 2 gives -1 (an earlier parent), 3 gives 0; a
// negative difference is clamped to 0.
int TEmbeddedRows::rowAgainst(int64_t position) const
{
    if (m_mode != TMode::MatchKeys)
        return m_rowOrder.Compare(TWholeNumber{
            true, false, static_cast<uint64_t>(std::max<int64_t>(position - m_rowBase, 0))});
    // By the parent's own key, not its place among the keys read: a row added to the range
    // or removed from it since the parent's rows were read moves the places, not the keys.
    if (!m_parentNumber.Valid)
        return 1;
    // A NULL join value is invalid and so below every valid parent key: such rows are passed over.
    return m_rowOrder.Compare(m_parentNumber);
}

// The row must have the parent's number and every key column's text; a NULL key column fails.
bool TEmbeddedRows::standsOnParent() const
{
    if (m_atEnd || rowAgainst(m_position) != 0)
        return false;
    for (size_t key = 0; key < m_parentKey.size(); ++key)
        if (m_query->IsNull(m_parentKeyFirst + static_cast<int>(key)) ||
            m_query->Value(m_parentKeyFirst + static_cast<int>(key)) != m_parentKey[key])
            return false;
    return true;
}

// The key columns' fields are copied before open() replaces the statement; joinStatement uses them
// to write the parent's key as literals.
void TEmbeddedRows::readEachParent()
{
    TLog::GetLogger("Global").Debug(
        "TEmbeddedRows: " + m_embedding.Field + ": the range changed since its rows were read; "
        "its rows from row " + std::to_string(m_position) + " on are read parent by parent");
    m_parentKeyFields.clear();
    for (int key = 0; key < m_range.KeyColumns.Count(); ++key)
        m_parentKeyFields.push_back(m_query->Field(m_parentKeyFirst + key));
    m_eachParent = true;
    open();
}

// "" and "-" are invalid (begin == end), as is "12a" (stop short of end) and a magnitude beyond
// uint64_t (error); "-0" becomes 0 without a sign.
TEmbeddedRows::TWholeNumber TEmbeddedRows::TWholeNumber::Of(std::string_view text)
{
    TWholeNumber number;
    number.Negative = !text.empty() && text.front() == '-';
    const char *begin = text.data() + (number.Negative ? 1 : 0);
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, number.Magnitude);
    number.Valid = begin != end && stop == end && error == std::errc();
    if (number.Magnitude == 0)
        number.Negative = false;
    return number;
}

// Between two negatives the larger magnitude is lower: -5 against -3 gives (5 < 3) != true, so -1.
int TEmbeddedRows::TWholeNumber::Compare(const TWholeNumber &other) const
{
    if (Valid != other.Valid)
        return Valid ? 1 : -1;
    if (!Valid)
        return 0;
    if (Negative != other.Negative)
        return Negative ? -1 : 1;
    if (Magnitude == other.Magnitude)
        return 0;
    return (Magnitude < other.Magnitude) != Negative ? -1 : 1;
}

std::string TEmbeddedRows::TWholeNumber::Text() const
{
    return (Negative ? "-" : "") + std::to_string(Magnitude);
}

// Positions must rise; m_position 0 means none was asked for yet in this range, so any position is
// accepted first.
TNestedRows &TEmbeddedRows::RowsOf(int64_t position, const std::vector<std::string_view> &key,
                                   const TSourceTimeZone *zone)
{
    if (m_position != 0 && position <= m_position)
        throw EInvalidOperation("TEmbeddedRows: the embedded rows of row " +
                                std::to_string(position) + " of the range were read already");
    // Every key text is kept as a view; only the first becomes m_parentNumber, which only the
    // matching of keys uses.
    if (key.size() != static_cast<size_t>(m_range.KeyColumns.Count()))
        throw EInvalidOperation("TEmbeddedRows: row " + std::to_string(position) + " has " +
                                std::to_string(key.size()) + " key values for a key of " +
                                std::to_string(m_range.KeyColumns.Count()) + " columns");
    m_zone = zone;
    m_position = position;
    m_parentKey.assign(key.begin(), key.end());
    m_parentNumber = TWholeNumber::Of(key.front());
    // Per-parent reading reopens for each parent, with that parent's key in the statement.
    if (m_stale || m_eachParent)
        open();
    // Level 1 starts afresh; rows of earlier parents are passed over by its first NextRow.
    m_children.Begin();
    return m_children;
}

// Compares the ReadingKey columns' texts with m_lastKey; m_keyCount is 0 when there is no nesting,
// giving true.
bool TEmbeddedRows::sameNestingRow() const
{
    for (int key = 0; key < m_keyCount; ++key)
        if (m_query->Value(m_keyFirst + key) != m_lastKey[static_cast<size_t>(key)])
            return false;
    return true;
}

void TEmbeddedRows::rememberNestingRow()
{
    m_lastKey.resize(static_cast<size_t>(m_keyCount));
    for (int key = 0; key < m_keyCount; ++key)
        m_lastKey[static_cast<size_t>(key)].assign(m_query->Value(m_keyFirst + key));
}

// Resets the cursor for a new parent (level 1) or a new nesting row (level 2).
void TEmbeddedRows::TLevel::Begin()
{
    m_current = false;
    m_handedOut = 0;
}

const std::shared_ptr<const TNestedShape> &TEmbeddedRows::TLevel::Shape()
{
    return m_level == 1 ? m_rows.m_childShape : m_rows.m_nestedShape;
}

// Both levels move the one shared query: level 2 consumes rows while the nesting row's key stays,
// and level 1 then skips what level 2 left of that nesting row.
bool TEmbeddedRows::TLevel::NextRow()
{
    TEmbeddedRows &rows = m_rows;
    const int64_t position = rows.m_position;
    const bool nesting = m_level == 1 && rows.m_markerColumn >= 0;
    const bool many = (m_level == 1 ? rows.m_embedding : rows.m_embedding.Nested.front()).Kind ==
                      TEmbedKind::OneToMany;
    if (m_level == 2) {
        // The rows of the nesting row follow while its key stays; a row whose marker is NULL
        // joined none.
        if (m_current)
            rows.next();
        m_current = false;
        while (!rows.m_atEnd && rows.rowAgainst(position) == 0 && rows.sameNestingRow()) {
            // A single-row (not OneToMany) nested level hands out one row and passes over the
            // rest.
            if (rows.m_query->IsNull(rows.m_markerColumn) || (!many && m_handedOut > 0)) {
                rows.next();
                continue;
            }
            m_current = true;
            ++m_handedOut;
            return true;
        }
        return false;
    }
    if (m_current) {
        // Past the current row: with nested rows, past every result row it stands on.
        if (nesting) {
            while (!rows.m_atEnd && rows.rowAgainst(position) == 0 && rows.sameNestingRow())
                rows.next();
        } else {
            rows.next();
        }
        m_current = false;
    }
    // Rows of parents passed over.
    while (!rows.m_atEnd && rows.rowAgainst(position) < 0)
        rows.next();
    // Checked on the parent's first call only; a NULL marker on its own row means the left join
    // found nothing for it.
    if (rows.m_joinMarker >= 0 && m_handedOut == 0) {
        // Joined by number: the row there must be this parent's, or the numbers moved.
        if (!rows.m_eachParent && !rows.standsOnParent())
            rows.readEachParent();
        if (!rows.m_atEnd && rows.rowAgainst(position) == 0 &&
            rows.m_query->IsNull(rows.m_joinMarker))
            return false;
    }
    if (rows.m_atEnd || rows.rowAgainst(position) != 0)
        return false;
    // A single-row embedding whose parent matched several rows gives none, and every row of that
    // parent is passed over.
    if (!many && m_handedOut > 0) {
        // A second row of the one a row refers to: the join columns are no key there.
        while (!rows.m_atEnd && rows.rowAgainst(position) == 0)
            rows.next();
        return false;
    }
    m_current = true;
    ++m_handedOut;
    // The nesting row's key marks where level 2 must stop, and level 2 restarts for it.
    if (nesting) {
        rows.rememberNestingRow();
        rows.m_nested.Begin();
    }
    return true;
}

// The column is relative to the level; the text comes from the column texts prepared for it in
// open().
std::string_view TEmbeddedRows::TLevel::Value(int column)
{
    const TEmbeddedRows &rows = m_rows;
    if (m_level == 1)
        return m_rows.m_childTexts.Text(static_cast<size_t>(column),
                                        rows.m_query->Value(rows.m_childFirst + column));
    return m_rows.m_nestedTexts.Text(static_cast<size_t>(column),
                                     rows.m_query->Value(rows.m_nestedFirst + column));
}

bool TEmbeddedRows::TLevel::GivesBytes(int column)
{
    return (m_level == 1 ? m_rows.m_childTexts : m_rows.m_nestedTexts)
        .GivesBytes(static_cast<size_t>(column));
}

// The raw value at the level's column, without the column texts' conversion.
std::string_view TEmbeddedRows::TLevel::BytesValue(int column)
{
    return m_rows.m_query->Value((m_level == 1 ? m_rows.m_childFirst : m_rows.m_nestedFirst) +
                                 column);
}

// Only a level-1 row that is current and whose statement carries nested columns has nested rows.
TNestedRows &TEmbeddedRows::TLevel::NestedRows()
{
    if (m_level != 1 || m_rows.m_markerColumn < 0 || !m_current)
        throw EInvalidOperation("TEmbeddedRows: no nested rows here");
    return m_rows.m_nested;
}
