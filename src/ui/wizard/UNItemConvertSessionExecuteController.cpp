/*
 * Backs the convert page of the set kinds. The package reaches the page's batch controls, and the
 * controller sends the executor's batch reports through a TItemRunRecorder that wraps a
 * TProgressBatchOutputer. The recorder forwards every call and, on each SetResult, copies the
 * converter status under its mutex. InitUI builds the batch display and outputer before the base
 * InitUI, and FlushDisplay flushes both displays.
 */
#include "UNItemConvertSessionExecuteController.h"

#include "ui_UOutputAllDlg.h"

#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UConvertTypeOptions.h"
#include "UProgressBatchOutputer.h"
#include "URunDisplay.h"
#include "UWizardPages.h"

#include <QLabel>
#include <QProgressBar>

void TNItemConvertExecuteUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TOutputAllDlg>(form));
}

void TNItemConvertExecuteUIPackage::Bind(TOutputAllDlg &page)
{
    TConvertExecuteUIPackage::Bind(page);
    // The base binding comes first, then the page is kept for BatchControls.
    m_batchPage = &page;
}

const Ui::TOutputAllDlg &TNItemConvertExecuteUIPackage::BatchControls() const
{
    // Throws while the package is unbound.
    if (!m_batchPage)
        throw EInvalidOperation(ClassName() + " is not bound to a convert page");
    return m_batchPage->BatchControls();
}

TItemRunRecorder::TItemRunRecorder(TBatchOutputer &inner, const TConvertStatus &status)
    : m_inner(inner), m_status(status)
{}

void TItemRunRecorder::SetSource(const std::string &text)
{
    m_inner.SetSource(text);
}

void TItemRunRecorder::SetResult(const std::string &text)
{
    TItemRunResult result;
    result.Outcome = text;
    // A failed item may not have started: the status may still hold the item before it.
    result.Counted = text != ItemFailed;
    if (result.Counted) {
        result.Rows = m_status.RowCount;
        result.FailedRows = m_status.ErrorCount;
        result.ElapsedMilliseconds = m_status.Elapsed();
    }
    {
        // The lock covers only the list, and forwarding happens outside it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(result);
    }
    m_inner.SetResult(text);
}

void TItemRunRecorder::SetRows(int count)
{
    m_inner.SetRows(count);
}

void TItemRunRecorder::SetDest(const std::string &text)
{
    m_inner.SetDest(text);
}

void TItemRunRecorder::Begin()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each run starts with an empty result list.
        m_results.clear();
    }
    m_inner.Begin();
}

void TItemRunRecorder::SetItemCount(int count)
{
    m_inner.SetItemCount(count);
}

void TItemRunRecorder::End(int totalRows)
{
    m_inner.End(totalRows);
}

void TItemRunRecorder::ShowNotify(const std::string &text)
{
    m_inner.ShowNotify(text);
}

std::vector<TItemRunResult> TItemRunRecorder::Results() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Readers get a copy taken under the lock.
    return m_results;
}

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController()
    : m_batchOutputer(std::make_unique<TProgressBatchOutputer>()),
      m_recorder(
          std::make_unique<TItemRunRecorder>(*m_batchOutputer, Executor().Converter().Status()))
{
    // The executor reports to the recorder, which passes each call on to the outputer.
    Executor().SetBatchOutputer(m_recorder.get());
}

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController()
{
    // Waits for the run before the members are destroyed, because the run's thread reports to the
    // recorder.
    StopAndWait();
}

void TNItemConvertSessionExecuteController::InitUI()
{
    const Ui::TOutputAllDlg &batch = m_package->BatchControls();
    m_batchDisplay =
        std::make_unique<TQueuedRunDisplay>(batch.pbBatch, batch.lblBatchMessage, nullptr,
                                            batch.lblBatchPercent, batch.lblBatchNotify);
    const std::string noun =
        Session() ? TConvertTypeOptions::SetNoun(Session()->ConvertTypeOptions().SourceType)
                  : std::string("tables");
    m_batchOutputer->Setup(m_batchDisplay.get(), noun);
    TConvertSessionExecuteController::InitUI();
}

void TNItemConvertSessionExecuteController::FlushDisplay()
{
    TConvertSessionExecuteController::FlushDisplay();
    if (m_batchDisplay)
        m_batchDisplay->Flush();
}
