/*
 * Drives a SQL query window: the editor's text, after DEFINE substitution and macro prompts, is
 * posted as a job to the window's own TServerWorker. The job's outcome either fills the
 * TSqlResultModel grid or is written as info lines with the affected count and the time taken.
 * SetFactory must run first: it creates m_session and posts the connect job, whose settings come
 * from a job on the source worker, so later statements queue behind it. Scrolling the grid makes
 * the model ask for more rows, which become Fetch jobs; fetchAllThen chains such fetches until the
 * result ends and then runs a stored action. Grid edits stay in the model until postChanges sends
 * them in one Apply job while the model is locked, and updateActions recomputes every enabled
 * state from m_running, m_posting, the worker's busy flag and the model.
 */
#include "USqlForm.h"

#include "UAccessibleNames.h"

#include "ui_USqlForm.h"

#include "UDBHelper.h"
#include "UDBObjectFactory.h"
#include "ULog.h"
#include "UServerWorker.h"
#include "USqlResultModel.h"
#include "UTextViewerForm.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWindowTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <map>

namespace {

// Key under which the splitter position is restored in the constructor and saved in closeEvent.
const QString FormName = QStringLiteral("SqlForm");
// Holds the grid font as QFont::toString text; the constructor reads it and chooseGridFont writes
// it.
const QString GridFontKey = QStringLiteral("Tarvelox/Windows/SqlForm/gridFont");
// Rows a fetch for Copy or Last reads at once.
constexpr int FetchAllChunkRows = 5000;

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Formats milliseconds as seconds with three decimals, e.g. 1234 gives "1.234" and 50 gives
// "0.050".
QString secondsText(qint64 milliseconds)
{
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 3);
}

} // namespace

// The model is set on the grid before connectActions runs, because the grid has no selection model
// to connect to until setModel.
TSqlForm::TSqlForm(IUserDialogs &dialogs, TWindowStateStore &windowState, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TSqlForm>()), m_dialogs(dialogs),
      m_windowState(windowState), m_recentFiles(SqlFileListKey),
      m_worker(std::make_unique<TServerWorker>("SqlWorker"))
{
    m_ui->setupUi(this);
    NameComposites(this);
    // Shows memo, JSON and byte cells in full when they are clicked (see cellClicked).
    m_viewer = new TTextViewerForm(this);
    m_model = new TSqlResultModel(this);
    m_ui->SqlGrid->setModel(m_model);
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    m_status->setContentsMargins(6, 0, 6, 0);
    m_ui->SqlStatusBar->addWidget(m_status, 1);
    m_ui->edtSql->setLanguage(TCodeLanguage::Sql);
    m_ui->splSql->setStretchFactor(0, 2);
    m_ui->splSql->setStretchFactor(1, 3);
    // The read-only label and the grid panel stay hidden until a result arrives; until then only
    // the info panel shows.
    m_ui->lblReadOnly->hide();
    m_ui->pnlGrid->hide();
    m_ui->memInfo->setFont(m_ui->edtSql->editorFont());
    m_ui->ToolBar2->widgetForAction(m_ui->actLoad)->setObjectName("tbLoad");
    m_ui->ToolBar2->widgetForAction(m_ui->actSave)->setObjectName("tbSave");
    m_ui->ToolBar2->widgetForAction(m_ui->actClear)->setObjectName("tbClear");
    m_ui->ToolBar2->widgetForAction(m_ui->actRunSql)->setObjectName("tbRun");
    m_ui->ToolBar2->widgetForAction(m_ui->actPause)->setObjectName("tbBreak");
    m_ui->ToolBar2->widgetForAction(m_ui->actWrap)->setObjectName("btnWrap");
    const QVariant font = QSettings().value(GridFontKey);
    QFont gridFont;
    // The stored font is applied only when it exists and parses; otherwise the grid keeps its
    // default font.
    if (font.isValid() && gridFont.fromString(font.toString()))
        m_ui->SqlGrid->setFont(gridFont);
    createMenus();
    connectActions();
    connectNavigator();
    m_windowState.RestoreSplitter(FormName, *m_ui->splSql);
    // There is no session yet, so Run, Refresh and every edit action start disabled.
    updateActions();
}

TSqlForm::~TSqlForm()
{
    // The running statement is ended on the server, so that the worker is free at once.
    if (m_session && m_worker->IsBusy()) {
        m_session->RequestStop();
        m_stopper->Start();
    }
    // Jobs posted to the worker hold raw pointers to m_session, so the worker is stopped here,
    // while the session and the stopper still exist.
    m_worker->Stop();
    m_stopper.reset();
}

void TSqlForm::createMenus()
{
    // F8 and F5 both run the statement.
    m_ui->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    m_ui->actLoad->setShortcut(QKeySequence::Open);
    m_ui->actSave->setShortcut(QKeySequence::Save);
    const QList<QAction *> formActions = {m_ui->actLoad,   m_ui->actSave,  m_ui->actClear,
                                          m_ui->actRunSql, m_ui->actPause, m_ui->actWrap};
    // WidgetWithChildrenShortcut lets these shortcuts fire only while focus is inside this window,
    // so several open SQL windows do not compete for them.
    for (QAction *action : formActions)
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions(formActions);
    m_ui->actCopyGrid->setShortcut(QKeySequence::Copy);
    m_ui->actPasteGrid->setShortcut(QKeySequence::Paste);
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName("pmGrid");
    m_gridMenu->addActions({m_ui->actCopyGrid, m_ui->actPasteGrid});
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(m_ui->Font1);
    // WidgetShortcut limits Copy and Paste to the grid itself, so the same keys still copy and
    // paste text in the editor.
    for (QAction *action : {m_ui->actCopyGrid, m_ui->actPasteGrid}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_ui->SqlGrid->addAction(action);
    }
    connect(m_ui->SqlGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Enabled states depend on the current cell, so they are refreshed before the menu opens.
        updateActions();
        m_gridMenu->popup(m_ui->SqlGrid->viewport()->mapToGlobal(at));
    });
}

void TSqlForm::connectActions()
{
    connect(m_ui->actRunSql, &QAction::triggered, this, &TSqlForm::RunSql);
    connect(m_ui->actPause, &QAction::triggered, this, &TSqlForm::stopExecute);
    connect(m_ui->actClear, &QAction::triggered, m_ui->edtSql, &TCodeEditor::clear);
    connect(m_ui->actWrap, &QAction::toggled, m_ui->edtSql, &TCodeEditor::setWordWrap);
    connect(m_ui->actLoad, &QAction::triggered, this, &TSqlForm::loadClicked);
    connect(m_ui->actSave, &QAction::triggered, this, &TSqlForm::saveClicked);
    connect(m_ui->actCopyGrid, &QAction::triggered, this, &TSqlForm::copyGrid);
    connect(m_ui->actPasteGrid, &QAction::triggered, this, &TSqlForm::pasteGrid);
    connect(m_ui->Font1, &QAction::triggered, this, &TSqlForm::chooseGridFont);
    connect(m_ui->SqlGrid, &QAbstractItemView::clicked, this, &TSqlForm::cellClicked);
    // The model asks for rows when the view scrolls to its end; each request becomes a Fetch job.
    connect(m_model, &TSqlResultModel::MoreRowsRequested, this, &TSqlForm::fetchRows);
    // Emitted only when the pending-edit count crosses zero, which is enough to toggle Post and
    // Cancel.
    connect(m_model, &TSqlResultModel::ChangesPending, this, &TSqlForm::updateActions);
    connect(m_worker.get(), &TServerWorker::BusyChanged, this, [this](bool busy) {
        // A stop lasts until the window's work has ended, whatever was queued behind it.
        if (!busy && m_stopper)
            m_stopper->Finish();
        updateActions();
    });
    // Prior, Next, Delete, Edit and Paste all depend on the current row.
    connect(m_ui->SqlGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSqlForm::updateActions);
}

void TSqlForm::connectNavigator()
{
    TPanDBGrid *grid = m_ui->SqlGrid;
    // Returns -1 when the grid has no current cell.
    const auto currentRow = [grid] { return grid->currentIndex().row(); };
    connect(m_ui->nbFirst, &QAction::triggered, this, [this] { moveToRow(0); });
    connect(m_ui->nbPrior, &QAction::triggered, this,
            [this, currentRow] { moveToRow(std::max(0, currentRow() - 1)); });
    // On the last loaded row, fetchMore only posts an asynchronous fetch, so rowCount has not
    // grown yet and the move is clamped: with 100 rows and the current row 99, the cursor stays on
    // 99 until the rows arrive.
    connect(m_ui->nbNext, &QAction::triggered, this, [this, currentRow] {
        if (currentRow() + 1 >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        moveToRow(std::min(m_model->rowCount() - 1, currentRow() + 1));
    });
    connect(m_ui->nbLast, &QAction::triggered, this,
            [this] { fetchAllThen([this] { moveToRow(m_model->rowCount() - 1); }); });
    connect(m_ui->nbInsert, &QAction::triggered, this, [this, grid] {
        // InsertRow returns -1 when the result is not writable or the model is locked during a
        // post.
        const int row = m_model->InsertRow();
        if (row < 0)
            return;
        const QModelIndex index = m_model->index(row, 0);
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
        grid->edit(index);
    });
    connect(m_ui->nbDelete, &QAction::triggered, this, [this, currentRow] {
        if (currentRow() >= 0 && m_dialogs.Confirm(this, tr("Delete record?")))
            m_model->DeleteRow(currentRow());
    });
    connect(m_ui->nbEdit, &QAction::triggered, this, [grid] { grid->edit(grid->currentIndex()); });
    connect(m_ui->nbPost, &QAction::triggered, this, &TSqlForm::postChanges);
    connect(m_ui->nbCancel, &QAction::triggered, this, &TSqlForm::cancelChanges);
    // Refresh reruns the last request as it was sent, with macros already expanded, so no values
    // are asked again.
    connect(m_ui->nbRefresh, &QAction::triggered, this, [this] {
        if (!m_lastRequest.Text.empty() && confirmDiscard())
            runRequest(m_lastRequest);
    });
}

// busy is the worker's flag and covers connect, run, fetch and post jobs, whereas idle only
// excludes runs and posts; a run asked for during a fetch queues behind it.
void TSqlForm::updateActions()
{
    const bool busy = IsBusy();
    const bool idle = m_session && !m_running && !m_posting;
    const bool rows = m_model->rowCount() > 0;
    const bool writable = m_model->IsWritable() && idle;
    const int row = m_ui->SqlGrid->currentIndex().row();
    m_ui->actRunSql->setEnabled(idle);
    m_ui->actPause->setEnabled(busy && !m_posting);
    m_ui->nbRefresh->setEnabled(idle && !m_lastRequest.Text.empty());
    // With no current cell row is -1, so First is still enabled.
    m_ui->nbFirst->setEnabled(rows && row != 0);
    m_ui->nbPrior->setEnabled(rows && row > 0);
    // Next stays enabled on the last loaded row while the result has rows left to read.
    m_ui->nbNext->setEnabled(rows && (row + 1 < m_model->rowCount() || !m_model->AtEnd()));
    // Last and Copy are disabled during a run because Clear has emptied the model and the new
    // result is not in yet.
    m_ui->nbLast->setEnabled(rows && !m_running);
    m_ui->nbInsert->setEnabled(writable);
    m_ui->nbDelete->setEnabled(writable && row >= 0);
    m_ui->nbEdit->setEnabled(writable && row >= 0);
    m_ui->nbPost->setEnabled(writable && m_model->HasChanges());
    m_ui->nbCancel->setEnabled(idle && m_model->HasChanges());
    m_ui->actCopyGrid->setEnabled(rows && !m_running);
    m_ui->actPasteGrid->setEnabled(writable && row >= 0);
}

bool TSqlForm::IsBusy() const
{
    return m_worker->IsBusy();
}

QString TSqlForm::StatusText() const
{
    return m_status->text();
}

void TSqlForm::SetFactory(TDBObjectFactory &factory, TServerWorker &sourceWorker,
                          const QString &schema)
{
    // The window's worker waits for the settings in its first job: statements asked for
    // meanwhile queue behind it in order.
    auto settings = std::make_shared<std::promise<TSqlConnectionSettings>>();
    std::shared_future<TSqlConnectionSettings> known = settings->get_future().share();
    sourceWorker.Post(
        this,
        [&factory, settings, database = schema.toStdString()] {
            try {
                // Runs on the source worker, which owns the factory's connection; the connect job
                // on this window's worker receives the settings through the shared future.
                settings->set_value(TSqlConnectionSettings::Of(factory.GetConnection(), database));
            } catch (...) {
                settings->set_exception(std::current_exception());
                // The exception is stored for the waiting session and also rethrown, so the source
                // worker records the job as failed; the empty handler ignores that.
                throw;
            }
        },
        // A failure reaches the window through its own connect, which fails with it.
        [](const TServerJobResult &) {});
    m_session = std::make_unique<TSqlSession>(
        known, TDBObjectFactory::CreateDBHelper(factory.GetDBKind()));
    TSqlSession *session = m_session.get();
    m_stopper =
        std::make_unique<TStatementStopper>([session] { return session->InterruptStatement(); });
    // Shared so that the list filled on the worker thread is still alive when the handler reads it
    // on the GUI thread.
    auto words = std::make_shared<std::vector<std::string>>();
    m_status->setText(tr("Connecting ..."));
    m_worker->Post(
        this,
        [session, words] {
            session->Connect();
            *words = session->SchemaWords();
        },
        [this, words](const TServerJobResult &result) {
            m_status->clear();
            if (result.Failed) {
                // A failed connect leaves the window's session unconnected; the error is shown in
                // the info panel in the error color.
                setInfoLines({EngineText(result.Error)}, true);
                return;
            }
            QStringList completions;
            for (const std::string &word : *words)
                completions.append(fromStd(word));
            m_ui->edtSql->setCompletionWords(completions);
        });
    updateActions();
}

void TSqlForm::SetSqlText(const QString &text)
{
    m_ui->edtSql->setText(text);
}

bool TSqlForm::LoadSqlFile(const QString &fileName)
{
    // The file is read whole and decoded as UTF-8; the caller adds it to the recent files.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.ShowError(this, tr("Cannot read \"%1\": %2").arg(fileName, file.errorString()));
        return false;
    }
    m_ui->edtSql->setText(QString::fromUtf8(file.readAll()));
    // A freshly loaded text counts as unmodified.
    m_ui->edtSql->setModified(false);
    m_lastFile = fileName;
    return true;
}

void TSqlForm::loadClicked()
{
    const QString fileName =
        m_dialogs.ChooseOpenFile(this, tr("Open Sql File"), tr("Sql file (*.sql)"), m_lastFile);
    if (fileName.isEmpty() || !LoadSqlFile(fileName))
        return;
    m_recentFiles.Add(fileName.toStdString());
}

void TSqlForm::saveClicked()
{
    // An empty editor is never saved.
    if (m_ui->edtSql->isEmpty())
        return;
    const QString fileName =
        m_dialogs.ChooseSaveFile(this, tr("Save Sql"), tr("Sql file (*.sql)"), QString(), "sql");
    if (fileName.isEmpty())
        return;
    // Written beside and renamed over, so that a failed save never leaves half a file.
    QSaveFile file(fileName);
    // The checks short-circuit, so errorString reports whichever step failed: open, write or
    // commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_ui->edtSql->text().toUtf8()) < 0 ||
        !file.commit()) {
        m_dialogs.ShowError(this, tr("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
        return;
    }
    m_ui->edtSql->setModified(false);
    m_lastFile = fileName;
    m_recentFiles.Add(fileName.toStdString());
    m_dialogs.ShowMessage(this, tr("Sql File \"%1\" Saved").arg(fileName));
}

QString TSqlForm::AskMacroValue(const QString &name)
{
    // A cancelled prompt gives an empty value, and the macro is then replaced by empty text.
    return m_dialogs.AskText(this, tr("Set Value"), tr("Enter value for \"%1\"").arg(name))
        .value_or(QString());
}

// The text with the values its DEFINE lines give put in.
std::string TSqlForm::substitute(const QString &text)
{
    const std::string script = text.toStdString();
    // ParseDefines stores the DEFINE values in m_parser, so it must run before ApplyDefines on the
    // same text.
    m_parser.ParseDefines(script);
    return m_parser.ApplyDefines(script);
}

void TSqlForm::RunSql()
{
    // Unposted grid edits must be confirmed away first, because the run clears the model.
    if (!m_session || m_running || m_posting || !confirmDiscard())
        return;
    const QString text = m_ui->edtSql->textToRun();
    if (text.trimmed().isEmpty())
        return;
    TLog::GetLogger("Global").Debug("TSqlForm.RunSql: " + text.toStdString());
    // Whether the text is a single select is decided on the editor text before any substitution.
    const bool singleSelect = m_session->Helper().IsSingleSelect(nullptr, text.toStdString());
    TSqlRunRequest request;
    PlanRun(request, substitute(text), singleSelect);
    // The DEFINE lines are removed only after their values were applied, so they are never sent to
    // the server.
    request.Text = TDefinedValuesParser::WithoutDefineLines(request.Text);
    std::vector<std::pair<std::string, std::string>> values;
    // Each macro name is asked only once: when "&id" appears three times, the first answer is
    // reused, and values keep the order in which the names first appear.
    for (const TScriptMacro &macro : FindScriptMacros(request.Text)) {
        const bool asked = std::any_of(values.begin(), values.end(), [&](const auto &value) {
            return value.first == macro.Name;
        });
        if (!asked)
            values.emplace_back(macro.Name, AskMacroValue(fromStd(macro.Name)).toStdString());
    }
    request.Text = ExpandScriptMacros(request.Text, values);
    request.FirstRows = TSqlResultModel::FirstChunkRows;
    // The editor line where the run text starts (the selection start, or 0) is kept so that
    // runFinished can map an error line in the run text back to the editor.
    m_errorLineOffset = m_ui->edtSql->lineFromPosition(
        m_ui->edtSql->hasSelectedText() ? m_ui->edtSql->selectionRange().Start : 0);
    m_ui->edtSql->clearErrorRange();
    runRequest(request);
}

void TSqlForm::runRequest(const TSqlRunRequest &request)
{
    // Stored for Refresh.
    m_lastRequest = request;
    m_runTimer.start();
    m_status->clear();
    setInfoLines({tr("Executing...")}, false);
    showInfo();
    m_afterAllRows = nullptr;
    // Clearing the model resets its result id to 0, so a fetch of the previous result that
    // finishes later is ignored by fetchFinished.
    m_model->Clear();
    m_running = true;
    // A stop asked for during an earlier job must not end this run at once.
    m_session->ClearStop();
    TSqlRunRequest job = request;
    // Called on the worker thread: the count is stored atomically, and showProgress is queued only
    // when none is queued yet, so a burst of progress calls becomes one GUI update.
    job.OnProgress = [this](int64_t affected) {
        m_progressAffected = affected;
        if (!m_progressQueued.exchange(true))
            QMetaObject::invokeMethod(this, &TSqlForm::showProgress, Qt::QueuedConnection);
    };
    // Shared between the job, which fills it on the worker thread, and the handler, which reads it
    // on the GUI thread.
    auto outcome = std::make_shared<TSqlRunOutcome>();
    TSqlSession *session = m_session.get();
    m_ui->edtSql->setCursor(Qt::BusyCursor);
    m_worker->Post(
        this, [session, job, outcome] { *outcome = session->Run(job); },
        [this, outcome](const TServerJobResult &result) { runFinished(*outcome, result); });
    updateActions();
}

void TSqlForm::showProgress()
{
    // The flag is cleared first, so progress reported from now on queues another update.
    m_progressQueued = false;
    // A progress event queued just before the run ended is dropped, so it cannot overwrite the
    // final lines.
    if (m_running)
        setInfoLines({tr("Executing... %1 Affected").arg(m_progressAffected.load())}, false);
}

void TSqlForm::runFinished(TSqlRunOutcome &outcome, const TServerJobResult &result)
{
    m_running = false;
    m_ui->edtSql->unsetCursor();
    const qint64 elapsed = m_runTimer.elapsed();
    // The "Executing..." line goes; what the run left stays.
    QStringList lines = m_infoLines.mid(1);
    // An error of the job itself takes precedence over the error the session reported in the
    // outcome.
    const QString error = EngineText(result.Failed ? result.Error : fromStd(outcome.Error));
    if (!error.isEmpty()) {
        lines << error << QString();
        if (outcome.ErrorLine > 0) {
            const int line = m_errorLineOffset + outcome.ErrorLine - 1;
            m_ui->edtSql->setErrorRange(m_ui->edtSql->positionFromLine(line),
                                        m_ui->edtSql->positionFromLine(line + 1));
        }
    }
    // A result set goes to the grid with the info panel hidden; every other run shows affected
    // rows and time in the info panel.
    if (outcome.ResultId != 0 && !result.Failed) {
        setInfoLines(lines, !error.isEmpty());
        showResult(outcome);
        QString status;
        // The record count is optional and is left out of the status when the outcome has none.
        if (outcome.RecordCount)
            status = tr("%1 record(s)  ").arg(*outcome.RecordCount);
        m_resultStatus = status + tr("%1 second(s)").arg(secondsText(elapsed)) +
                         (outcome.Stopped ? tr("  (stopped)") : QString());
        m_status->setText(m_resultStatus);
    } else {
        lines << tr("%1 Affected").arg(outcome.Affected)
              << tr("%1 seconds. ").arg(secondsText(elapsed));
        if (outcome.Stopped)
            lines << tr("Stopped by the user.");
        setInfoLines(lines, !error.isEmpty());
        showInfo();
    }
    updateActions();
    emit RunFinished();
}

void TSqlForm::showResult(TSqlRunOutcome &outcome)
{
    // The first chunk's rows are moved into the model; after that the outcome holds none.
    m_model->Reset(outcome.ResultId, outcome.Fields, outcome.Table, std::move(outcome.Rows),
                   outcome.AtEnd);
    showGrid(false);
    m_ui->SqlGrid->FitColumns();
    // The label shows the reason the table cannot be written and is visible only for read-only
    // results.
    const bool readOnly = !outcome.Table.Writable();
    m_ui->lblReadOnly->setText(fromStd(outcome.Table.ReadOnlyReason));
    m_ui->lblReadOnly->setVisible(readOnly);
    // Putting the cursor on the first cell gives the navigator a current row.
    if (m_model->rowCount() > 0)
        m_ui->SqlGrid->setCurrentIndex(m_model->index(0, 0));
}

// Called for the model's scroll requests and, from fetchFinished, for each further chunk while
// fetchAllThen reads the whole result.
void TSqlForm::fetchRows(uint64_t resultId, int rows)
{
    if (!m_session)
        return;
    // A stop asked for earlier ends only the work it was asked for.
    if (!IsBusy())
        m_session->ClearStop();
    // Shared so the chunk read on the worker thread survives until the GUI-thread handler moves
    // its rows.
    auto chunk = std::make_shared<TSqlChunk>();
    TSqlSession *session = m_session.get();
    m_worker->Post(
        this, [session, chunk, resultId, rows] { *chunk = session->Fetch(resultId, rows); },
        [this, chunk, resultId](const TServerJobResult &result) {
            fetchFinished(resultId, *chunk, result);
        });
    updateActions();
}

void TSqlForm::fetchFinished(uint64_t resultId, TSqlChunk &chunk, const TServerJobResult &result)
{
    // Rows of a result that is no longer shown, after a rerun or Clear, are dropped.
    if (resultId != m_model->ResultId())
        return;
    bool more = true;
    if (result.Failed) {
        // The rest of this result cannot be read any more; what was read stays.
        m_model->AppendRows(resultId, {}, true);
        addInfoLines({EngineText(result.Error), QString()}, true);
        showGrid(true);
        more = false;
    } else {
        // A stopped fetch ends early; the next scroll reads on.
        more = !m_session->StopRequested();
        m_model->AppendRows(resultId, std::move(chunk.Rows), chunk.AtEnd);
    }
    // During a fetch-all, reading goes on in chunks of FetchAllChunkRows until the result ends, a
    // fetch fails or a stop is requested.
    if (m_afterAllRows) {
        if (more && !m_model->AtEnd()) {
            fetchRows(resultId, FetchAllChunkRows);
        } else {
            m_status->setText(m_resultStatus);
            // The continuation is taken out before it is called, so work that starts another
            // fetch-all sets a fresh one; after a stop or failure it is dropped without running.
            const std::function<void()> work = std::exchange(m_afterAllRows, nullptr);
            if (m_model->AtEnd())
                work();
        }
    }
    updateActions();
    emit RowsFetched();
}

void TSqlForm::fetchAllThen(std::function<void()> work)
{
    // When every row is already in, the work runs at once.
    if (m_model->AtEnd()) {
        work();
        return;
    }
    m_afterAllRows = std::move(work);
    m_session->ClearStop();
    m_status->setText(tr("Reading every row ..."));
    // A fetch already on its way ends in fetchFinished, which continues the chain, so only an idle
    // model is asked for the first chunk.
    if (!m_model->FetchPending()) {
        m_model->fetchMore(QModelIndex());
    }
}

void TSqlForm::stopExecute()
{
    // Nothing is stopped when the worker is idle.
    if (!m_session || !IsBusy())
        return;
    // The session's stop flag ends fetch loops early, while the stopper ends the statement on the
    // server; BusyChanged(false) finishes the stopper.
    m_session->RequestStop();
    m_stopper->Start();
    updateActions();
}

void TSqlForm::postChanges()
{
    // An open cell editor is committed first, so its value counts as a change.
    m_ui->SqlGrid->CommitEdit();
    if (!m_model->HasChanges() || !m_model->IsWritable() || m_posting)
        return;
    // The changes, table and fields are copied for the worker thread, so the job does not read the
    // model while the GUI may change it.
    auto changes = std::make_shared<std::vector<TRowChange>>(m_model->Changes());
    const TResultTable table = m_model->Table();
    const std::vector<TUniField> fields = m_model->Fields();
    TSqlSession *session = m_session.get();
    m_posting = true;
    // A locked model takes no edits, inserts, deletes or cancels, so the rows still match the
    // snapshot when ChangesApplied runs.
    m_model->SetLocked(true);
    m_worker->Post(
        this, [session, table, fields, changes] { session->Apply(table, fields, *changes); },
        [this, changes](const TServerJobResult &result) {
            m_posting = false;
            m_model->SetLocked(false);
            if (result.Failed) {
                // On failure every edit stays pending, so the user can correct it and post again.
                addInfoLines({EngineText(result.Error), QString()}, true);
                showGrid(true);
            } else {
                m_model->ChangesApplied(*changes);
                // %n picks the plural form from the number of changed rows.
                m_resultStatus = tr("%n change(s) posted.", nullptr, int(changes->size()));
                m_status->setText(m_resultStatus);
            }
            updateActions();
            emit PostFinished(!result.Failed);
        });
    updateActions();
}

void TSqlForm::cancelChanges()
{
    m_ui->SqlGrid->CancelEdit();
    m_model->CancelChanges();
    updateActions();
}

bool TSqlForm::confirmDiscard()
{
    // The open editor is committed first, so a change still being typed also counts as unposted.
    m_ui->SqlGrid->CommitEdit();
    if (!m_model->HasChanges())
        return true;
    if (!m_dialogs.Confirm(this, tr("The grid has changes that were not posted. Discard them?")))
        return false;
    // Confirmed edits are dropped, and inserted rows are removed.
    m_model->CancelChanges();
    return true;
}

void TSqlForm::moveToRow(int row)
{
    // Targets outside the loaded rows are ignored; Last passes rowCount() - 1, which is -1 for an
    // empty result.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current column is kept, and column 0 is used when there is no current cell (-1).
    const int column = std::max(0, m_ui->SqlGrid->currentIndex().column());
    const QModelIndex index = m_model->index(row, column);
    m_ui->SqlGrid->setCurrentIndex(index);
    m_ui->SqlGrid->scrollTo(index);
}

void TSqlForm::cellClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int column = index.column();
    // Only memo, JSON and byte columns open the viewer; other clicks do nothing.
    const TFieldType type = m_model->Fields()[column].DataType;
    const bool text = m_model->IsMemo(column) || type == TFieldType::ftJSON;
    if (!text && !m_model->IsBytes(column))
        return;
    const std::optional<std::string_view> value = m_model->Value(index.row(), column);
    const QString shown = m_model->CellText(index.row(), column);
    // Byte cells are titled with their byte count and text cells with the length of the shown
    // text; NULL shows "NULL".
    const qsizetype size = value ? static_cast<qsizetype>(value->size()) : 0;
    m_viewer->setWindowTitle(tr("Text"));
    m_viewer->ShowText(shown, !value ? QStringLiteral("NULL")
                              : m_model->IsBytes(column)
                                  ? tr("%n bytes", nullptr, int(size))
                                  : tr("%n characters", nullptr, int(shown.size())));
}

void TSqlForm::copyGrid()
{
    const TGridSelectMode mode = m_ui->SqlGrid->SelectOptions().Mode;
    // A column or whole-grid selection needs every row, so the copy waits for the rest of the
    // result.
    if (mode == TGridSelectMode::Column || mode == TGridSelectMode::All)
        fetchAllThen([this] { m_ui->SqlGrid->CopySelection(); });
    else
        m_ui->SqlGrid->CopySelection();
}

// The clipboard's text goes into the current cell, which starts editing its row.
void TSqlForm::pasteGrid()
{
    const QModelIndex index = m_ui->SqlGrid->currentIndex();
    // An invalid current index or a non-writable result makes the paste do nothing.
    if (!index.isValid() || !m_model->IsWritable())
        return;
    QString text = QApplication::clipboard()->text();
    // A copied cell often brings its line end along.
    if (text.endsWith("\r\n"))
        text.chop(2);
    else if (text.endsWith('\n'))
        text.chop(1);
    // setData refuses, for example, bad hex in a byte column or a cell the model does not let be
    // edited; only the first 40 characters of the text are quoted.
    if (!m_model->setData(index, text, Qt::EditRole))
        m_dialogs.ShowMessage(
            this, "\"" + text.left(40) + "\" is no value for " +
                      m_model->headerData(index.column(), Qt::Horizontal).toString() + ".");
}

void TSqlForm::chooseGridFont()
{
    const std::optional<QFont> font = m_dialogs.ChooseFont(this, m_ui->SqlGrid->font());
    if (!font)
        return;
    m_ui->SqlGrid->setFont(*font);
    // Column widths are fitted again for the new font before the font is stored.
    m_ui->SqlGrid->FitColumns();
    QSettings().setValue(GridFontKey, font->toString());
}

void TSqlForm::showGrid(bool withInfo)
{
    m_ui->pnlGrid->show();
    // Grid and info panel share the result area 3 to 1 when the info panel stays visible, as after
    // a failed fetch or post.
    m_ui->pnlInfo->setVisible(withInfo);
    m_ui->layResult->setStretch(0, 3);
    m_ui->layResult->setStretch(1, 1);
}

void TSqlForm::showInfo()
{
    m_ui->pnlGrid->hide();
    m_ui->pnlInfo->show();
}

void TSqlForm::setInfoLines(const QStringList &lines, bool error)
{
    // Kept so that addInfoLines can append, and so that runFinished can drop the first,
    // "Executing...", line.
    m_infoLines = lines;
    m_infoError = error;
    QPalette palette = m_ui->memInfo->palette();
    // Error lines get a fixed error color; otherwise the application's normal text color is used.
    palette.setColor(QPalette::Text, error ? QColor(0xc6, 0x28, 0x28)
                                           : QApplication::palette().color(QPalette::Text));
    m_ui->memInfo->setPalette(palette);
    m_ui->memInfo->setPlainText(lines.join('\n'));
}

void TSqlForm::addInfoLines(const QStringList &lines, bool error)
{
    // The error state sticks: once any line is an error, appended lines keep the error color.
    setInfoLines(m_infoLines + lines, error || m_infoError);
}

void TSqlForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The editor takes focus each time the window is shown.
    m_ui->edtSql->setFocus();
}

void TSqlForm::closeEvent(QCloseEvent *event)
{
    // The close is cancelled when the user keeps unposted grid edits; the splitter is saved only
    // when the close goes ahead.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    m_windowState.SaveSplitter(FormName, *m_ui->splSql);
    QWidget::closeEvent(event);
}
