/*
 * Keeps the counters and events of a conversion's status. Start zeroes the counts for the item and
 * stamps the start tick, End stamps the end tick, and each Do method fires its event only when a
 * handler is set. Every tick comes from the replaceable Now clock.
 */
#include "UConvertStatus.h"

#include <chrono>

double GetTickMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::raise(const Event &event)
{
    if (event)
        event(*this);
}

void TConvertStatus::ResetCounts()
{
    // Unlike Start, this also forgets the total and marks the rows as in the destination, and it
    // raises no event.
    TotalRows = -1;
    TotalEstimated = false;
    RowCount = 0;
    ErrorCount = 0;
    UnknownCount = 0;
    ReadCount = 0;
    SkippedCount = 0;
    RowsInDestination = true;
}

std::string TConvertStatus::AccountingText() const
{
    return "Rows read: " + std::to_string(ReadCount) + " = written " + std::to_string(RowCount) +
           " + rejected " + std::to_string(ErrorCount) + " + outcome unknown " +
           std::to_string(UnknownCount) + " + skipped " + std::to_string(SkippedCount);
}

void TConvertStatus::Start()
{
    RowCount = 0;
    ErrorCount = 0;
    UnknownCount = 0;
    ReadCount = 0;
    SkippedCount = 0;
    Message.clear();
    ErrorText.clear();
    StartTick = Now();
    raise(OnStart);
}

void TConvertStatus::End()
{
    EndTick = Now();
    raise(OnEnd);
}

void TConvertStatus::FixTotal()
{
    if (TotalEstimated) {
        // An estimate never stands as the item's total: the rows offered to the destination
        // replace it, whatever became of them.
        TotalRows = RowCount + ErrorCount + UnknownCount;
        TotalEstimated = false;
        return;
    }
    // Example: with 1000 expected, 998 written and no errors, TotalRows becomes 998. With any
    // error the expected total stands.
    if (RowCount != TotalRows && ErrorCount == 0)
        TotalRows = RowCount;
}

double TConvertStatus::Elapsed() const
{
    return Now() - StartTick;
}

void TConvertStatus::DoError()
{
    raise(OnError);
}

void TConvertStatus::DoMessage()
{
    raise(OnMessage);
}

void TConvertStatus::DoProgress()
{
    raise(OnProgress);
}
