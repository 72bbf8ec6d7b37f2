#pragma once

#include "UBatchOutputer.h"
#include "UConvertSessionExecuteController.h"
#include "UUIPackage.h"

#include <mutex>
#include <string>
#include <vector>

class QProgressBar;
class TOutputAllDlg;
namespace Ui {
class TOutputAllDlg;
}
class TConvertStatus;
class TProgressBatchOutputer;
class TQueuedRunDisplay;

// The convert page of the set kinds: one item's progress, the output, and the batch's line.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TOutputAllDlg &page);
    // The batch's line of the bound page; the package must be bound.
    const Ui::TOutputAllDlg &BatchControls() const;

private:
    TOutputAllDlg *m_batchPage = nullptr;
};

// The package set of the tables-to-collections kind; its execute package shows a batch (the
// execute controller takes it as a TNItemConvertExecuteUIPackage).
class TBatchConvertUIPackage : public TConvertUIPackage
{
};

// What one item of a run came to.
struct TItemRunResult
{
    // "Success", "Partly" or "Failed", or what the check of an item that converted
    // completely came to (see TBatchOutputer::SetResult).
    std::string Outcome;
    // The counts are known (not for an item that failed).
    bool Counted = false;
    int Rows = 0;
    int FailedRows = 0;
    double ElapsedMilliseconds = 0;
};

// Passes every report of a batch on, and keeps what each item came to, in the order the
// items ran: the run's status is read as each item ends. Reported from the run's thread, read
// from any.
class TItemRunRecorder : public TBatchOutputer
{
public:
    TItemRunRecorder(TBatchOutputer &inner, const TConvertStatus &status);

    void SetSource(const std::string &text) override;
    void SetResult(const std::string &text) override;
    void SetRows(int count) override;
    void SetDest(const std::string &text) override;
    void Begin() override;
    void SetItemCount(int count) override;
    void End(int totalRows) override;
    void ShowNotify(const std::string &text) override;

    std::vector<TItemRunResult> Results() const;

private:
    TBatchOutputer &m_inner;
    const TConvertStatus &m_status;
    mutable std::mutex m_mutex;
    std::vector<TItemRunResult> m_results;
};

// Runs a set session: as for one item, plus the batch's progress line and what each item came
// to.
class TNItemConvertSessionExecuteController
    : public TTypedArea<TConvertSessionExecuteController, TNItemConvertExecuteUIPackage>
{
public:
    TNItemConvertSessionExecuteController();
    ~TNItemConvertSessionExecuteController() override;

    void InitUI() override;
    void FlushDisplay() override;
    const TItemRunRecorder *RunRecorder() const override { return m_recorder.get(); }

private:
    std::unique_ptr<TProgressBatchOutputer> m_batchOutputer;
    std::unique_ptr<TQueuedRunDisplay> m_batchDisplay;
    std::unique_ptr<TItemRunRecorder> m_recorder;
};
