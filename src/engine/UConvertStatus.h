#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Milliseconds of a monotonic tick counter, as a floating-point number.
double GetTickMilliseconds();

// The counters and state of a running conversion; its events are how the outputers learn of
// the start, the progress, the errors, the limits and the end of an item.
class TConvertStatus
{
public:
    using Event = std::function<void(TConvertStatus &status)>;
    using Clock = std::function<double()>;

    Event OnStart;
    Event OnEnd;
    Event OnError;
    Event OnMessage;
    Event OnProgress;

    // -1 when not known.
    int TotalRows = -1;
    // TotalRows is the source's estimate of its rows (its statistics), not a count.
    bool TotalEstimated = false;
    // Rows the destination took.
    int RowCount = 0;
    // Rows the destination refused (or that could not be made into a record).
    int ErrorCount = 0;
    // Rows whose fate is unknown: the connection broke while they were on their way.
    int UnknownCount = 0;
    // Rows taken from the source: RowCount + ErrorCount + UnknownCount + SkippedCount.
    int64_t ReadCount = 0;
    // Rows read but never offered to the destination (a row window's start, rows dropped
    // when the item ended early).
    int64_t SkippedCount = 0;
    // The rows written are in the destination (false when a run that did not complete kept
    // them aside, as a Replace does).
    bool RowsInDestination = true;
    double StartTick = 0;
    double EndTick = 0;
    // Set when a limit stops the conversion.
    std::string Message;
    // The latest error report.
    std::string ErrorText;
    std::string SourceDesc;
    std::string DestDesc;
    // The tick counter; tests replace it to get fixed durations.
    Clock Now = GetTickMilliseconds;

    // Every counter back to 0, the total unknown: a new item starts.
    void ResetCounts();
    void Start();
    void End();
    // A conversion that ended without errors at another count than expected knows its total.
    void FixTotal();
    double Elapsed() const;
    // "Rows read: R = written W + rejected E + outcome unknown U + skipped S".
    std::string AccountingText() const;

    void DoError();
    void DoMessage();
    void DoProgress();

private:
    void raise(const Event &event);
};
