#pragma once

#include "UOutputer.h"
#include "UProgressMonitor.h"

#include <memory>
#include <string>

// The memo of an execution page, as the outputer sees it.
class IMemoDisplay
{
public:
    virtual ~IMemoDisplay() = default;
    virtual void Clear() = 0;
    virtual void AddLine(const std::string &text) = 0;
};

// How many rows lie between two progress updates for a total: every row below 100 (also for
// an unknown total), every 10th below 1000, every 100th up to 9999, beyond that a hundredth
// of the total, never more than maxStep.
int ProgressStepByTotal(int total, int maxStep);

// The outputer of a wizard's execution page: memo lines, progress bar and labels.
class TProgressConvertOutputer : public TConvertOutputer
{
public:
    TProgressConvertOutputer();
    ~TProgressConvertOutputer() override;

    void Setup(IProgressDisplay *display, IMemoDisplay *memo);
    TGUIProgressMonitor &Monitor() const { return *m_monitor; }

    void Clear() override;
    void Message(const std::string &text) override;
    void HandleError(TConvertStatus &status) override;
    void HandleMessage(TConvertStatus &status) override { (void)status; }
    void HandleStart(TConvertStatus &status) override;
    void HandleEnd(TConvertStatus &status) override;
    void HandleProgress(TConvertStatus &status) override;

private:
    std::unique_ptr<TGUIProgressMonitor> m_monitor;
    IMemoDisplay *m_memo = nullptr;
};
