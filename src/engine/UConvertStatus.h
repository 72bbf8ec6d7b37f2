#pragma once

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
    int RowCount = 0;
    int ErrorCount = 0;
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

    void Start();
    void End();
    // A conversion that ended without errors at another count than expected knows its total.
    void FixTotal();
    double Elapsed() const;

    void DoError();
    void DoMessage();
    void DoProgress();

private:
    void raise(const Event &event);
};
