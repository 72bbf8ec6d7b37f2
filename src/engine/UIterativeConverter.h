#pragma once

#include "UConvertStatus.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class TConvertItem;

// Moves the rows of one item, one at a time, until the source ends, the row total is reached,
// the failed rows exceed the allowance or Stop is called; publishes its progress through its
// status object.
class TIterativeConverter
{
public:
    TIterativeConverter();
    virtual ~TIterativeConverter();
    TIterativeConverter(const TIterativeConverter &) = delete;
    TIterativeConverter &operator=(const TIterativeConverter &) = delete;

    // Converts the current item; exceptions that escape reach the caller (the item failed).
    bool Convert();
    // May come from another thread than the one converting; the row loop ends after its row.
    // A stop stays in force (also for later items) until ClearStop, so that one pressed while
    // an item is still being prepared is not lost.
    void Stop() { m_stopped = true; }
    void ClearStop() { m_stopped = false; }
    bool IsStopped() const { return m_stopped; }

    TConvertStatus &Status() const { return *m_status; }
    const std::string &Stage() const { return m_stage; }
    int DataIndex() const { return m_dataIndex; }
    int ErrorsToAllow() const { return m_errorsToAllow; }
    void SetErrorsToAllow(int errorsToAllow) { m_errorsToAllow = errorsToAllow; }

    TConvertItem *ConvertItem() const { return m_convertItem; }
    void SetConvertItem(TConvertItem *convertItem) { m_convertItem = convertItem; }

    // Lets the window system handle pending events after every row (a Stop button acts
    // there); empty on the command line.
    std::function<void()> ProcessMessages;

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void AfterConvertAll() {}
    virtual void EndConvert();
    virtual void Finish() {}
    virtual bool SkipConvert() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool TotalUnknown();
    // Sets the status's TotalRows as far as it is known before the first row (-1: not yet).
    virtual void CalcTotalRows() = 0;
    // The total once it is known, for a total that was not known before the first row: a
    // count taken beside the read arrives while the rows are read. -1 while still unknown.
    virtual int ArrivedTotalRows() { return -1; }
    // Whether the total known before the first row bounds the row loop: not where the source
    // ends by itself at the rows it held as the read began.
    virtual bool TotalBoundsRows() { return true; }
    virtual int CurrentIndex() = 0;

    bool ShouldStop();
    // Counts the rows done so far and reports progress; batched: the reader already stands
    // past the last row.
    void AfterConvertSome(bool batched);
    // The rows the destination took so far.
    virtual int WrittenRows(bool batched);
    // Ends the item as failed once the row loop is left (the source or the connection to the
    // destination broke): no further row is read, what was taken is still flushed, and the
    // message reaches the caller as the item's failure.
    void BreakItem(const std::string &message);
    bool ItemBroken() const { return m_broken; }
    // The row loop ran to the end of its rows: not stopped, not ended by the error allowance.
    bool Completed() const { return !m_stopped && !m_allowanceExceeded; }

    int m_loggedErrors = 0;

private:
    void rowLoop();
    // Takes a total that arrived while the rows are read.
    void catchUpTotal();

    std::atomic<bool> m_stopped = false;
    // The row loop ends past this row number (-1: no bound): the total as it was known before
    // the first row, so that rows added to the source while it is read are not taken. A total
    // that arrives later only shows the progress.
    int m_rowBound = -1;
    // The total is still to arrive while the rows are read.
    bool m_awaitingTotal = false;
    bool m_allowanceExceeded = false;
    bool m_broken = false;
    std::string m_brokenMessage;
    int m_errorsToAllow = 0;
    std::unique_ptr<TConvertStatus> m_status;
    int m_dataIndex = 0;
    std::string m_stage;
    TConvertItem *m_convertItem = nullptr;
};
