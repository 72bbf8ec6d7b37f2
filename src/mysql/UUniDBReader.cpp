#include "UUniDBReader.h"

#include "UDBHelper.h"
#include "UDBObjectFactory.h"
#include "UDateUtils.h"
#include "UExceptionStat.h"
#include "ULog.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UUniScript.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

namespace {

// The character set number of binary strings.
constexpr unsigned BinaryCharset = 63;

enum class TZeroDate
{
    None,
    // 0000-00-00: no date at all, left out.
    Whole,
    // A month or a day of 0 beside a real year, month or day: no date a writer can store, but
    // a value of the source all the same.
    Partial,
};

TZeroDate zeroDateOf(std::string_view value)
{
    // yyyy-mm-dd
    const bool zeroMonth = value[5] == '0' && value[6] == '0';
    const bool zeroDay = value[8] == '0' && value[9] == '0';
    if (!zeroMonth && !zeroDay)
        return TZeroDate::None;
    return value.substr(0, 10) == "0000-00-00" ? TZeroDate::Whole : TZeroDate::Partial;
}

int digitsAt(std::string_view text, size_t position, size_t count)
{
    int value = 0;
    for (size_t index = position; index < position + count; ++index)
        value = value * 10 + (text[index] - '0');
    return value;
}

void putDigits(char *text, size_t position, size_t count, int value)
{
    for (size_t index = position + count; index > position; --index) {
        text[index - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Writes the "yyyy-mm-ddThh:mm:ss" of a server's "yyyy-mm-dd hh:mm:ss" (or of "yyyy-mm-dd",
// at midnight), moved from the zone's wall-clock time to UTC when there is a zone.
void putDateTime(char *text, std::string_view raw, bool hasTime, const TSourceTimeZone *zone)
{
    if (hasTime) {
        std::memcpy(text, raw.data(), 19);
    } else {
        std::memcpy(text, raw.data(), 10);
        std::memcpy(text + 11, "00:00:00", 8);
    }
    text[10] = 'T';
    if (!zone)
        return;
    const int64_t days =
        DaysFromCivil(digitsAt(raw, 0, 4), static_cast<unsigned>(digitsAt(raw, 5, 2)),
                      static_cast<unsigned>(digitsAt(raw, 8, 2)));
    const int64_t clock =
        hasTime ? digitsAt(raw, 11, 2) * 3600 + digitsAt(raw, 14, 2) * 60 + digitsAt(raw, 17, 2)
                : 0;
    const int64_t utc = zone->ToUtcSeconds(days * 86400 + clock);
    const int64_t utcDays = (utc >= 0 ? utc : utc - 86399) / 86400;
    const int64_t second = utc - utcDays * 86400;
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(utcDays, year, month, day);
    // A year before 0 has no four digits: the earliest dates of MySQL's range stay as written
    // there, as they would without a zone.
    if (year < 0 || year > 9999)
        return;
    putDigits(text, 0, 4, year);
    putDigits(text, 5, 2, month);
    putDigits(text, 8, 2, day);
    putDigits(text, 11, 2, static_cast<int>(second / 3600));
    putDigits(text, 14, 2, static_cast<int>(second / 60 % 60));
    putDigits(text, 17, 2, static_cast<int>(second % 60));
}

} // namespace

void PutSourceDateTime(char *text, std::string_view raw, bool hasTime, const TSourceTimeZone *zone)
{
    putDateTime(text, raw, hasTime, zone);
}

namespace {

// The milliseconds of a ".ffffff" fraction, or empty when the fraction is all zeros.
std::string_view millisecondsOf(std::string_view fraction)
{
    if (fraction.find_first_not_of('0') == std::string_view::npos)
        return std::string_view();
    return fraction.substr(0, 3);
}

// A value as the server sent it, written as a literal that the server compares as the stored
// value: numbers as they are, dates and times quoted, strings as hexadecimal bytes (of the
// connection's character set, so that the column's own collation compares them).
std::string columnLiteral(const TUniField &field, const std::string &value)
{
    const auto only = [&value](std::string_view allowed) {
        return !value.empty() && value.find_first_not_of(allowed) == std::string::npos;
    };
    switch (field.DataType) {
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        // An exact number: DECIMAL compared with a quoted text would be compared as a double.
        if (only("0123456789+-."))
            return value;
        break;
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
    throw EInvalidOperation("The column " + field.Name + " of type " +
                            FieldTypeName(field.DataType) +
                            " has a value that is no key: " + value);
}

} // namespace

TUniDBReader::TUniDBReader()
    : m_query(std::make_unique<TUniQuery>()), m_script(std::make_unique<TUniScript>())
{
    m_query->TrimFixedChar = false;
    m_query->Unidirectional = true;
    m_query->QueryRecCount = true;
    m_script->DataSet = m_query.get();
    m_script->OnError = [this](const TScriptStatement &statement, const EUniError &error,
                               TErrorAction &action) {
        TLog::GetLogger("Global").Debug("Script Error: " + statement.Text + "\r\n" +
                                        error.Message());
        TLog::GetLogger("cmdline").Error("Run sql error: " + statement.Text + "\r\n" +
                                         error.Message());
        if (OnUnhandledError)
            OnUnhandledError(error.Message());
        else
            TExceptionStat::ShowError(error.Message());
        action = TErrorAction::eaContinue;
    };
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(IProviderConnection &connection)
{
    auto *uniConnection = dynamic_cast<TUniConnection *>(&connection);
    if (!uniConnection)
        throw EInvalidOperation("TUniDBReader needs a TUniConnection");
    SetConnection(uniConnection);
}

void TUniDBReader::SetConnection(TUniConnection *connection)
{
    m_connection = connection;
    m_query->SetConnection(connection);
    m_query->SpecificOptions.SetValues("FetchAll", "False");
    m_query->QueryRecCount = true;
    m_script->SetConnection(connection);
    m_helper = TDBObjectFactory::CreateDBHelper(connection->ProviderName());
}

void TUniDBReader::newQuery()
{
    const bool recordCount = m_query->QueryRecCount;
    m_query->Close();
    auto query = std::make_unique<TUniQuery>(m_connection);
    query->TrimFixedChar = false;
    query->QueryRecCount = recordCount;
    query->SpecificOptions.SetValues("FetchAll", "False");
    m_query = std::move(query);
    m_script->DataSet = m_query.get();
}

void TUniDBReader::Open()
{
    TLogger &logger = TLog::GetLogger("Global");
    logger.Debug("TUniDBReader.Open");
    logger.Debug(Statement);
    if (!m_connection || !m_helper)
        throw EInvalidOperation("TUniDBReader: no connection");
    prepareZone();
    newQuery();
    m_keyRangeRows = 0;
    prepareIncrementalCondition();
    if (!Embeddings.empty() && !keyed())
        throw Exception(EmbeddingRefusal(SchemaName, TableName));
    if (keyed()) {
        openKeyed();
        return;
    }
    if (!m_incrementalCondition.empty()) {
        // Open may come again for the same configuration: the condition goes in once.
        if (Statement != m_conditionedStatement)
            m_plainStatement = Statement;
        m_conditionedStatement = m_plainStatement + " where " + m_incrementalCondition;
        Statement = m_conditionedStatement;
    }
    const std::string lower = LowerCase(Statement);
    m_query->Unidirectional = lower.find("declare ") == std::string::npos;
    m_query->QueryRecCount =
        lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
    // The connection cannot count while the rows stream, so a statement the query cannot
    // count itself is counted first.
    m_precount.reset();
    m_precountStatement.clear();
    if (!m_helper->IsSingleSelect(m_connection, Statement) || !m_query->QueryRecCount) {
        m_precountStatement = Statement;
        m_precount = countWithStatement(true);
    }
    m_script->SQL = Statement;
    m_script->Execute();
    // Earlier statements of a script may fail and be reported; the last one must give the rows
    // to read, or the item would end "converted" with none.
    if (!m_query->Active()) {
        const std::vector<TScriptError> &errors = m_script->Errors();
        if (!errors.empty() && errors.back().Statement.Text == m_query->SQL)
            throw EUniError(errors.back().Message, errors.back().ErrorCode);
        throw Exception("The statement returns no rows to read: " +
                        (m_query->SQL.empty() ? Statement : m_query->SQL));
    }
    fillFieldNames();
    CalcRecordCount();
    RecNo = 1;
}

void TUniDBReader::prepareIncrementalCondition()
{
    m_incrementalCondition.clear();
    IncrementalMark.reset();
    if (IncrementalColumn.empty() || SourceKind != "Table")
        return;
    const std::string column = m_helper->QuoteColumnName(IncrementalColumn);
    // The mark is taken before any row is read, so that it is never above a row this read
    // missed: a row written while the read runs has a value of at least the mark (the column
    // only grows), and the next run reads from the mark on.
    TUniQuery largest(m_connection);
    largest.Unidirectional = true;
    largest.QueryRecCount = false;
    largest.SQL =
        "select max(" + column + ") from " + m_helper->QualifiedName(SchemaName, TableName);
    largest.Open();
    if (largest.FieldCount() != 1)
        throw EInvalidOperation("The statement returns no value: " + largest.SQL);
    const TUniField field = largest.Field(0);
    if (!largest.Eof() && !largest.IsNull(0))
        IncrementalMark = std::string(largest.Value(0));
    largest.Close();
    TLog::GetLogger("Global").Debug("TUniDBReader: incremental mark: " +
                                    IncrementalMark.value_or("(none)"));
    // ">=", not ">": rows that arrive with the mark's own value after the mark was taken are
    // read by the next run; the rows at the mark read again are written again, unchanged.
    if (IncrementalFrom)
        m_incrementalCondition = column + " >= " + columnLiteral(field, *IncrementalFrom);
}

void TUniDBReader::openKeyed()
{
    // The count of the rows to come, before they stream.
    m_precountStatement = Statement;
    m_partitionCondition = partitionCondition();
    // The part of a split run and the rows past an incremental mark, both or either.
    std::string condition = m_partitionCondition;
    if (!m_incrementalCondition.empty())
        condition += (condition.empty() ? "" : " and ") + m_incrementalCondition;
    m_precount = countWithStatement(true, condition.empty() ? Statement
                                                            : KeySelect + " where " + condition);
    m_keyRangeRows = std::max(1, KeyRangeRows);
    m_lastKey.clear();
    m_embedded.clear();
    for (const TEmbedding &embedding : Embeddings)
        m_embedded.push_back(
            std::make_unique<TEmbeddedRows>(embedding, SchemaName, *m_connection, *m_helper));
    openKeyRange();
    fillFieldNames();
    m_keyPositions.clear();
    const std::vector<TUniField> &fields = m_query->Fields();
    for (const std::string &key : KeyColumns) {
        const auto found =
            std::find_if(fields.begin(), fields.end(),
                         [&key](const TUniField &field) { return SameText(field.Name, key); });
        if (found == fields.end())
            throw EInvalidOperation("The key column " + key + " is not read by: " + m_query->SQL);
        m_keyPositions.push_back(static_cast<int>(found - fields.begin()));
    }
    if (!ResumeAfter.empty()) {
        // The key's literals take the types of its columns, known once a range is open.
        m_lastKey = keyValues(ResumeAfter);
        TLog::GetLogger("Global").Debug("TUniDBReader: resumed after " + ResumeAfter);
        openKeyRange();
    }
    CalcRecordCount();
    RecNo = 1;
}

std::vector<std::string> TUniDBReader::keyValues(const std::string &key) const
{
    TStringList texts;
    texts.SetCommaText(key);
    if (texts.Count() != static_cast<int>(m_keyPositions.size()))
        throw EInvalidOperation("The key " + key + " has not the " +
                                std::to_string(m_keyPositions.size()) + " columns of " +
                                KeyColumns.CommaText());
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

bool TUniDBReader::TracksSettledRows()
{
    return m_keyRangeRows > 0 && static_cast<bool>(OnSettledKey);
}

std::string TUniDBReader::RowKey()
{
    // Asked for every row: the values as they are, each behind its length, which a short key
    // keeps without allocating; RowsSettledThrough writes the few keys it is told in hex.
    std::string key;
    for (const int position : m_keyPositions) {
        const std::string_view value = m_query->Value(position);
        key += std::to_string(value.size());
        key += ':';
        key += value;
    }
    return key;
}

void TUniDBReader::RowsSettledThrough(const std::string &key)
{
    if (!OnSettledKey)
        return;
    TStringList texts;
    size_t at = 0;
    while (at < key.size()) {
        const size_t colon = key.find(':', at);
        if (colon == std::string::npos)
            throw EInvalidOperation("TUniDBReader: a row key without its values' lengths");
        const size_t length = std::stoul(key.substr(at, colon - at));
        texts.Add(HexText(std::string_view(key).substr(colon + 1, length)));
        at = colon + 1 + length;
    }
    OnSettledKey(texts.CommaText());
}

void TUniDBReader::openKeyRange()
{
    std::string order;
    for (const std::string &key : KeyColumns)
        order += (order.empty() ? "" : ", ") + m_helper->QuoteColumnName(key);
    // (k1, k2) > (v1, v2) spelled as ranges of the key's index: k1 > v1 or (k1 = v1 and
    // k2 > v2), which every server version reads by the index.
    std::string after;
    for (size_t last = 0; last < m_lastKey.size(); ++last) {
        std::string term;
        for (size_t key = 0; key <= last; ++key)
            term += (term.empty() ? "" : " and ") + m_helper->QuoteColumnName(KeyColumns[key]) +
                    (key == last ? " > " : " = ") + keyLiteral(key);
        after += (after.empty() ? "(" : " or (") + term + ")";
    }
    std::string where = m_partitionCondition;
    if (!m_incrementalCondition.empty())
        where += (where.empty() ? "" : " and ") + m_incrementalCondition;
    if (!after.empty())
        where += where.empty() ? after : " and (" + after + ")";
    std::string statement = KeySelect;
    if (!where.empty())
        statement += " where " + where;
    statement += " order by " + order + " limit " + std::to_string(m_keyRangeRows);
    TLog::GetLogger("Global").Debug("TUniDBReader: key range: " + statement);
    const TParentRange range{KeyColumns, m_helper->QualifiedName(SchemaName, TableName), where,
                             order, m_keyRangeRows};
    for (const std::unique_ptr<TEmbeddedRows> &embedded : m_embedded)
        embedded->SetRange(range);
    m_query->Close();
    m_query->Unidirectional = true;
    m_query->QueryRecCount = false;
    m_query->SQL = statement;
    m_query->Open();
    m_rowsInRange = 0;
}

void TUniDBReader::readNextKeyRange()
{
    m_lastKey.resize(m_keyPositions.size());
    for (size_t key = 0; key < m_keyPositions.size(); ++key)
        m_lastKey[key].assign(m_query->Value(m_keyPositions[key]));
    openKeyRange();
}

std::string TUniDBReader::keyLiteral(size_t keyIndex) const
{
    return columnLiteral(m_query->Field(m_keyPositions[keyIndex]), m_lastKey[keyIndex]);
}

std::string TUniDBReader::partitionCondition()
{
    if (!Partition.IsSplit())
        return std::string();
    const std::string table = m_helper->QualifiedName(SchemaName, TableName);
    const std::string column = m_helper->QuoteColumnName(KeyColumns[0]);
    const std::vector<std::string> bounds = partitionBounds(table, column);
    const auto number = static_cast<size_t>(Partition.Number);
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
    const std::string text = "Partition " + Partition.Text() + " of " + table + ": " +
                             (condition.empty() ? std::string("every row") : condition);
    TLog::GetLogger("Global").Info(text);
    TLog::GetLogger("cmdline").Info(text);
    return condition;
}

std::vector<std::string> TUniDBReader::partitionBounds(const std::string &table,
                                                       const std::string &column)
{
    const int64_t rows =
        TryStrToInt64(m_connection->QueryValue("select count(*) from " + table)).value_or(0);
    if (rows == 0)
        return {};
    const int count = Partition.Count;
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
            bounds.push_back(columnLiteral(query.Field(part), std::string(query.Value(part))));
        query.Close();
    };
    switch (Partition.ByValues ? TFieldType::ftUnknown : type) {
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeint:
        // The span as a decimal, which neither end of a BIGINT's range overflows.
        evenly("cast(min(" + column + ") + floor((cast(max(" + column +
               ") as decimal(65, 0)) - min(" + column + ")) * %share) as decimal(65, 0))");
        return bounds;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        evenly("min(" + column + ") + interval floor(timestampdiff(second, min(" + column +
               "), max(" + column + ")) * %share) second");
        return bounds;
    default:
        break;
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
        bounds.push_back(columnLiteral(query.Field(0), std::string(query.Value(0))));
        query.Close();
    }
    return bounds;
}

void TUniDBReader::OpenFirst(int rowCount)
{
    if (SourceKind == "Query") {
        Open();
        return;
    }
    m_keyRangeRows = 0;
    prepareZone();
    const std::string table = m_helper->QualifiedName(SchemaName, TableName);
    const bool wholeTable = !TableName.empty() && Statement.ends_with(" from " + table);
    Statement = m_helper->LimitStatement(Statement, rowCount);
    TLogger &logger = TLog::GetLogger("Global");
    logger.Debug("TUniDBReader.OpenFirst");
    logger.Debug(Statement);
    m_query->Close();
    m_query->Unidirectional = true;
    m_query->SQL = Statement;
    m_precount.reset();
    m_precountStatement.clear();
    if (wholeTable) {
        // The server cannot merge a limited derived table into the count: it would copy the
        // first rows' values into a temporary table (0.7 s for ten 16 MB blobs). The table's
        // first rows, without their values, count the same.
        m_query->QueryRecCount = false;
        m_precountStatement = Statement;
        m_precount =
            countWithStatement(true, m_helper->LimitStatement("select 1 from " + table, rowCount));
    }
    try {
        m_query->Open();
    } catch (const Exception &error) {
        if (Trim(error.Message()) != "Invalid expression")
            throw;
        m_query->Open();
    }
    fillFieldNames();
    CalcRecordCount();
}

void TUniDBReader::prepareZone()
{
    m_connection->UseUtcSession();
    const std::string zone = Trim(m_connection->SourceTimeZone);
    if (zone.empty())
        m_zone.reset();
    else if (!m_zone || m_zone->Name() != zone)
        m_zone = std::make_unique<TSourceTimeZone>(zone);
}

void TUniDBReader::fillFieldNames()
{
    // The key columns a keyed read adds after the chosen ones are not handed out.
    const size_t columns = m_query->Fields().size();
    const auto added = static_cast<size_t>(std::max(0, KeyExtraColumns));
    const size_t handedOut = m_keyRangeRows > 0 && added < columns ? columns - added : columns;
    if (FieldNames.IsEmpty()) {
        for (size_t index = 0; index < handedOut && index < m_query->Fields().size(); ++index)
            FieldNames.Add(m_query->Fields()[index].Name);
        m_embeddedFrom = Embeddings.empty() ? INT_MAX : FieldNames.Count();
        for (const TEmbedding &embedding : Embeddings)
            FieldNames.Add(embedding.Field);
    }
    prepareColumns();
}

void TUniDBReader::prepareColumns()
{
    const std::vector<TUniField> &fields = m_query->Fields();
    m_kinds.assign(fields.size(), TValueKind::Plain);
    m_widths.assign(fields.size(), 0);
    m_buffers.resize(fields.size());
    m_dateTexts.assign(fields.size(), TDateText());
    m_zoned.assign(fields.size(), 0);
    m_partialZeroDates.assign(fields.size(), 0);
    for (size_t index = 0; index < fields.size(); ++index) {
        const TUniField &field = fields[index];
        switch (field.DataType) {
        case TFieldType::ftFixedChar:
        case TFieldType::ftFixedWideChar:
            if (!m_query->TrimFixedChar) {
                m_kinds[index] = TValueKind::FixedChar;
                m_widths[index] = field.Size;
            }
            break;
        case TFieldType::ftBytes:
        case TFieldType::ftVarBytes:
        case TFieldType::ftBlob:
        case TFieldType::ftBit:
            m_kinds[index] = TValueKind::Binary;
            break;
        case TFieldType::ftDateTime:
            m_kinds[index] = TValueKind::DateTime;
            m_zoned[index] = m_zone && field.MysqlType != MYSQL_TYPE_TIMESTAMP &&
                             field.MysqlType != MYSQL_TYPE_TIMESTAMP2;
            break;
        case TFieldType::ftDate:
            m_kinds[index] = TValueKind::Date;
            m_zoned[index] = m_zone != nullptr;
            break;
        case TFieldType::ftTime:
            m_kinds[index] = TValueKind::Time;
            break;
        case TFieldType::ftBoolean:
            m_kinds[index] = TValueKind::Boolean;
            break;
        default:
            break;
        }
    }
}

std::optional<int> TUniDBReader::countWithStatement(bool mayEndStream)
{
    return countWithStatement(mayEndStream, Statement);
}

std::optional<int> TUniDBReader::countWithStatement(bool mayEndStream,
                                                    const std::string &statement)
{
    const std::string countStatement = "select count(1) from (" + statement + ") a";
    if (!mayEndStream && m_query->Active() && !m_query->Eof()) {
        // Another statement now would end the streaming result.
        TLog::GetLogger("Global").Debug("count query error: " + countStatement + "\r\n" +
                                        "the result is still being read");
        return std::nullopt;
    }
    try {
        const std::string value = m_connection->QueryValue(countStatement);
        if (const std::optional<int> count = TryStrToInt(value))
            return count;
        throw EConvertError("'" + value + "' is not a valid integer value");
    } catch (const Exception &error) {
        TLog::GetLogger("Global").Debug("count query error: " + countStatement + "\r\n" +
                                        error.Message());
        return std::nullopt;
    }
}

void TUniDBReader::CalcRecordCount()
{
    if (m_keyRangeRows > 0) {
        RecordCount = m_precount.value_or(-1);
        return;
    }
    if (m_helper->IsSingleSelect(m_connection, Statement) && m_query->QueryRecCount &&
        m_query->Active()) {
        try {
            RecordCount = static_cast<int>(m_query->RecordCount());
            return;
        } catch (const Exception &error) {
            // The client counted with the same derived table; saying so is all that is left,
            // since another statement would end the streaming result.
            if (!m_query->Eof()) {
                TLog::GetLogger("Global").Debug("count query error: select count(1) from (" +
                                                Statement + ") a\r\n" + error.Message());
                RecordCount = -1;
                return;
            }
        }
    }
    if (m_precount && m_precountStatement == Statement) {
        RecordCount = *m_precount;
        return;
    }
    if (!m_precountStatement.empty() && m_precountStatement == Statement) {
        RecordCount = -1;
        return;
    }
    RecordCount = countWithStatement(false).value_or(-1);
}

void TUniDBReader::Close()
{
    for (const std::unique_ptr<TEmbeddedRows> &embedded : m_embedded)
        embedded->Close();
    reportPartialZeroDates();
    // The digits of a large binary value (a preview's) would stay through the run that
    // follows on this reader, which gives binary values as bytes.
    for (std::string &buffer : m_buffers) {
        if (buffer.capacity() > LargeBufferBytes)
            std::string().swap(buffer);
    }
    FieldNames.Clear();
    m_query->Close();
    RecordCount = 0;
}

void TUniDBReader::reportPartialZeroDates()
{
    const std::vector<TUniField> &fields = m_query->Fields();
    for (size_t column = 0; column < m_partialZeroDates.size() && column < fields.size();
         ++column) {
        if (m_partialZeroDates[column] == 0)
            continue;
        const std::string text = "Column " + fields[column].Name + ": " +
                                 std::to_string(m_partialZeroDates[column]) +
                                 " dates with a month or day of 0 were kept as the source's text";
        TLog::GetLogger("Global").Warn(text);
        TLog::GetLogger("cmdline").Warn(text);
    }
    m_partialZeroDates.assign(m_partialZeroDates.size(), 0);
}

void TUniDBReader::GotoIndex(int index)
{
    TLog::GetLogger("Global").Debug(
        "TUniDBReader.GotoIndex, param index: " + std::to_string(index) + ", self index: " +
        std::to_string(RecNo) + ", RecNo: " + std::to_string(m_query ? m_query->RecNo() : 0));
    if (index == 1 && RecNo != 1) {
        if (!m_query)
            throw Exception("Query is nil");
        if (!m_query->Active())
            throw Exception("Query is not active");
        if (m_query->Eof())
            throw Exception("Query is end");
    }
    // Past the end there is nothing to walk over: a far index must not spin through numbers.
    while (RecNo < index && HasData())
        Next();
}

bool TUniDBReader::HasData()
{
    return m_query->Active() && !m_query->Eof();
}

void TUniDBReader::Next()
{
    ++RecNo;
    // A full range read to its end: the next one starts after its last key.
    if (m_keyRangeRows > 0 && ++m_rowsInRange == m_keyRangeRows) {
        readNextKeyRange();
        return;
    }
    m_query->Next();
}

inline std::string_view TUniDBReader::valueOf(int index)
{
    if (index >= m_embeddedFrom) [[unlikely]]
        return embeddedValue(index - m_embeddedFrom);
    const std::string_view raw = m_query->Value(index);
    const auto column = static_cast<size_t>(index);
    if (raw.empty() || column >= m_kinds.size() || m_kinds[column] == TValueKind::Plain)
        return raw;
    return convertedValue(column, raw);
}

std::string_view TUniDBReader::FilteredValue(int index)
{
    return valueOf(index);
}

std::string_view TUniDBReader::Value(int index)
{
    return valueOf(index);
}

bool TUniDBReader::GivesBytes(int index)
{
    // An embedded row is one JSON text of its own.
    const auto column = static_cast<size_t>(index);
    return index >= 0 && index < m_embeddedFrom && column < m_kinds.size() &&
           m_kinds[column] == TValueKind::Binary;
}

std::string_view TUniDBReader::BytesValue(int index)
{
    return m_query->Value(index);
}

std::string_view TUniDBReader::embeddedValue(int index)
{
    // A preview reads no embedded rows.
    if (m_keyRangeRows == 0 || static_cast<size_t>(index) >= m_embedded.size() || !HasData())
        return std::string_view();
    return m_embedded[static_cast<size_t>(index)]->TextOf(m_rowsInRange + 1, m_zone.get());
}

std::string TUniDBReader::EmbeddingRefusal(const std::string &schema, const std::string &table)
{
    return "The table " + (schema.empty() ? table : schema + "." + table) +
           " has no primary key or unique key of non-null columns: its rows cannot embed "
           "the rows of other tables, which are read along that key";
}

std::string_view TUniDBReader::SourceText(int index)
{
    if (index >= m_embeddedFrom)
        return embeddedValue(index - m_embeddedFrom);
    const auto column = static_cast<size_t>(index);
    if (column < m_kinds.size() &&
        (m_kinds[column] == TValueKind::DateTime || m_kinds[column] == TValueKind::Date))
        return m_query->Value(index);
    return valueOf(index);
}

std::string_view TUniDBReader::convertedValue(size_t column, std::string_view raw)
{
    std::string &buffer = m_buffers[column];
    switch (m_kinds[column]) {
    case TValueKind::Plain:
        return raw;
    case TValueKind::FixedChar: {
        const size_t length = Utf8Length(raw);
        if (length >= m_widths[column])
            return raw;
        buffer.assign(raw);
        buffer.append(m_widths[column] - length, ' ');
        return buffer;
    }
    case TValueKind::Binary:
        AssignHex(buffer, raw);
        return buffer;
    case TValueKind::DateTime:
    case TValueKind::Date:
        return dateValue(column, raw);
    case TValueKind::Time: {
        const size_t point = raw.find('.');
        return point == std::string_view::npos ? raw : raw.substr(0, point);
    }
    case TValueKind::Boolean:
        for (char byte : raw) {
            if (byte != 0)
                return "True";
        }
        return "False";
    }
    return raw;
}

std::string_view TUniDBReader::dateValue(size_t column, std::string_view raw)
{
    // yyyy-mm-dd hh:mm:ss[.ffffff], or yyyy-mm-dd
    const bool hasTime = m_kinds[column] == TValueKind::DateTime;
    if (raw.size() < (hasTime ? 19u : 10u))
        return std::string_view();
    TDateText &date = m_dateTexts[column];
    // Neighbouring rows often share a date: the text made last is still right.
    if (raw.size() == date.RawSize && std::memcmp(raw.data(), date.Raw, raw.size()) == 0)
        return std::string_view(date.Text, date.Size);
    if (const TZeroDate zero = zeroDateOf(raw); zero != TZeroDate::None)
        return zeroDateValue(column, zero == TZeroDate::Whole, raw);
    putDateTime(date.Text, raw, hasTime, m_zoned[column] ? m_zone.get() : nullptr);
    date.Size = 19;
    if (hasTime && raw.size() > 20) {
        const std::string_view milliseconds = millisecondsOf(raw.substr(20));
        if (!milliseconds.empty()) {
            date.Text[19] = '.';
            std::memcpy(date.Text + 20, milliseconds.data(), milliseconds.size());
            std::memset(date.Text + 20 + milliseconds.size(), '0', 3 - milliseconds.size());
            date.Size = 23;
        }
    }
    date.RawSize = raw.size() <= sizeof(date.Raw) ? static_cast<uint8_t>(raw.size()) : 0;
    std::memcpy(date.Raw, raw.data(), date.RawSize);
    return std::string_view(date.Text, date.Size);
}

std::string_view TUniDBReader::zeroDateValue(size_t column, bool whole, std::string_view raw)
{
    if (whole)
        return std::string_view();
    ++m_partialZeroDates[column];
    return raw;
}
