#pragma once

#include "UResultTable.h"
#include "UStringList.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UUniScript.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TDBHelper;

// One row of a result as read: the values' bytes one after another and where each ends, the
// high bit of an end marking NULL. Two allocations a row, however many columns it has.
class TResultRow
{
public:
    static TResultRow FromQuery(const TUniQuery &query);
    static TResultRow FromValues(const TRowValues &values);

    int Count() const { return static_cast<int>(m_ends.size()); }
    bool IsNull(int field) const;
    std::string_view Value(int field) const;
    TRowValues Values() const;

private:
    static constexpr uint32_t NullBit = 0x80000000u;
    void add(const std::optional<std::string_view> &value);

    std::string m_bytes;
    std::vector<uint32_t> m_ends;
};

// Where a SQL window connects: the settings of the logon's connection, with the schema the
// window starts in.
struct TSqlConnectionSettings
{
    std::string ProviderName;
    std::string Server;
    int Port = 0;
    std::string Username;
    std::string Password;
    std::string Database;
    TStringList SpecificOptions;
    unsigned ConnectTimeout = TUniConnection::DefaultConnectTimeout;
    unsigned ReadTimeout = TUniConnection::DefaultReadTimeout;
    unsigned WriteTimeout = TUniConnection::DefaultWriteTimeout;

    static TSqlConnectionSettings Of(const TUniConnection &connection,
                                     const std::string &database);
    void ApplyTo(TUniConnection &connection) const;
};

// What one Run asks for.
struct TSqlRunRequest
{
    // The text to run, defined values and macros already put in.
    std::string Text;
    // A single select or pragma that opens as a query; anything else runs as a script.
    bool AsQuery = false;
    // Ask the server for the query's row count.
    bool CountRecords = false;
    int FirstRows = 200;
    // Called on the worker after a script statement whenever the affected-row total is a
    // multiple of 1000.
    std::function<void(int64_t affected)> OnProgress;
};

// Decides how the text runs: a text that starts with "select" or "pragma" and holds one
// statement opens as a query (its row count asked when the text is a single select, no pragma
// and holds no " pivot"); anything else runs as a script, statement by statement.
void PlanRun(TSqlRunRequest &request, const std::string &text, bool singleSelect);

// What one Run found.
struct TSqlRunOutcome
{
    // Not 0 when a result is open: the number that later fetches name it by.
    uint64_t ResultId = 0;
    std::vector<TUniField> Fields;
    TResultTable Table;
    std::vector<TResultRow> Rows;
    bool AtEnd = true;
    std::optional<int64_t> RecordCount;
    int64_t Affected = 0;
    // The server's message of the statement that failed, and the line (from 1) of the text
    // where that statement starts; empty and 0 when none failed.
    std::string Error;
    int ErrorLine = 0;
    // The user stopped the run before its end.
    bool Stopped = false;
};

// The rows a fetch read.
struct TSqlChunk
{
    std::vector<TResultRow> Rows;
    bool AtEnd = true;
};

// The server side of one SQL window: its own connection, on which statements run and results
// stream, and a second one, made when first needed, that looks up a result's key and writes
// the grid's edits while a result still streams on the first. Every operation but Stop runs on
// the window's worker thread, one at a time.
class TSqlSession
{
public:
    TSqlSession(TSqlConnectionSettings settings, std::unique_ptr<TDBHelper> helper);
    // The settings arrive later, read by the worker that owns the logon's connection; the
    // first connect waits for them, and every connect fails with their error if they fail.
    TSqlSession(std::shared_future<TSqlConnectionSettings> settings,
                std::unique_ptr<TDBHelper> helper);
    ~TSqlSession();
    TSqlSession(const TSqlSession &) = delete;
    TSqlSession &operator=(const TSqlSession &) = delete;

    const TDBHelper &Helper() const { return *m_helper; }
    void Connect();
    // The table and column names of the window's schema, for the editor's completion.
    std::vector<std::string> SchemaWords();
    TSqlRunOutcome Run(const TSqlRunRequest &request);
    // Up to maxRows further rows of the open result; none when the result is no longer the
    // one named or the user stopped.
    TSqlChunk Fetch(uint64_t resultId, int maxRows);
    void Apply(const TResultTable &table, const std::vector<TUniField> &fields,
               std::vector<TRowChange> &changes);

    // Any thread. A new job clears the request; Stop asks for the end of the running one.
    void ClearStop() { m_stop = false; }
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // Any thread: asks the server, over a connection of its own, to end the statement that
    // runs on the window's connection. False when nothing could be ended.
    bool InterruptStatement();

private:
    void ensureConnected(TUniConnection &connection);
    void runQuery(const TSqlRunRequest &request, TSqlRunOutcome &outcome);
    void runScript(const TSqlRunRequest &request, TSqlRunOutcome &outcome);
    void readResult(const TSqlRunRequest &request, TSqlRunOutcome &outcome);

    std::shared_future<TSqlConnectionSettings> m_settings;
    std::unique_ptr<TDBHelper> m_helper;
    // Held while the window's connection is made or closed, so that Stop never reads it
    // half-made.
    std::mutex m_connectMutex;
    TUniConnection m_connection;
    TUniConnection m_sideConnection;
    TUniQuery m_query;
    TUniScript m_script;
    std::atomic<bool> m_stop{false};
    uint64_t m_resultId = 0;
};

// Asks, over and over until Finish, for the end of whatever statement a session runs: a stop
// that arrives between two statements (a row count and its select, two statements of a
// script) still ends the next one.
class TStatementStopper
{
public:
    explicit TStatementStopper(std::function<bool()> interrupt);
    ~TStatementStopper();
    TStatementStopper(const TStatementStopper &) = delete;
    TStatementStopper &operator=(const TStatementStopper &) = delete;

    void Start();
    void Finish();
    bool Running() const { return m_thread.joinable() && !m_finished; }

    static constexpr int RepeatMilliseconds = 300;

private:
    void loop();

    std::function<bool()> m_interrupt;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = true;
    std::thread m_thread;
};
