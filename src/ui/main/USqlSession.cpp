/*
 * Runs a SQL window's statements on the worker side. TResultRow packs a row's values into one byte
 * string plus a list of end offsets. TSqlConnectionSettings copies a logon's connection fields to
 * and from a TUniConnection, and PlanRun decides whether text opens as a query or runs as a
 * script. TSqlSession runs the text on its main connection, reads the first chunk of any open
 * result, and lets Fetch continue that result only while its result id is still current; key
 * lookups and edits use the side connection. TStatementStopper calls an interrupt function again
 * and again on its own thread until Finish.
 */
#include "USqlSession.h"

#include "UDBHelper.h"
#include "ULog.h"
#include "UStringUtils.h"

#include <algorithm>

// The byte buffer is reserved once for the total length of all field values, so the appends below
// do not reallocate.
TResultRow TResultRow::FromQuery(const TUniQuery &query)
{
    TResultRow row;
    const int count = query.FieldCount();
    row.m_ends.reserve(count);
    size_t size = 0;
    for (int field = 0; field < count; ++field)
        size += query.Value(field).size();
    row.m_bytes.reserve(size);
    for (int field = 0; field < count; ++field)
        row.add(query.IsNull(field) ? std::nullopt
                                    : std::optional<std::string_view>(query.Value(field)));
    return row;
}

TResultRow TResultRow::FromValues(const TRowValues &values)
{
    TResultRow row;
    row.m_ends.reserve(values.size());
    for (const std::optional<std::string> &value : values)
        row.add(value ? std::optional<std::string_view>(*value) : std::nullopt);
    return row;
}

// A NULL appends no bytes, so its end repeats the previous end with NullBit set: "ab", NULL, "c"
// give the bytes "abc" and the ends 2, 2|NullBit, 3.
void TResultRow::add(const std::optional<std::string_view> &value)
{
    if (value)
        m_bytes.append(*value);
    const auto end = static_cast<uint32_t>(m_bytes.size());
    m_ends.push_back(value ? end : (end | NullBit));
}

bool TResultRow::IsNull(int field) const
{
    // A field index outside the row counts as NULL, so Value returns an empty view instead of
    // indexing past m_ends.
    return field < 0 || field >= Count() || (m_ends[field] & NullBit) != 0;
}

std::string_view TResultRow::Value(int field) const
{
    if (IsNull(field))
        return std::string_view();
    // The start is the previous end with NullBit masked off. With the ends 2, 2|NullBit, 3, field
    // 2 starts at 2 and is 1 byte long.
    const uint32_t start = field == 0 ? 0 : (m_ends[field - 1] & ~NullBit);
    return std::string_view(m_bytes).substr(start, m_ends[field] - start);
}

TRowValues TResultRow::Values() const
{
    TRowValues values;
    values.reserve(m_ends.size());
    for (int field = 0; field < Count(); ++field)
        values.push_back(IsNull(field) ? std::nullopt : std::optional<std::string>(Value(field)));
    return values;
}

TSqlConnectionSettings TSqlConnectionSettings::Of(const TUniConnection &connection,
                                                  const std::string &database)
{
    TSqlConnectionSettings settings;
    settings.ProviderName = connection.ProviderName();
    settings.Server = connection.Server;
    settings.Port = connection.Port;
    settings.Username = connection.Username;
    settings.Password = connection.Password;
    settings.Database = database;
    settings.SpecificOptions = connection.SpecificOptions;
    settings.ConnectTimeout = connection.ConnectTimeout;
    settings.ReadTimeout = connection.ReadTimeout;
    settings.WriteTimeout = connection.WriteTimeout;
    return settings;
}

void TSqlConnectionSettings::ApplyTo(TUniConnection &connection) const
{
    connection.SetProviderName(ProviderName);
    connection.Server = Server;
    connection.Port = Port;
    connection.Username = Username;
    connection.Password = Password;
    connection.Database = Database;
    connection.SpecificOptions = SpecificOptions;
    connection.ConnectTimeout = ConnectTimeout;
    connection.ReadTimeout = ReadTimeout;
    connection.WriteTimeout = WriteTimeout;
}

void PlanRun(TSqlRunRequest &request, const std::string &text, bool singleSelect)
{
    const std::string start = LowerCase(Trim(text));
    const bool pragma = StartsText("pragma", start);
    const std::vector<TScriptStatement> statements = SplitScript(text);
    request.AsQuery = (StartsText("select", start) || pragma) && statements.size() == 1;
    request.CountRecords =
        request.AsQuery && singleSelect && !pragma && start.find(" pivot") == std::string::npos;
    // The query goes without its delimiter; its lines keep their numbers.
    request.Text = request.AsQuery
                       ? std::string(static_cast<size_t>(statements.front().Line - 1), '\n') +
                             statements.front().Text
                       : text;
}

namespace {

// Wraps known settings in a future that is already fulfilled, so both constructors connect through
// the same get() in ensureConnected.
std::shared_future<TSqlConnectionSettings> readySettings(TSqlConnectionSettings settings)
{
    std::promise<TSqlConnectionSettings> known;
    known.set_value(std::move(settings));
    return known.get_future().share();
}

} // namespace

TSqlSession::TSqlSession(TSqlConnectionSettings settings, std::unique_ptr<TDBHelper> helper)
    : TSqlSession(readySettings(std::move(settings)), std::move(helper))
{}

TSqlSession::TSqlSession(std::shared_future<TSqlConnectionSettings> settings,
                         std::unique_ptr<TDBHelper> helper)
    : m_settings(std::move(settings)), m_helper(std::move(helper)), m_query(&m_connection),
      m_script(&m_connection)
{
    m_query.TrimFixedChar = false;
    // Statements of the script that return rows open into m_query, which is why Run checks
    // m_query.Active() after either path.
    m_script.DataSet = &m_query;
}

TSqlSession::~TSqlSession()
{
    m_query.Close();
}

// The lock is taken only for the main connection, the one InterruptStatement also locks.
// m_settings.get() blocks until the settings arrive and rethrows their error on every connect.
void TSqlSession::ensureConnected(TUniConnection &connection)
{
    if (connection.Connected())
        return;
    std::unique_lock<std::mutex> lock(m_connectMutex, std::defer_lock);
    if (&connection == &m_connection)
        lock.lock();
    m_settings.get().ApplyTo(connection);
    connection.Connect();
}

void TSqlSession::Connect()
{
    ensureConnected(m_connection);
}

bool TSqlSession::InterruptStatement()
{
    // When a connect holds the mutex, this returns false instead of waiting; TStatementStopper
    // simply tries again.
    const std::unique_lock<std::mutex> lock(m_connectMutex, std::try_to_lock);
    return lock.owns_lock() && m_connection.InterruptStreaming();
}

std::vector<std::string> TSqlSession::SchemaWords()
{
    ensureConnected(m_connection);
    TUniQuery query(&m_connection);
    query.Unidirectional = false;
    query.SQL = "select table_name from information_schema.tables where table_schema = database() "
                "union select column_name from information_schema.columns "
                "where table_schema = database()";
    query.Open();
    std::vector<std::string> words;
    for (; !query.Eof(); query.Next())
        words.emplace_back(query.Value(0));
    return words;
}

TSqlRunOutcome TSqlSession::Run(const TSqlRunRequest &request)
{
    TSqlRunOutcome outcome;
    // Rows of an earlier result that are still being asked for are no longer wanted.
    ++m_resultId;
    m_query.Close();
    ensureConnected(m_connection);
    if (request.AsQuery)
        runQuery(request, outcome);
    else
        runScript(request, outcome);
    if (m_query.Active())
        readResult(request, outcome);
    outcome.Stopped = m_stop;
    return outcome;
}

namespace {

int firstLineWithText(const std::string &text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + start, '\n'));
}

// A connection the server dropped is made anew by the next statement.
void forgetLostConnection(TUniConnection &connection, const EUniError &error)
{
    if (error.IsConnectionLost())
        connection.Disconnect();
}

} // namespace

void TSqlSession::runQuery(const TSqlRunRequest &request, TSqlRunOutcome &outcome)
{
    m_query.SQL = request.Text;
    m_query.QueryRecCount = request.CountRecords;
    try {
        m_query.Open();
    } catch (const EUniError &error) {
        outcome.Error = error.Message();
        // A query is a single statement, so its error line is its first line with text, which
        // counts the newlines PlanRun put in front.
        outcome.ErrorLine = firstLineWithText(request.Text);
        forgetLostConnection(m_connection, error);
    }
}

void TSqlSession::runScript(const TSqlRunRequest &request, TSqlRunOutcome &outcome)
{
    m_query.QueryRecCount = false;
    m_script.SQL = request.Text;
    // The lambdas capture request and outcome by reference, so they are cleared once Execute
    // returns. Only statements that leave no result open add to Affected, and a negative count
    // adds 0. Progress fires only when the total lands exactly on a multiple of 1000, so a jump
    // from 999 to 1500 reports nothing. The lambda returns false once a stop is requested.
    m_script.AfterExecute = [this, &request, &outcome](const TScriptStatement &) {
        if (!m_query.Active()) {
            outcome.Affected += std::max<int64_t>(0, m_query.RowsAffected());
            if (outcome.Affected > 0 && outcome.Affected % 1000 == 0 && request.OnProgress)
                request.OnProgress(outcome.Affected);
        }
        return !m_stop;
    };
    m_script.OnError = [this, &outcome](const TScriptStatement &statement, const EUniError &error,
                                        TErrorAction &action) {
        outcome.Error = error.Message();
        outcome.ErrorLine = statement.Line;
        forgetLostConnection(m_connection, error);
        // Aborting at the first error keeps ErrorLine on the statement that failed.
        action = TErrorAction::eaAbort;
    };
    m_script.Execute();
    m_script.AfterExecute = nullptr;
    m_script.OnError = nullptr;
}

// A failed count is only logged, and the rows are read anyway. The key lookup uses the side
// connection because the main one is still streaming. Any exception leaves the table read-only,
// with the reason given.
void TSqlSession::readResult(const TSqlRunRequest &request, TSqlRunOutcome &outcome)
{
    outcome.ResultId = m_resultId;
    outcome.Fields = m_query.Fields();
    if (request.AsQuery && request.CountRecords) {
        try {
            outcome.RecordCount = m_query.RecordCount();
        } catch (const EUniError &error) {
            // A result the server cannot count shows without its count.
            TLog::GetLogger("Global").Debug("TSqlSession.Run: no count: " + error.Message());
        }
    }
    TSqlChunk chunk = Fetch(m_resultId, request.FirstRows);
    outcome.Rows = std::move(chunk.Rows);
    outcome.AtEnd = chunk.AtEnd;
    try {
        ensureConnected(m_sideConnection);
        outcome.Table = FindResultTable(m_sideConnection, *m_helper, outcome.Fields);
    } catch (const std::exception &error) {
        outcome.Table = TResultTable();
        outcome.Table.ReadOnlyReason =
            std::string("Read-only: the key of the result could not be read: ") + error.what();
    }
}

TSqlChunk TSqlSession::Fetch(uint64_t resultId, int maxRows)
{
    TSqlChunk chunk;
    // A stale id or a closed query gives an empty chunk, whose AtEnd stays true.
    if (resultId != m_resultId || !m_query.Active())
        return chunk;
    chunk.Rows.reserve(static_cast<size_t>(std::max(0, maxRows)));
    // Reading stops at maxRows, at Eof or on a stop request. A maxRows of 200 over 150 remaining
    // rows gives 150 rows and AtEnd true.
    while (!m_query.Eof() && static_cast<int>(chunk.Rows.size()) < maxRows && !m_stop) {
        chunk.Rows.push_back(TResultRow::FromQuery(m_query));
        m_query.Next();
    }
    chunk.AtEnd = m_query.Eof();
    return chunk;
}

void TSqlSession::Apply(const TResultTable &table, const std::vector<TUniField> &fields,
                        std::vector<TRowChange> &changes)
{
    ensureConnected(m_sideConnection);
    try {
        ApplyRowChanges(m_sideConnection, *m_helper, table, fields, changes);
    } catch (const EUniError &error) {
        // Dropping a lost side connection lets the next Apply reconnect; the error still reaches
        // the caller.
        forgetLostConnection(m_sideConnection, error);
        throw;
    }
}

TStatementStopper::TStatementStopper(std::function<bool()> interrupt)
    : m_interrupt(std::move(interrupt))
{}

TStatementStopper::~TStatementStopper()
{
    // Finish comes before the join, so the loop ends and does not outlive m_interrupt and m_mutex.
    Finish();
    if (m_thread.joinable())
        m_thread.join();
}

void TStatementStopper::Start()
{
    if (Running())
        return;
    // A finished earlier thread is joined first, because assigning to a joinable std::thread calls
    // std::terminate.
    if (m_thread.joinable())
        m_thread.join();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = false;
    }
    m_thread = std::thread([this] { loop(); });
}

void TStatementStopper::Finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_all();
}

void TStatementStopper::loop()
{
    // The interrupt runs at once, without the mutex held, and its result is ignored. The wait
    // lasts up to RepeatMilliseconds, and its predicate catches a Finish that came while the
    // interrupt was running.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_finished) {
        lock.unlock();
        m_interrupt();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(RepeatMilliseconds),
                        [this] { return m_finished; });
    }
}
