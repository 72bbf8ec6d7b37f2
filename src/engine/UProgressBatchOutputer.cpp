/*
 * Drives a progress monitor from the item events of a set conversion: Begin resets it and restarts
 * the clock, SetItemCount sets the maximum, and each item's source, destination, rows and result
 * update the count. The bar moves only once the current item has both a source and a destination,
 * and End appends the total row count to the message.
 */
#include "UProgressBatchOutputer.h"

TProgressBatchOutputer::TProgressBatchOutputer()
    : m_monitor(std::make_unique<TGUIProgressMonitor>())
{}

TProgressBatchOutputer::~TProgressBatchOutputer() = default;

void TProgressBatchOutputer::Setup(IProgressDisplay *display, const std::string &noun)
{
    m_monitor->Setup(display);
    m_monitor->Noun = noun;
}

void TProgressBatchOutputer::Begin()
{
    m_monitor->Reset();
    m_monitor->StartTick = m_monitor->Now();
    m_source.clear();
    m_dest.clear();
    m_done = 0;
    m_rows = 0;
}

void TProgressBatchOutputer::SetItemCount(int count)
{
    m_monitor->SetMax(count);
    m_total = count;
    // Above 1000 items the step is a hundredth of the count rounded up, e.g. 1234 gives 12 + 1 =
    // 13.
    if (count > 1000)
        m_monitor->SetStep(count / 100 + (count % 100 != 0 ? 1 : 0));
}

void TProgressBatchOutputer::SetSource(const std::string &text)
{
    m_source = text;
    m_dest.clear();
    m_rows = 0;
}

void TProgressBatchOutputer::SetResult(const std::string &text)
{
    if (text != "Failed")
        ++m_done;
    update();
}

void TProgressBatchOutputer::SetRows(int count)
{
    m_rows = count;
    update();
}

void TProgressBatchOutputer::SetDest(const std::string &text)
{
    m_dest = text;
    update();
}

void TProgressBatchOutputer::update()
{
    if (!m_source.empty() && !m_dest.empty())
        m_monitor->Progress(m_done);
}

void TProgressBatchOutputer::End(int totalRows)
{
    m_monitor->AppendMessage("Total Records: " + std::to_string(totalRows));
}

void TProgressBatchOutputer::ShowNotify(const std::string &text)
{
    m_monitor->ShowNotify(text);
}
