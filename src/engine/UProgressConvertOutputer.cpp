/*
 * Feeds a conversion status into a progress monitor and an optional memo: start sets the total and
 * step, progress moves the bar, and end shows a summary and a notice. Each message goes to the
 * memo and then to the base outputer's log file; Setup supplies the display and memo before events
 * arrive.
 */
#include "UProgressConvertOutputer.h"

#include "UConvertStatus.h"
#include "UEngineAccessPoints.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <algorithm>

int ProgressStepByTotal(int total, int maxStep)
{
    int step;
    if (total < 100)
        step = 1;
    else if (total < 1000)
        step = 10;
    else if (total <= 9999)
        step = 100;
    else
        step = total / 100 + (total % 100 != 0 ? 1 : 0); // rounded up without overflowing
    // The max with 1 keeps the step positive even when maxStep is zero or negative.
    return std::max(1, std::min(step, maxStep));
}

TProgressConvertOutputer::TProgressConvertOutputer()
    : m_monitor(std::make_unique<TGUIProgressMonitor>())
{}

TProgressConvertOutputer::~TProgressConvertOutputer() = default;

void TProgressConvertOutputer::Setup(IProgressDisplay *display, IMemoDisplay *memo)
{
    m_monitor->Setup(display);
    m_memo = memo;
}

void TProgressConvertOutputer::Clear()
{
    if (m_memo)
        m_memo->Clear();
    m_monitor->Reset();
}

void TProgressConvertOutputer::Message(const std::string &text)
{
    if (m_memo)
        m_memo->AddLine(text);
    TConvertOutputer::Message(text);
}

void TProgressConvertOutputer::HandleError(TConvertStatus &status)
{
    Message(status.ErrorText);
}

void TProgressConvertOutputer::HandleStart(TConvertStatus &status)
{
    m_monitor->StartTick = m_monitor->Now();
    m_monitor->TotalEstimated = status.TotalEstimated;
    m_monitor->SetMax(status.TotalRows);
    m_monitor->SetStep(
        ProgressStepByTotal(status.TotalRows, TEngineAccessPoints::MaxProgressStep));
    // Progress(0) draws the empty bar and the first counts text, since 0 is a multiple of any
    // step.
    m_monitor->Progress(0);
}

void TProgressConvertOutputer::HandleEnd(TConvertStatus &status)
{
    m_monitor->TotalEstimated = status.TotalEstimated;
    m_monitor->SetMax(status.TotalRows);
    // SetPosition rather than Progress, so the bar and percentage show the final count even when
    // it is no multiple of the step.
    m_monitor->SetPosition(status.RowCount);
    std::string text = CountText(status.RowCount, m_monitor->Noun) +
                       ",    Elapsed: " + FormatElapsedTime(status.Elapsed(), true);
    if (!status.SourceDesc.empty() && !status.DestDesc.empty())
        text += ".    " + status.SourceDesc + ",    " + status.DestDesc;
    text += ".    ";
    if (status.ErrorCount > 0)
        text += CountText(status.ErrorCount, "rows") + " can not convert.";
    m_monitor->ShowMessage(text);
    Message(text);
    std::string notice;
    // The notice leads with a pointer to the log when an error text was set, then the status
    // message; an empty notice leaves the notify label as it was.
    if (!status.ErrorText.empty())
        notice = "Error, please see log.    ";
    notice += status.Message;
    if (!notice.empty())
        m_monitor->ShowNotify(notice);
}

void TProgressConvertOutputer::HandleProgress(TConvertStatus &status)
{
    // A total counted beside the read arrives while the rows are read: from then on the bar
    // and the texts show it, at its own step.
    if (status.TotalRows != m_monitor->Total() ||
        status.TotalEstimated != m_monitor->TotalEstimated) [[unlikely]] {
        m_monitor->TotalEstimated = status.TotalEstimated;
        m_monitor->SetMax(status.TotalRows);
        m_monitor->SetStep(
            ProgressStepByTotal(status.TotalRows, TEngineAccessPoints::MaxProgressStep));
    }
    m_monitor->Progress(status.RowCount);
}
