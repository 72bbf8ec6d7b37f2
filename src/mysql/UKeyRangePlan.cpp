#include "UKeyRangePlan.h"

#include "UDBHelper.h"
#include "UDBReader.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"

#include <algorithm>

namespace {

// The character set number of binary strings.
constexpr unsigned BinaryCharset = 63;

} // namespace

std::string KeyColumnLiteral(const TUniField &field, const std::string &value)
{
    const auto only = [&value](std::string_view allowed) {
        return !value.empty() && value.find_first_not_of(allowed) == std::string::npos;
    };
    const TFieldType type = field.DataType;
    if (IsIntegerType(type) || type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd) {
        // An exact number: DECIMAL compared with a quoted text would be compared as a double.
        if (only("0123456789+-."))
            return value;
    }
    switch (type) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        if (only("0123456789-:. "))
            return "'" + value + "'";
        break;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return "X'" + HexText(value) + "'";
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        // A binary string column's bytes are compared as bytes, a text's by its collation:
        // the literal takes the column's collation, as a literal does beside a column.
        if (field.CharsetNumber == BinaryCharset)
            return "X'" + HexText(value) + "'";
        return "_utf8mb4 X'" + HexText(value) + "'";
    default:
        break;
    }
    throw EInvalidOperation("The column " + field.Name + " of type " + FieldTypeName(type) +
                            " has a value that is no key: " + value);
}

namespace {

// The values of a key as OnSettledKey is told it.
std::vector<std::string> keyValues(const std::string &key, const TStringList &keyColumns)
{
    TStringList texts;
    texts.SetCommaText(key);
    if (texts.Count() != keyColumns.Count())
        throw EInvalidOperation("The key " + key + " has not the " +
                                std::to_string(keyColumns.Count()) + " columns of " +
                                keyColumns.CommaText());
    std::vector<std::string> values;
    for (const std::string &text : texts) {
        std::string value;
        if (text.size() % 2 != 0 ||
            text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
            throw EInvalidOperation("The key " + key + " is no hexadecimal text");
        for (size_t at = 0; at < text.size(); at += 2)
            value += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace

void TKeyRangePlan::Begin(const TDBReader &settings, TUniConnection &connection,
                          const TDBHelper &helper)
{
    m_connection = &connection;
    m_helper = &helper;
    m_rangeRows = 0;
    m_table = helper.QualifiedName(settings.SchemaName, settings.TableName);
    m_keyColumns = settings.KeyColumns;
    m_keySelect = settings.KeySelect;
    m_keyFields.clear();
    m_keyPositions.clear();
    m_lastKey.clear();
    m_partitionCondition.clear();
    m_boundCondition.clear();
    readIncrementalMark(settings);
    if (settings.SourceKind != "Table" || settings.KeyColumns.IsEmpty())
        return;
    m_partitionCondition = partitionCondition(settings);
    m_boundCondition = boundCondition();
    m_rangeRows = std::max(1, settings.KeyRangeRows);
}

std::string TKeyRangePlan::boundCondition()
{
    // The largest key from the key's index, before any row is read: every row there is now has
    // a key up to it, and a row added while the read runs is read only where its key falls
    // among them (where a count taken first would have ended the read before the table's last
    // rows instead).
    std::string select;
    std::string order;
    for (const std::string &key : m_keyColumns) {
        select += (select.empty() ? "" : ", ") + m_helper->QuoteColumnName(key);
        order += (order.empty() ? "" : ", ") + m_helper->QuoteColumnName(key) + " desc";
    }
    TUniQuery largest(m_connection);
    largest.Unidirectional = true;
    largest.QueryRecCount = false;
    largest.SQL = "select " + select + " from " + m_table + " order by " + order + " limit 1";
    largest.Open();
    if (largest.Eof()) {
        largest.Close();
        // Nothing to read: a row added while the read runs is the next run's.
        return "1 = 0";
    }
    // (k1, k2) <= (v1, v2) spelled as ranges of the key's index, as ParentRange spells the
    // rows after a key: k1 < v1 or (k1 = v1 and k2 <= v2).
    std::string bound;
    const auto columns = static_cast<size_t>(m_keyColumns.Count());
    try {
        for (size_t last = 0; last < columns; ++last) {
            std::string term;
            for (size_t key = 0; key <= last; ++key) {
                const int position = static_cast<int>(key);
                const char *comparison = key < last ? " = " : last + 1 < columns ? " < " : " <= ";
                term += (term.empty() ? "" : " and ") +
                        m_helper->QuoteColumnName(m_keyColumns[position]) + comparison +
                        KeyColumnLiteral(largest.Field(position),
                                         std::string(largest.Value(position)));
            }
            bound += (bound.empty() ? "(" : " or (") + term + ")";
        }
    } catch (const EInvalidOperation &error) {
        // The ranges of such a key fail the same way once they pass their first range; a read
        // within one range, as before, is bounded by its count.
        TLog::GetLogger("Global").Debug("TUniDBReader: no key bound: " + error.Message());
        bound.clear();
    }
    largest.Close();
    TLog::GetLogger("Global").Debug("TUniDBReader: key bound: " +
                                    (bound.empty() ? std::string("(none)") : bound));
    return bound.empty() ? bound : "(" + bound + ")";
}

void TKeyRangePlan::readIncrementalMark(const TDBReader &settings)
{
    m_incrementalCondition.clear();
    m_mark.reset();
    if (settings.IncrementalColumn.empty() || settings.SourceKind != "Table")
        return;
    const std::string column = m_helper->QuoteColumnName(settings.IncrementalColumn);
    // The mark is taken before any row is read, so that it is never above a row this read
    // missed: a row written while the read runs has a value of at least the mark (the column
    // only grows), and the next run reads from the mark on.
    TUniQuery largest(m_connection);
    largest.Unidirectional = true;
    largest.QueryRecCount = false;
    largest.SQL = "select max(" + column + ") from " + m_table;
    largest.Open();
    if (largest.FieldCount() != 1)
        throw EInvalidOperation("The statement returns no value: " + largest.SQL);
    const TUniField field = largest.Field(0);
    if (!largest.Eof() && !largest.IsNull(0))
        m_mark = std::string(largest.Value(0));
    largest.Close();
    TLog::GetLogger("Global").Debug("TUniDBReader: incremental mark: " +
                                    m_mark.value_or("(none)"));
    // ">=", not ">": rows that arrive with the mark's own value after the mark was taken are
    // read by the next run; the rows at the mark read again are written again, unchanged.
    if (settings.IncrementalFrom)
        m_incrementalCondition =
            column + " >= " + KeyColumnLiteral(field, *settings.IncrementalFrom);
}

std::string TKeyRangePlan::UnkeyedStatement(const std::string &statement)
{
    if (m_incrementalCondition.empty())
        return statement;
    if (statement != m_conditionedStatement)
        m_plainStatement = statement;
    m_conditionedStatement = m_plainStatement + " where " + m_incrementalCondition;
    return m_conditionedStatement;
}

std::string TKeyRangePlan::condition() const
{
    std::string condition = m_partitionCondition;
    if (!m_boundCondition.empty())
        condition += (condition.empty() ? "" : " and ") + m_boundCondition;
    if (!m_incrementalCondition.empty())
        condition += (condition.empty() ? "" : " and ") + m_incrementalCondition;
    return condition;
}

std::string TKeyRangePlan::CountStatement(const std::string &statement) const
{
    const std::string kept = condition();
    return kept.empty() ? statement : m_keySelect + " where " + kept;
}

std::optional<int64_t> TKeyRangePlan::WholeTableEstimate() const
{
    if (!Keyed() || !m_partitionCondition.empty() || !m_incrementalCondition.empty())
        return std::nullopt;
    TUniQuery explained(m_connection);
    explained.Unidirectional = true;
    explained.QueryRecCount = false;
    explained.SQL = "explain select 1 from " + m_table;
    std::optional<int64_t> estimate;
    try {
        explained.Open();
        for (int column = 0; column < explained.FieldCount(); ++column)
            if (SameText(explained.Field(column).Name, "rows") && !explained.Eof())
                estimate = TryStrToInt64(explained.Value(column));
        explained.Close();
    } catch (const Exception &error) {
        // Without an estimate the rows are counted, as they are where none can be made.
        TLog::GetLogger("Global").Debug("TUniDBReader: no row estimate: " + error.Message());
        return std::nullopt;
    }
    TLog::GetLogger("Global").Debug(
        "TUniDBReader: row estimate: " +
        (estimate ? std::to_string(*estimate) : std::string("(none)")));
    return estimate;
}

std::string TKeyRangePlan::quotedKeyList() const
{
    std::string order;
    for (const std::string &key : m_keyColumns)
        order += (order.empty() ? "" : ", ") + m_helper->QuoteColumnName(key);
    return order;
}

TParentRange TKeyRangePlan::ParentRange() const
{
    // (k1, k2) > (v1, v2) spelled as ranges of the key's index: k1 > v1 or (k1 = v1 and
    // k2 > v2), which every server version reads by the index.
    std::string after;
    for (size_t last = 0; last < m_lastKey.size(); ++last) {
        std::string term;
        for (size_t key = 0; key <= last; ++key)
            term += (term.empty() ? "" : " and ") +
                    m_helper->QuoteColumnName(m_keyColumns[static_cast<int>(key)]) +
                    (key == last ? " > " : " = ") +
                    KeyColumnLiteral(m_keyFields[key], m_lastKey[key]);
        after += (after.empty() ? "(" : " or (") + term + ")";
    }
    std::string where = condition();
    if (!after.empty())
        where += where.empty() ? after : " and (" + after + ")";
    return TParentRange{m_keyColumns, m_table, where, quotedKeyList(), m_rangeRows};
}

std::string TKeyRangePlan::RangeStatement() const
{
    const TParentRange range = ParentRange();
    std::string statement = m_keySelect;
    if (!range.Where.empty())
        statement += " where " + range.Where;
    statement += " order by " + range.Order + " limit " + std::to_string(range.Limit);
    TLog::GetLogger("Global").Debug("TUniDBReader: key range: " + statement);
    return statement;
}

void TKeyRangePlan::LocateKeys(const TUniQuery &query)
{
    m_keyFields.clear();
    m_keyPositions.clear();
    const std::vector<TUniField> &fields = query.Fields();
    for (const std::string &key : m_keyColumns) {
        const auto found =
            std::find_if(fields.begin(), fields.end(),
                         [&key](const TUniField &field) { return SameText(field.Name, key); });
        if (found == fields.end())
            throw EInvalidOperation("The key column " + key + " is not read by: " + query.SQL);
        m_keyFields.push_back(*found);
        m_keyPositions.push_back(static_cast<int>(found - fields.begin()));
    }
}

void TKeyRangePlan::StartAfter(const std::string &key)
{
    // The key's literals take the types of its columns, known once a range is open.
    m_lastKey = keyValues(key, m_keyColumns);
    TLog::GetLogger("Global").Debug("TUniDBReader: resumed after " + key);
}

void TKeyRangePlan::PassCurrentRow(const TUniQuery &query)
{
    m_lastKey.resize(m_keyPositions.size());
    for (size_t key = 0; key < m_keyPositions.size(); ++key)
        m_lastKey[key].assign(query.Value(m_keyPositions[key]));
}

void TKeyRangePlan::RowKeyTexts(const TUniQuery &query, std::vector<std::string_view> &texts) const
{
    texts.clear();
    for (const int position : m_keyPositions)
        texts.push_back(query.Value(position));
}

std::string TKeyRangePlan::RowKey(const TUniQuery &query) const
{
    // Asked for every row: SettledKey writes the few keys it is told in hex.
    std::string key;
    for (const int position : m_keyPositions) {
        const std::string_view value = query.Value(position);
        key += std::to_string(value.size());
        key += ':';
        key += value;
    }
    return key;
}

std::string TKeyRangePlan::SettledKey(const std::string &rowKey)
{
    TStringList texts;
    size_t at = 0;
    while (at < rowKey.size()) {
        const size_t colon = rowKey.find(':', at);
        if (colon == std::string::npos)
            throw EInvalidOperation("TUniDBReader: a row key without its values' lengths");
        const size_t length = std::stoul(rowKey.substr(at, colon - at));
        texts.Add(HexText(std::string_view(rowKey).substr(colon + 1, length)));
        at = colon + 1 + length;
    }
    return texts.CommaText();
}

std::string TKeyRangePlan::partitionCondition(const TDBReader &settings)
{
    const TKeyPartition &partition = settings.Partition;
    if (!partition.IsSplit())
        return std::string();
    const std::string column = m_helper->QuoteColumnName(settings.KeyColumns[0]);
    const std::vector<std::string> bounds = partitionBounds(partition, m_table, column);
    const auto number = static_cast<size_t>(partition.Number);
    std::string condition;
    if (bounds.empty()) {
        // An empty table: the first part takes whatever comes, the others nothing.
        if (number > 1)
            condition = "1 = 0";
    } else {
        if (number > 1)
            condition = column + " >= " + bounds[number - 2];
        if (number <= bounds.size())
            condition += (condition.empty() ? "" : " and ") + column + " < " + bounds[number - 1];
    }
    TellRun(TLogLevel::Info, "Partition " + partition.Text() + " of " + m_table + ": " +
                                 (condition.empty() ? std::string("every row") : condition));
    return condition;
}

std::vector<std::string> TKeyRangePlan::partitionBounds(const TKeyPartition &partition,
                                                        const std::string &table,
                                                        const std::string &column)
{
    const int64_t rows =
        TryStrToInt64(m_connection->QueryValue("select count(*) from " + table)).value_or(0);
    if (rows == 0)
        return {};
    const int count = partition.Count;
    TUniQuery query(m_connection);
    query.SQL = "select " + column + " from " + table + " order by " + column + " limit 1";
    query.Open();
    const TFieldType type = query.Field(0).DataType;
    query.Close();
    std::vector<std::string> bounds;
    const auto evenly = [&](const std::string &boundOf) {
        // One statement for all bounds: min and max come from the key's index.
        std::string select;
        for (int part = 1; part < count; ++part) {
            const std::string share = std::to_string(part) + " / " + std::to_string(count);
            select += (select.empty() ? "" : ", ") + ReplaceAll(boundOf, "%share", share);
        }
        query.SQL = "select " + select + " from " + table;
        query.Open();
        for (int part = 0; part + 1 < count; ++part)
            bounds.push_back(KeyColumnLiteral(query.Field(part), std::string(query.Value(part))));
        query.Close();
    };
    if (!partition.ByValues && IsIntegerType(type)) {
        // The span as a decimal, which neither end of a BIGINT's range overflows.
        evenly("cast(min(" + column + ") + floor((cast(max(" + column +
               ") as decimal(65, 0)) - min(" + column + ")) * %share) as decimal(65, 0))");
        return bounds;
    }
    if (!partition.ByValues && (type == TFieldType::ftDate || type == TFieldType::ftDateTime)) {
        evenly("min(" + column + ") + interval floor(timestampdiff(second, min(" + column +
               "), max(" + column + ")) * %share) second");
        return bounds;
    }
    // Any other key, a text above all, by its values: the first key value of each part's share
    // of the rows, read along the key's index.
    for (int part = 1; part < count; ++part) {
        const int64_t offset = rows * part / count;
        query.SQL = "select " + column + " from " + table + " order by " + column +
                    " limit 1 offset " + std::to_string(offset);
        query.Open();
        if (query.Eof())
            throw Exception("The table " + table +
                            " has fewer rows than it had a moment ago: " + query.SQL);
        bounds.push_back(KeyColumnLiteral(query.Field(0), std::string(query.Value(0))));
        query.Close();
    }
    return bounds;
}
