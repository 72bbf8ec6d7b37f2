/*
 * Reads a MySQL source forward-only and hands out its values as text for conversion. Open either
 * runs the statement as a script whose last result becomes the query read, or, when the key range
 * plan makes the read keyed, reads the table range by range and reopens the query for each next
 * range. Column texts come from m_texts, prepared once the fields are known and with the source
 * zone of that open. Columns from m_embeddedFrom on are embedded rows, read per parent key. Row
 * counts come from the query itself, a count taken before streaming, a side count on another
 * connection, or the server's estimate; a count that would end a streaming result is refused.
 */
#include "UUniDBReader.h"

#include "UDBHelper.h"
#include "UDBObjectFactory.h"
#include "UDateUtils.h"
#include "UExceptionStat.h"
#include "ULog.h"
#include "USideRowCount.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UUniScript.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

// The script writes its result into m_query, so whatever its last statement returns is what the
// reader reads.
TUniDBReader::TUniDBReader()
    : m_query(std::make_unique<TUniQuery>()), m_script(std::make_unique<TUniScript>())
{
    m_query->TrimFixedChar = false;
    m_query->Unidirectional = true;
    m_query->QueryRecCount = true;
    m_script->DataSet = m_query.get();
    // A failing statement is logged twice, then passed to OnUnhandledError or, without one, shown;
    // the script always goes on, and Open decides afterwards whether the read failed.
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
    // Only a TUniConnection can drive this reader; any other connection is refused before any
    // state changes.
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
    // The helper is chosen by the connection's provider name; Open refuses to run until both the
    // connection and the helper are set.
    m_helper = TDBObjectFactory::CreateDBHelper(connection->ProviderName());
}

// A fresh query replaces the old one on each Open and keeps only the old QueryRecCount flag. The
// script is repointed at it, or it would write into the destroyed query.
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
    // A side count left from an earlier read is stopped before any new statement is sent.
    stopSideCount();
    prepareZone();
    newQuery();
    // The mark is cleared before Begin, so a plan that throws leaves no mark from an earlier read.
    IncrementalMark.reset();
    m_plan.Begin(*this, *m_connection, *m_helper);
    IncrementalMark = m_plan.IncrementalMark();
    // Embedded rows are read along the table's key, so a plan without a key is refused with
    // EmbeddingRefusal's text.
    if (!Embeddings.empty() && !m_plan.Keyed())
        throw Exception(EmbeddingRefusal(SchemaName, TableName));
    if (m_plan.Keyed()) {
        openKeyed();
        return;
    }
    Statement = m_plan.UnkeyedStatement(Statement);
    const std::string lower = LowerCase(Statement);
    // The tests run on the lower-cased text, so "DECLARE " also matches. Example: "select * from
    // t" is read unidirectionally and counted by the query, while a statement containing " pivot"
    // is not counted by it.
    m_query->Unidirectional = lower.find("declare ") == std::string::npos;
    m_query->QueryRecCount =
        lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
    // The connection cannot count while the rows stream, so a statement the query cannot
    // count itself is counted first.
    m_precount.reset();
    m_precountStatement.clear();
    // mayEndStream is true because nothing streams yet: newQuery has just closed the previous
    // query.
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
        // The last error is rethrown with its code only when it belongs to the statement the query
        // holds; otherwise the script ran but left nothing to read.
        if (!errors.empty() && errors.back().Statement.Text == m_query->SQL)
            throw EUniError(errors.back().Message, errors.back().ErrorCode);
        throw Exception("The statement returns no rows to read: " +
                        (m_query->SQL.empty() ? Statement : m_query->SQL));
    }
    fillFieldNames();
    CalcRecordCount();
    // RecNo is 1-based at the first row; GotoIndex and Next count on that.
    RecNo = 1;
}

void TUniDBReader::openKeyed()
{
    m_precountStatement = Statement;
    m_precount.reset();
    m_estimate.reset();
    if (m_plan.BoundedByKey()) {
        // The key bounds the read: the count is only the progress's total, taken beside it,
        // or, for a large whole table, estimated.
        m_sideCountStatement = "select count(1) from (" + m_plan.CountStatement(Statement) + ") a";
        const std::optional<int64_t> estimate = m_plan.WholeTableEstimate();
        // Example: an estimate of 250000 is at least EstimatedTotalFrom (10000), so it becomes the
        // total, capped at INT_MAX. An estimate of 9000, or none at all, starts a side count now.
        if (estimate && *estimate >= EstimatedTotalFrom)
            m_estimate = static_cast<int>(std::min<int64_t>(*estimate, INT_MAX));
        else
            m_sideCount = std::make_unique<TSideRowCount>(*m_connection, m_sideCountStatement);
    } else {
        // The count bounds the read: it is taken before the rows stream.
        m_precount = countWithStatement(true, m_plan.CountStatement(Statement));
    }
    m_embedded.clear();
    // One TEmbeddedRows is made per embedding, in Embeddings' order, so column m_embeddedFrom + i
    // maps to m_embedded[i].
    for (const TEmbedding &embedding : Embeddings)
        m_embedded.push_back(
            std::make_unique<TEmbeddedRows>(embedding, SchemaName, *m_connection, *m_helper));
    // The first range is opened before the names are filled and the keys located, since both read
    // the query's fields. When a resume point is given, the range is reopened to start past it.
    openKeyRange();
    fillFieldNames();
    m_plan.LocateKeys(*m_query);
    if (!ResumeAfter.empty()) {
        m_plan.StartAfter(ResumeAfter);
        openKeyRange();
    }
    CalcRecordCount();
    RecNo = 1;
}

bool TUniDBReader::TracksSettledRows()
{
    return m_plan.Keyed() && static_cast<bool>(OnSettledKey);
}

std::string TUniDBReader::RowKey()
{
    return m_plan.RowKey(*m_query);
}

void TUniDBReader::RowsSettledThrough(const std::string &key)
{
    if (OnSettledKey)
        OnSettledKey(TKeyRangePlan::SettledKey(key));
}

void TUniDBReader::openKeyRange()
{
    // Each embedding gets the new range's parent bounds before the query reopens. The range
    // counter restarts for Next's end-of-range test.
    const std::string statement = m_plan.RangeStatement();
    const TParentRange range = m_plan.ParentRange();
    for (const std::unique_ptr<TEmbeddedRows> &embedded : m_embedded)
        embedded->SetRange(range);
    m_query->Close();
    m_query->Unidirectional = true;
    m_query->QueryRecCount = false;
    m_query->SQL = statement;
    m_query->Open();
    m_rowsInRange = 0;
}

void TUniDBReader::OpenFirst(int rowCount)
{
    // A query source is opened as a full read; rowCount does not limit it.
    if (SourceKind == "Query") {
        Open();
        return;
    }
    stopSideCount();
    // With the plan cleared this sample is unkeyed, so Next never switches ranges and NestedRows
    // refuses it.
    m_plan.Clear();
    prepareZone();
    const std::string table = m_helper->QualifiedName(SchemaName, TableName);
    // Example: if QualifiedName gives X, "select a, b from X" is a whole-table read, but "select a
    // from X where a > 1" is not.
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
    // A failure whose trimmed message is "Invalid expression" is retried once. Any other failure,
    // or a second failure, propagates.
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
    // The session is switched to UTC before anything is read. The zone object is rebuilt only when
    // its trimmed name changes, so repeated reads in one zone reuse it, and an empty name drops
    // it.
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
    // A negative KeyExtraColumns counts as none. Example: 7 columns with 2 added hands out 5; when
    // added is not below the column count, all columns are handed out.
    const auto added = static_cast<size_t>(std::max(0, KeyExtraColumns));
    const size_t handedOut = m_plan.Keyed() && added < columns ? columns - added : columns;
    // Names stay until Close clears them. Embedded columns follow the table's own, starting at
    // m_embeddedFrom.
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
    // Example: "select a from t" is counted as "select count(1) from (select a from t) a".
    const std::string countStatement = "select count(1) from (" + statement + ") a";
    // With mayEndStream false no count is sent while rows remain unread. Failures and non-integer
    // answers are logged and give no count.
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
    if (m_plan.Keyed()) {
        // A keyed read's total is the side count's arrival if there is one, else the estimate,
        // else the precount, else -1.
        RecordCount = m_sideCount ? m_sideCount->Arrived()
                      : m_estimate ? *m_estimate
                                   : m_precount.value_or(-1);
        return;
    }
    // The query's own count is tried only for a single select it may count while it is active. If
    // that fails with rows still unread, -1 stands; if it fails at the end, the steps below are
    // tried.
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
    // A precount taken for this very statement is used. When one was attempted for it and failed,
    // -1 stands instead of counting again.
    if (m_precount && m_precountStatement == Statement) {
        RecordCount = *m_precount;
        return;
    }
    if (!m_precountStatement.empty() && m_precountStatement == Statement) {
        RecordCount = -1;
        return;
    }
    // A late count is the last resort, and it is refused while rows still stream.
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
    // The names are cleared so the next open fills them from its own columns.
    FieldNames.Clear();
    m_query->Close();
    stopSideCount();
    m_estimate.reset();
    RecordCount = 0;
}

void TUniDBReader::stopSideCount()
{
    if (!m_sideCount)
        return;
    m_sideCount->Stop(m_connection);
    m_sideCount.reset();
}

int TUniDBReader::RowCount()
{
    // The exact figure is asked for (a row window, a check of the rows written): the table
    // is counted after all, beside the rows still streaming.
    if (m_estimate && !m_sideCount)
        m_sideCount = std::make_unique<TSideRowCount>(*m_connection, m_sideCountStatement);
    if (m_sideCount)
        RecordCount = m_sideCount->Wait();
    return RecordCount;
}

int TUniDBReader::RowCountSoFar()
{
    if (m_sideCount)
        RecordCount = m_sideCount->Arrived();
    return RecordCount;
}

bool TUniDBReader::RowCountEstimated()
{
    // The total is reported as an estimate only until RowCount starts the exact count.
    return m_estimate && !m_sideCount;
}

bool TUniDBReader::BoundsItsRead()
{
    return m_plan.BoundedByKey();
}

void TUniDBReader::GotoIndex(int index)
{
    TLog::GetLogger("Global").Debug(
        "TUniDBReader.GotoIndex, param index: " + std::to_string(index) + ", self index: " +
        std::to_string(RecNo) + ", RecNo: " + std::to_string(m_query ? m_query->RecNo() : 0));
    // Nothing is rewound: the read is forward-only, so asking for the first row again only checks
    // that rows remain.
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
    if (m_plan.Keyed() && ++m_rowsInRange == m_plan.RangeRows()) {
        m_plan.PassCurrentRow(*m_query);
        openKeyRange();
        return;
    }
    m_query->Next();
}

inline std::string_view TUniDBReader::valueOf(int index)
{
    // An embedded column has no text: its rows come through NestedRows.
    if (index >= m_embeddedFrom) [[unlikely]]
        return std::string_view();
    // Texts are built from the query's value for the column, using the per-column buffers that
    // fillFieldNames prepared.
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
    // Embedded columns and indexes outside the table's own columns never give bytes.
    return index >= 0 && index < m_embeddedFrom && m_texts.GivesBytes(static_cast<size_t>(index));
}

std::string_view TUniDBReader::BytesValue(int index)
{
    // These are the query's raw bytes, without the text conversion that Value applies.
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
    if (!GivesNestedRows(index) || !m_plan.Keyed() || embedding >= m_embedded.size() || !HasData())
        throw EInvalidOperation("TUniDBReader: the column " + std::to_string(index) +
                                " has no embedded rows to read here");
    // The parent key texts are refilled from the current row into a reused vector. m_rowsInRange +
    // 1 is the current row's 1-based place in its range.
    m_plan.RowKeyTexts(*m_query, m_parentKey);
    return m_embedded[embedding]->RowsOf(m_rowsInRange + 1, m_parentKey, m_zone.get());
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
    // Date columns skip m_texts, whose date text is moved to UTC, and give the query's value as it
    // came.
    if (m_texts.IsDate(static_cast<size_t>(index)))
        return m_query->Value(index);
    return valueOf(index);
}
