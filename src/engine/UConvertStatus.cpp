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

void TConvertStatus::Start()
{
    RowCount = 0;
    ErrorCount = 0;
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
