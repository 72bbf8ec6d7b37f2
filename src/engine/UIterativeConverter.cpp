#include "UIterativeConverter.h"

#include "ULog.h"

#include <algorithm>

TIterativeConverter::TIterativeConverter() : m_status(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter()
{
    Stop();
}

bool TIterativeConverter::Convert()
{
    try {
        Init();
        if (!SkipConvert()) {
            StartConvert();
            rowLoop();
            EndConvert();
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return true;
}

void TIterativeConverter::rowLoop()
{
    m_dataIndex = 0;
    m_sourceBroken = false;
    m_stage = "HasNext";
    while (HasNext() && !ShouldStop()) {
        m_stage = "ConvertOneRecord";
        ConvertOneRecord();
        m_stage = "DoAfterConvertSome";
        AfterConvertSome(false);
        m_stage = "Next";
        Next();
        ++m_dataIndex;
        if (m_sourceBroken)
            break;
    }
    AfterConvertAll();
}

void TIterativeConverter::StartConvert()
{
    m_loggedErrors = 0;
    CalcTotalRows();
    m_status->Start();
}

void TIterativeConverter::EndConvert()
{
    if (!m_stopped)
        m_status->FixTotal();
    m_status->End();
}

bool TIterativeConverter::TotalUnknown()
{
    return m_status->TotalRows == -1;
}

bool TIterativeConverter::ShouldStop()
{
    if (m_stopped)
        return true;
    if (m_errorsToAllow > 0 && m_status->ErrorCount > m_errorsToAllow) {
        m_status->Message =
            "Maxinum error count (" + std::to_string(m_errorsToAllow) + ") exceeded. ";
        TLog::GetLogger("Global").Info(m_status->Message);
        m_status->DoMessage();
        return true;
    }
    return !TotalUnknown() && m_status->TotalRows != -1 && CurrentIndex() > m_status->TotalRows;
}

void TIterativeConverter::AfterConvertSome(bool batched)
{
    const int done = CurrentIndex() - m_status->ErrorCount - (batched ? 1 : 0);
    m_status->RowCount = std::max(0, done);
    m_status->DoProgress();
    if (ProcessMessages)
        ProcessMessages();
}
