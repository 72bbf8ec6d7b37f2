#pragma once

#include "UMongoQueryText.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMongoWire;
class TMongoWireQuery;

// What a run (or a "load more") has done so far, for the query window's status line.
struct TMongoQueryStatus
{
    // Documents read from a server cursor by this run, "load more" included (find, findOne,
    // aggregate). A command's result (a count, a reply) is no document and leaves it 0.
    int64_t RecordCount = 0;
    // Results handed to OnResults by this call.
    int64_t ResultCount = 0;
    // Seconds this run has taken so far, "load more" included.
    double ElapsedSeconds = 0;
    // The page ended while the server's cursor stays open: LoadMore reads the next page. (The
    // server does not say whether anything is left, so that page may turn out empty.)
    bool MoreAvailable = false;
    // Stop ended the reading; the server's cursor is released.
    bool Stopped = false;
    // A write or a drop that OnConfirm did not allow: nothing was sent.
    bool Declined = false;
};

// Runs shell query texts on one wire, one at a time, and hands each result over as indented
// JSON (PrettyJson) as soon as its batch arrives.
//
// How the query window uses it:
//   1. On the GUI thread: ParseMongoQueryText (no server involved). EMongoQueryTextError: show
//      its message; nothing was sent. Kind() tells whether the text reads, writes or drops;
//      Describe() names what a confirmation question should name.
//   2. On a worker thread: Run (parsed text). Results arrive through OnResults, called on the
//      worker thread with each batch of entries (one indented JSON text per result; an entry
//      may span several lines); forward them to the GUI thread (queued signal). Run returns
//      when the run ends or the page is full.
//   3. Writes and drops: Run calls OnConfirm (on the worker thread) before it sends anything;
//      false, or no OnConfirm, declines the run (status Declined). The window either asks
//      before step 2 and lets OnConfirm give that answer, or asks from OnConfirm through a
//      blocking queued call.
//   4. Status line: RecordCount and ElapsedSeconds ("First " + RecordCount + " records in " +
//      seconds + " seconds. "); RecordCount 0 and no results: "Empty". MoreAvailable: a find
//      without a limit (or an aggregate) stopped after PageSize documents; say so and offer
//      LoadMore, which reads the next page from the still open cursor on a worker thread.
//   5. Stop, from any thread: the worker checks it between documents and before each batch is
//      asked for, releases the server's cursor and returns with Stopped. A round trip already
//      under way is waited for; batches are BatchSize documents, so that takes well under a
//      second on a sound connection.
//   6. "View Collection" and the convert page's "View" build their text with
//      CollectionShellText (UMongoUtil.h), so that any collection name reads back; the tree's
//      "Drop Collection" calls TMongoConnection::DropCollection.
// Run, LoadMore and Release must not overlap (one worker at a time); Stop may come at any time.
// Destroy the runner only when no call is under way (Stop, then wait for the worker). The wire
// may serve other requests meanwhile (the tree, another window): each round trip takes turns.
// Errors of the server, the wire or the JSON conversion propagate out of Run and LoadMore after
// the cursor was released; their message is what the window shows.
class TMongoQueryRunner
{
public:
    // Documents a find without a limit, or an aggregate, reads before it waits for LoadMore.
    static constexpr int64_t DefaultPageSize = 1000;
    // The most documents one server round trip asks for.
    static constexpr int32_t BatchSize = 200;

    explicit TMongoQueryRunner(TMongoWire &wire);
    // Releases an open cursor.
    ~TMongoQueryRunner();
    TMongoQueryRunner(const TMongoQueryRunner &) = delete;
    TMongoQueryRunner &operator=(const TMongoQueryRunner &) = delete;

    std::function<bool(const TMongoQueryText &query)> OnConfirm;
    std::function<void(std::vector<std::string> &entries)> OnResults;
    // How a result (a document, or a command's single value) becomes its entry's text;
    // PrettyJson when not set.
    std::function<std::string(const TVariant &value)> FormatResult;
    int64_t PageSize = DefaultPageSize;

    // Releases the previous run's cursor, then runs the text.
    TMongoQueryStatus Run(const TMongoQueryText &query);
    // The next page of a run whose status said MoreAvailable; nothing without one.
    TMongoQueryStatus LoadMore();
    // Thread-safe.
    void Stop() { m_stopRequested = true; }
    // Releases the server's cursor of the last run, if one is open.
    void Release();
    bool HasMore() const;
    // The server's cursor kept open for LoadMore; 0 when none.
    int64_t CursorID() const;

private:
    void readPage();
    void runCommand(const TMongoQueryText &query);
    void deliver(std::vector<std::string> &entries);
    std::string format(const PBSONDocument &document) const;
    std::string format(const TVariant &value) const;
    // Releases the cursor after a failure without hiding the failure.
    void releaseAfterFailure() noexcept;

    TMongoWire &m_wire;
    std::unique_ptr<TMongoWireQuery> m_cursor;
    // Documents the run's limit still allows; -1: no limit, pages of PageSize.
    int64_t m_limitLeft = -1;
    TMongoQueryStatus m_status;
    std::atomic<bool> m_stopRequested{false};
};
