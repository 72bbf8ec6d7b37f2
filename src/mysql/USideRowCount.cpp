/*
 * Runs a count statement on a second connection in a worker thread and publishes the result
 * through an atomic, while Wait blocks on a condition variable until the thread ends. Stop and the
 * worker share three flags under one mutex. These flags decide whether the server is asked to kill
 * the query and whether the handle may be cancelled.
 */
#include "USideRowCount.h"

#include "UExceptions.h"
#include "ULog.h"
#include "UStringUtils.h"

#include <mysql.h>

#include <optional>

TSideRowCount::TSideRowCount(const TUniConnection &logon, std::string countStatement)
    : m_statement(std::move(countStatement))
{
    m_connection.TakeLogonOf(logon);
    m_thread = std::thread([this] { run(); });
}

TSideRowCount::~TSideRowCount()
{
    // With no killer, destruction only cancels a running count and joins the thread; after an
    // earlier Stop the thread is no longer joinable, so nothing more happens.
    Stop(nullptr);
}

int TSideRowCount::Wait()
{
    std::unique_lock lock(m_mutex);
    m_endedChanged.wait(lock, [this] { return m_ended; });
    return m_count.load(std::memory_order_acquire);
}

void TSideRowCount::Stop(TUniConnection *killer)
{
    unsigned long threadId = 0;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        // No thread id is taken before the worker sets m_counting; in that case the worker later
        // sees m_stopped and skips the query.
        if (!m_ended && m_counting)
            threadId = mysql_thread_id(m_connection.Handle());
    }
    if (threadId != 0 && killer && killer->Connected()) {
        try {
            killer->ExecSQL("kill query " + std::to_string(threadId));
        } catch (const Exception &error) {
            // The count ended meanwhile, or the server refused: the connection below stops
            // waiting for it either way.
            TLog::GetLogger("Global").Debug("TUniDBReader: stopping the row count: " +
                                            error.Message());
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // This is checked again because the count may have ended while the kill ran. The worker
        // clears m_counting and disconnects in one locked step, so a handle cancelled here is
        // still connected.
        if (!m_ended && m_counting)
            mariadb_cancel(m_connection.Handle());
    }
    if (m_thread.joinable())
        m_thread.join();
}

void TSideRowCount::run()
{
    TLogger &logger = TLog::GetLogger("Global");
    try {
        m_connection.Connect();
        bool stopped = false;
        {
            std::lock_guard lock(m_mutex);
            stopped = m_stopped;
            m_counting = !stopped;
        }
        if (!stopped) {
            const std::string value = m_connection.QueryValue(m_statement);
            const std::optional<int> count = TryStrToInt(value);
            // A non-integer answer such as "12x" throws, is logged below, and leaves the count at
            // -1.
            if (!count)
                throw EConvertError("'" + value + "' is not a valid integer value");
            m_count.store(*count, std::memory_order_release);
            logger.Debug("TUniDBReader: counted beside the read: " + std::to_string(*count));
        }
    } catch (const Exception &error) {
        bool stopped = false;
        {
            std::lock_guard lock(m_mutex);
            stopped = m_stopped;
        }
        // A failed count leaves the total unknown; the rows are read all the same.
        if (stopped)
            logger.Debug("TUniDBReader: the row count was stopped: " + m_statement);
        else
            logger.Info("count query error: " + m_statement + "\r\n" + error.Message());
    }
    std::lock_guard lock(m_mutex);
    m_counting = false;
    m_connection.Disconnect();
    m_ended = true;
    m_endedChanged.notify_all();
}
