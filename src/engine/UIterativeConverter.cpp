/*
 * Drives one item's conversion: Convert resets the counts, runs Init, then, unless SkipConvert
 * declines, StartConvert, the row loop and EndConvert. Finish runs whether or not an exception
 * escapes. The loop repeats ConvertOneRecord, progress reporting and Next until HasNext is false
 * or ShouldStop holds. A BreakItem ends the loop early, and its message is thrown once
 * AfterConvertAll has run.
 */
#include "UIterativeConverter.h"

#include "UExceptions.h"
#include "ULog.h"

#include <algorithm>

TIterativeConverter::TIterativeConverter() : m_status(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter()
{
    Stop();
}

bool TIterativeConverter::Convert()
{
    m_status->ResetCounts();
    m_broken = false;
    m_brokenMessage.clear();
    m_allowanceExceeded = false;
    try {
        Init();
        if (!SkipConvert()) {
            StartConvert();
            rowLoop();
            // Thrown only after rowLoop ran AfterConvertAll, so rows already taken are flushed
            // before the item fails; EndConvert is then skipped.
            if (m_broken)
                throw Exception(m_brokenMessage);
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
    m_stage = "HasNext";
    while (HasNext() && !ShouldStop()) {
        m_stage = "ConvertOneRecord";
        ConvertOneRecord();
        m_stage = "DoAfterConvertSome";
        AfterConvertSome(false);
        if (m_broken)
            break;
        m_stage = "Next";
        Next();
        ++m_dataIndex;
        if (m_broken)
            break;
    }
    AfterConvertAll();
}

void TIterativeConverter::StartConvert()
{
    m_loggedErrors = 0;
    CalcTotalRows();
    const bool known = !TotalUnknown() && m_status->TotalRows != -1;
    // The loop is bounded only when the total was known before the first row and the subclass lets
    // it bound the loop; otherwise the total is awaited from ArrivedTotalRows.
    m_rowBound = known && TotalBoundsRows() ? m_status->TotalRows : -1;
    m_awaitingTotal = !known;
    m_status->Start();
}

void TIterativeConverter::catchUpTotal()
{
    const int total = ArrivedTotalRows();
    if (total == -1)
        return;
    m_awaitingTotal = false;
    m_status->TotalRows = total;
    TLog::GetLogger("Global").Debug("CalcTotalRows: " + std::to_string(total));
}

void TIterativeConverter::EndConvert()
{
    // The rows read are the item's total whatever a count said; one still on its way is
    // not waited for.
    m_awaitingTotal = false;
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
    // Stops only on strictly more errors than allowed: with 3 allowed, the fourth failed row ends
    // the loop; 0 allows any number.
    if (m_errorsToAllow > 0 && m_status->ErrorCount > m_errorsToAllow) {
        m_allowanceExceeded = true;
        m_status->Message =
            "Maxinum error count (" + std::to_string(m_errorsToAllow) + ") exceeded. ";
        TLog::GetLogger("Global").Info(m_status->Message);
        m_status->DoMessage();
        return true;
    }
    return m_rowBound != -1 && CurrentIndex() > m_rowBound;
}

int TIterativeConverter::WrittenRows(bool batched)
{
    // For example, index 10 with 2 errors and batched gives 7, since a batched reader stands one
    // past the last row.
    return CurrentIndex() - m_status->ErrorCount - (batched ? 1 : 0);
}

void TIterativeConverter::BreakItem(const std::string &message)
{
    // Only the first message is kept.
    if (m_broken)
        return;
    m_broken = true;
    m_brokenMessage = message;
}

void TIterativeConverter::AfterConvertSome(bool batched)
{
    m_status->RowCount = std::max(0, WrittenRows(batched));
    if (m_awaitingTotal) [[unlikely]]
        catchUpTotal();
    m_status->DoProgress();
    if (ProcessMessages)
        ProcessMessages();
}
