#pragma once

#include "UUniConnection.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Counts the rows of a statement on a connection of its own, on a thread of its own, while
// the reader's connection streams them: the count's full read of the table then costs the run
// no time before its first row.
class TSideRowCount
{
public:
    // Connects with a copy of logon's settings and starts counting.
    TSideRowCount(const TUniConnection &logon, std::string countStatement);
    ~TSideRowCount();
    TSideRowCount(const TSideRowCount &) = delete;
    TSideRowCount &operator=(const TSideRowCount &) = delete;

    // The count once it arrived; -1 before, and when it failed.
    int Arrived() const { return m_count.load(std::memory_order_acquire); }

    // Waits for the count; -1 when it failed or was stopped.
    int Wait();

    // Ends the count: the server is asked to stop it (through killer, a connection of the
    // same server that is not busy, when there is one), and the connection stops waiting for
    // its answer.
    void Stop(TUniConnection *killer);

private:
    void run();

    TUniConnection m_connection;
    const std::string m_statement;
    std::atomic<int> m_count = -1;
    std::mutex m_mutex;
    std::condition_variable m_endedChanged;
    // Guarded by m_mutex: the statement is on its way (the handle may be cancelled), Stop was
    // called, the thread is done.
    bool m_counting = false;
    bool m_stopped = false;
    bool m_ended = false;
    std::thread m_thread;
};
