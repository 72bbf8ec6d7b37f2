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
    TellRun(TLogLevel::Info, text);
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
    m_texts.Prepare(m_query->Fields(), 0, m_query->Fields().size(), m_zone.get());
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
    m_texts.Report();
    // The digits of a large binary value (a preview's) would stay through the run that
    // follows on this reader, which gives binary values as bytes.
    m_texts.ReleaseLargeBuffers();
    FieldNames.Clear();
    m_query->Close();
    RecordCount = 0;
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
    // An embedded column has no text: its rows come through NestedRows.
    if (index >= m_embeddedFrom) [[unlikely]]
        return std::string_view();
    return m_texts.Text(static_cast<size_t>(index), m_query->Value(index));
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
    return index >= 0 && index < m_embeddedFrom && m_texts.GivesBytes(static_cast<size_t>(index));
}

std::string_view TUniDBReader::BytesValue(int index)
{
    return m_query->Value(index);
}

bool TUniDBReader::GivesNestedRows(int index)
{
    return index >= m_embeddedFrom &&
           static_cast<size_t>(index - m_embeddedFrom) < Embeddings.size();
}

TNestedRows &TUniDBReader::NestedRows(int index)
{
    const auto embedding = static_cast<size_t>(index - m_embeddedFrom);
    // A sample of the first rows reads no embedded rows: only a read along the key does.
    if (!GivesNestedRows(index) || m_keyRangeRows == 0 || embedding >= m_embedded.size() ||
        !HasData())
        throw EInvalidOperation("TUniDBReader: the column " + std::to_string(index) +
                                " has no embedded rows to read here");
    return m_embedded[embedding]->RowsOf(m_rowsInRange + 1, m_zone.get());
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
        return std::string_view();
    if (m_texts.IsDate(static_cast<size_t>(index)))
        return m_query->Value(index);
    return valueOf(index);
}
