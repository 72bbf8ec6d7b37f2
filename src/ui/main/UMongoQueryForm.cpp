/*
 * Runs MongoDB shell text from the editor on a worker that belongs to this window, and streams the
 * results into a read-only JSON editor below it. On the GUI thread the text is parsed, writes and
 * drops are confirmed, and startJob numbers the job and posts it to the worker. TServerSide is
 * shared by the form and the posted jobs, and holds the connection, the runner and the open cursor
 * id. Result batches come back as queued calls to appendResults, and finishJob then sets the
 * status line and the Load More state; both ignore anything tagged with an older job number. When
 * the form is destroyed, retireWorker passes the shared side and the worker to the application, so
 * the connection is closed off the GUI thread.
 */
#include "UMongoQueryForm.h"

#include "UAccessibleNames.h"

#include "UMongoAccessPoints.h"
#include "ui_UMongoQueryForm.h"

#include "UBsonVariant.h"
#include "UCodeEditor.h"
#include "UExtendedJson.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoLogonOption.h"
#include "UMongoObjectFactory.h"
#include "UMongoQueryRunner.h"
#include "UMongoWire.h"
#include "UServerWorker.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWindowTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

// The function-local static runs the registration once, however many windows are made; later calls
// only read the flag.
void InitQueryWindowResources()
{
    // Resources of a static library are registered by hand: nothing else references them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(query);
        return true;
    }();
    (void)registered;
}

namespace {

QString queryFileFilter()
{
    return TMongoQueryForm::tr("Mongo Query File (*.mq);;All files (*)");
}

// Holds a bool, true for canonical; a missing key reads as false, which is relaxed (combo index
// 0).
const QString JsonModeKey = QStringLiteral("Tarvelox/Windows/MongoQueryForm/canonicalJson");

// The status line calls a result this short "First ...": the first of possibly more.
constexpr qint64 FirstRecordsShown = 20;

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// What the window's worker owns: the window's own connection and the runner on it. The GUI
// thread only asks it to stop and reads the open cursor's id.
struct TMongoQueryForm::TServerSide
{
    // The constructor assigns the logon settings to it; Connected opens it only when a job needs
    // it.
    TMongoConnection Connection;
    std::unique_ptr<TMongoQueryRunner> Runner;
    // Guards Runner against Stop from the GUI thread while the worker replaces it.
    std::mutex RunnerMutex;
    // Stop sets it from the GUI thread and startJob clears it before each post; OnResults checks
    // it after every batch.
    std::atomic<bool> StopWanted{false};
    // Written on the worker and read by OpenCursorID on the GUI thread, hence atomic;
    // replaceRunner sets it back to 0.
    std::atomic<qint64> CursorID{0};

    // The runner on a live connection: made at the first run, made again after the
    // connection broke (its cursor went with it).
    TMongoQueryRunner &Connected()
    {
        TMongoWire *wire = Connection.Wire();
        // The runner is reused only while it exists and its socket is still connected; otherwise a
        // new connection and runner are made.
        if (Runner && wire && wire->Socket().Connected())
            return *Runner;
        // The old runner is dropped before reconnecting, so a Stop that arrives during Connect
        // finds no runner rather than one bound to the broken wire.
        replaceRunner(nullptr);
        Connection.Connect();
        // If Connect throws, Runner stays null and the exception leaves RunJob, which makes the
        // job fail.
        replaceRunner(std::make_unique<TMongoQueryRunner>(*Connection.Wire()));
        return *Runner;
    }

    using TWork = std::function<TMongoQueryStatus(TMongoQueryRunner &runner)>;

    // One run or "load more" on the worker; each batch of results goes to deliver as it
    // arrives.
    TMongoQueryStatus RunJob(const TWork &work,
                             const std::function<void(const QStringList &entries)> &deliver,
                             TExtendedJsonMode mode)
    {
        TMongoQueryRunner &runner = Connected();
        // Set again on each job from the mode startJob passes, which comes from m_runCanonical.
        // Only startRun updates that, so Load More pages keep the first page's format even if the
        // combo changed in between.
        runner.FormatResult = [mode](const TVariant &value) { return ExtendedJson(value, mode); };
        // Runs on the worker once per batch. It converts the entries to QStrings, publishes the
        // cursor id before delivering, and then honours a pending stop.
        runner.OnResults = [this, &runner, deliver](std::vector<std::string> &entries) {
            QStringList texts;
            texts.reserve(static_cast<qsizetype>(entries.size()));
            for (const std::string &entry : entries)
                texts.append(fromStd(entry));
            CursorID = runner.CursorID();
            deliver(texts);
            // A stop asked for before the run began reaches it here.
            if (StopWanted)
                runner.Stop();
        };
        const TMongoQueryStatus status = work(runner);
        // Records the cursor the job left behind, which is what Load More continues from.
        CursorID = runner.CursorID();
        return status;
    }

    // The flag is set first, so a job whose runner does not exist yet still stops at its first
    // batch. The lock keeps replaceRunner from destroying the runner while Stop is called on it.
    void Stop()
    {
        StopWanted = true;
        const std::lock_guard<std::mutex> lock(RunnerMutex);
        if (Runner)
            Runner->Stop();
    }

    // The window has gone: its cursor is released and its connection closed.
    void Close() noexcept
    {
        // Close is noexcept, so every std::exception raised while releasing the runner or
        // disconnecting is caught here and logged.
        try {
            replaceRunner(nullptr);
            Connection.Disconnect();
        } catch (const std::exception &error) {
            // Nobody is left to tell; the server drops the rest with the connection.
            TLog::GetLogger("Global").Warn(std::string("TMongoQueryForm.Close: ") + error.what());
        }
    }

private:
    // The swap happens under the lock, but the old runner is destroyed after the lock is released,
    // when old goes out of scope. A slow teardown therefore does not hold up Stop.
    void replaceRunner(std::unique_ptr<TMongoQueryRunner> runner)
    {
        std::unique_ptr<TMongoQueryRunner> old;
        {
            const std::lock_guard<std::mutex> lock(RunnerMutex);
            old = std::exchange(Runner, std::move(runner));
        }
        // A new runner, or none, has no cursor open yet.
        CursorID = 0;
    }
};

// m_server is shared because the posted jobs capture it, and retireWorker keeps it alive after the
// form is gone.
TMongoQueryForm::TMongoQueryForm(TMongoObjectFactory &target, IUserDialogs &dialogs,
                                 TWindowStateStore &windowState, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_windowState(windowState),
      m_ui(std::make_unique<Ui::TMongoQueryForm>()),
      m_worker(std::make_unique<TServerWorker>("QueryWorker")),
      m_server(std::make_shared<TServerSide>())
{
    InitQueryWindowResources();
    m_ui->setupUi(this);
    NameComposites(this);
    m_ui->edtQuery->setLanguage(TCodeLanguage::JavaScript);
    m_ui->memJson->setLanguage(TCodeLanguage::Json);
    m_ui->memJson->setReadOnly(true);
    m_ui->splQuery->setStretchFactor(0, 1);
    m_ui->splQuery->setStretchFactor(1, 2);
    // These are starting sizes only; RestoreSplitter further down replaces them when a saved state
    // exists.
    m_ui->splQuery->setSizes({200, 400});
    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName("lblQueryStatus");
    m_statusPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusPanel->setContentsMargins(6, 0, 6, 0);
    m_ui->QueryStatusBar->addPermanentWidget(m_statusPanel, 1);
    m_loadMoreButton = new QToolButton(this);
    m_loadMoreButton->setObjectName("btnLoadMore");
    m_loadMoreButton->setDefaultAction(m_ui->actLoadMore);
    m_loadMoreButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_loadMoreButton->setAutoRaise(true);
    m_ui->QueryStatusBar->addPermanentWidget(m_loadMoreButton);
    setUpJsonModes();
    setUpActions();
    // The window gets its own connection configured like the target's logon, but it is not
    // connected here.
    target.GetLogon().GetLogonOption().AssignTo(m_server->Connection);
    m_windowState.RestoreSplitter(objectName(), *m_ui->splQuery);
    // With m_moreAvailable still false, Run is enabled, Stop and Load More are disabled and the
    // load-more button is hidden.
    setRunning(false);
}

TMongoQueryForm::~TMongoQueryForm()
{
    // m_server is moved out in here, so nothing that uses it may run after this call.
    retireWorker();
}

void TMongoQueryForm::setUpActions()
{
    // Every window has these keys; only the one that holds the focus answers them.
    for (QAction *action :
         {m_ui->actLoadQuery, m_ui->actSaveQuery, m_ui->actClear, m_ui->actWordWrap,
          m_ui->actRunQuery, m_ui->actStopExecute, m_ui->actLoadMore}) {
        // The action is added to the form itself, so with this context its shortcut fires only
        // when the focus is inside this window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    // F8 and F5 both run the query.
    m_ui->actRunQuery->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    const struct
    {
        QAction *Action;
        const char *Button;
    } buttons[] = {
        {m_ui->actLoadQuery, "tbLoad"},    {m_ui->actSaveQuery, "tbSave"},
        {m_ui->actClear, "tbClear"},       {m_ui->actRunQuery, "tbRun"},
        {m_ui->actStopExecute, "tbBreak"}, {m_ui->actWordWrap, "btnWrap"},
        {m_ui->actLoadMore, "tbLoadMore"},
    };
    // Gives each tool button a fixed object name.
    for (const auto &button : buttons)
        m_ui->ToolBar2->widgetForAction(button.Action)->setObjectName(button.Button);
    connect(m_ui->actLoadQuery, &QAction::triggered, this, &TMongoQueryForm::LoadQueryFile);
    connect(m_ui->actSaveQuery, &QAction::triggered, this, &TMongoQueryForm::SaveQueryFile);
    connect(m_ui->actClear, &QAction::triggered, m_ui->edtQuery, &TCodeEditor::clear);
    connect(m_ui->actWordWrap, &QAction::toggled, m_ui->edtQuery, &TCodeEditor::setWordWrap);
    connect(m_ui->actRunQuery, &QAction::triggered, this, &TMongoQueryForm::RunQuery);
    connect(m_ui->actStopExecute, &QAction::triggered, this, &TMongoQueryForm::StopQuery);
    connect(m_ui->actLoadMore, &QAction::triggered, this, &TMongoQueryForm::LoadMore);
}

void TMongoQueryForm::setUpJsonModes()
{
    m_jsonMode = new QComboBox(this);
    m_jsonMode->setObjectName("cbbJsonMode");
    m_jsonMode->addItem(tr("Relaxed Extended JSON"));
    m_jsonMode->addItem(tr("Canonical Extended JSON"));
    m_jsonMode->setAccessibleName(tr("Results as"));
    m_jsonMode->setToolTip(tr("How the next run shows its results: relaxed Extended JSON "
                              "writes numbers plainly, canonical names every number's type"));
    // Example: a stored true selects index 1 (canonical); no stored value selects index 0
    // (relaxed).
    m_jsonMode->setCurrentIndex(QSettings().value(JsonModeKey, false).toBool() ? 1 : 0);
    connect(m_jsonMode, &QComboBox::currentIndexChanged, this,
            [](int index) { QSettings().setValue(JsonModeKey, index == 1); });
    m_ui->QueryStatusBar->addPermanentWidget(m_jsonMode);
}

bool TMongoQueryForm::CanonicalJson() const
{
    return m_jsonMode->currentIndex() == 1;
}

void TMongoQueryForm::SetQueryText(const QString &text)
{
    m_ui->edtQuery->setText(text);
}

QString TMongoQueryForm::QueryText() const
{
    return m_ui->edtQuery->text();
}

QString TMongoQueryForm::StatusText() const
{
    return m_statusPanel->text();
}

qint64 TMongoQueryForm::OpenCursorID() const
{
    return m_server->CursorID;
}

void TMongoQueryForm::RunQuery()
{
    // A second run is refused while a run or a Load More is still under way.
    if (m_running)
        return;
    const QString text = m_ui->edtQuery->textToRun();
    TMongoQueryText query;
    try {
        // Parsing happens on the GUI thread, so a bad text fails before any job is posted.
        query = ParseMongoQueryText(text.toStdString());
    } catch (const EMongoQueryTextError &error) {
        // Nothing was sent: the message says what was read and what is supported.
        m_statusPanel->clear();
        // The error text replaces the results pane, and showMessage switches it to wrapped plain
        // text.
        showMessage(fromStd(error.Message()));
        return;
    }
    // Read queries run without asking; every other kind needs a yes from askToRun.
    if (query.Kind() != TMongoQueryKind::Read && !askToRun(query)) {
        m_statusPanel->setText(tr("Cancelled: nothing was sent to the server."));
        return;
    }
    startRun(query);
}

// Writes and drops are asked for here, on the GUI thread, before the worker starts: the
// runner's own question then only hears the answer.
bool TMongoQueryForm::askToRun(const TMongoQueryText &query)
{
    // A drop that names a collection is asked about as "Drop collection X?"; every other case uses
    // the query's own description.
    const QString question = query.Kind() == TMongoQueryKind::Drop && !query.Collection.empty()
                                 ? tr("Drop collection %1?").arg(fromStd(query.Collection))
                                 : tr("Run %1?").arg(fromStd(query.Describe()));
    return m_dialogs.Confirm(this, question);
}

void TMongoQueryForm::startRun(const TMongoQueryText &query)
{
    // showMessage may have left the pane as wrapped plain text, so JSON highlighting without wrap
    // is restored before new results come in.
    m_ui->memJson->setLanguage(TCodeLanguage::Json);
    m_ui->memJson->setWordWrap(false);
    showMessage(QString());
    m_statusPanel->clear();
    m_moreAvailable = false;
    m_hasResults = false;
    // Takes a snapshot of the combo's mode for this run and its Load More pages.
    m_runCanonical = CanonicalJson();
    startJob(
        [query](TMongoQueryRunner &runner) {
            // The user has said yes to a write or a drop already.
            runner.OnConfirm = [](const TMongoQueryText &) { return true; };
            return runner.Run(query);
        },
        true);
}

void TMongoQueryForm::LoadMore()
{
    // Runs only when idle and when the last job reported more documents; firstPage false makes the
    // results append and the status read "Loading more".
    if (m_running || !m_moreAvailable)
        return;
    startJob([](TMongoQueryRunner &runner) { return runner.LoadMore(); }, false);
}

void TMongoQueryForm::StopQuery()
{
    // Outside a run there is nothing to stop, so the call is ignored.
    if (m_running)
        m_server->Stop();
}

void TMongoQueryForm::startJob(TServerSide::TWork work, bool firstPage)
{
    // Each job gets a new number; appendResults and finishJob drop whatever arrives tagged with a
    // different one.
    const quint64 run = ++m_run;
    // Set before setRunning, which picks "Running" or "Loading more" from it.
    m_firstPage = firstPage;
    // Cleared before posting, so a stop asked during the previous job does not end this one.
    m_server->StopWanted = false;
    // The worker writes the status and finishJob reads it afterwards; sharing it keeps it alive
    // for both.
    auto status = std::make_shared<TMongoQueryStatus>();
    TServerWorker *worker = m_worker.get();
    // The QPointer turns null when the form is destroyed, so a batch delivered after the window
    // closed is dropped instead of touching it.
    const QPointer<TMongoQueryForm> form(this);
    const auto deliver = [worker, form, run](const QStringList &entries) {
        // Through the worker, which outlives a window closed during the run.
        QMetaObject::invokeMethod(
            worker,
            [form, run, entries] {
                if (form)
                    form->appendResults(run, entries);
            },
            Qt::QueuedConnection);
    };
    setRunning(true);
    const TExtendedJsonMode mode =
        m_runCanonical ? TExtendedJsonMode::Canonical : TExtendedJsonMode::Relaxed;
    // The job holds m_server by shared_ptr, so TServerSide outlives the form if the window goes
    // mid-run.
    m_worker->Post(
        this,
        [server = m_server, status, work = std::move(work), deliver, mode] {
            *status = server->RunJob(work, deliver, mode);
        },
        [this, run, status](const TServerJobResult &result) { finishJob(run, result, *status); });
}

void TMongoQueryForm::appendResults(quint64 run, const QStringList &entries)
{
    // Batches from an older job, and empty batches, change nothing.
    if (run != m_run || entries.isEmpty())
        return;
    QString text = entries.join(QLatin1Char('\n'));
    // Batches are separated by one newline, with none before the first: ["a","b"] then ["c"] shows
    // "a\nb\nc".
    if (m_hasResults)
        text.prepend(QLatin1Char('\n'));
    m_hasResults = true;
    TCodeEditor &memo = *m_ui->memJson;
    // The pane is read-only for the user, so it is opened just for the append.
    memo.setReadOnly(false);
    memo.appendText(text);
    memo.setReadOnly(true);
}

void TMongoQueryForm::finishJob(quint64 run, const TServerJobResult &result,
                                const TMongoQueryStatus &status)
{
    if (run != m_run)
        return;
    // A failed Load More keeps the pages already shown and reports in the status line, which keeps
    // the pane intact.
    if (result.Failed && !m_firstPage) {
        // The pages already shown stay.
        m_moreAvailable = false;
        m_statusPanel->setText(tr("Load More failed: %1").arg(EngineText(result.Error)));
    } else if (result.Failed) {
        m_moreAvailable = false;
        m_statusPanel->clear();
        showMessage(EngineText(result.Error));
    } else {
        m_moreAvailable = status.MoreAvailable;
        // A successful job with no batches shows "Empty"; a first page with results scrolls back
        // to the top.
        if (!m_hasResults)
            showMessage(tr("Empty"));
        else if (m_firstPage)
            m_ui->memJson->setCursorPosition(0);
        showStatus(status);
    }
    // m_moreAvailable is set above, before this call, so the Load More action and button reflect
    // the finished job; RunFinished comes last, once everything is shown.
    setRunning(false);
    emit RunFinished();
}

void TMongoQueryForm::showStatus(const TMongoQueryStatus &status)
{
    const QString seconds = QString::number(status.ElapsedSeconds, 'f', 3);
    // "First" is used when the count is 20 or less, more may follow, or the run was stopped.
    // Example: 35 records, complete, in 0.5 s gives "35 records in 0.500 seconds.", while 12
    // complete records give "First 12 records ...".
    QString text =
        (status.RecordCount <= FirstRecordsShown || status.MoreAvailable || status.Stopped
             ? TranslateCount(
                   "TMongoQueryForm",
                   QT_TRANSLATE_N_NOOP("TMongoQueryForm", "First %n records in %1 seconds. "),
                   status.RecordCount)
             : TranslateCount("TMongoQueryForm",
                              QT_TRANSLATE_N_NOOP("TMongoQueryForm", "%n records in %1 seconds. "),
                              status.RecordCount))
            .arg(seconds);
    // When more documents may follow, the hint quotes the runner's page size; otherwise a stopped
    // run says the rest was not read.
    if (status.MoreAvailable)
        text += TranslateCount("TMongoQueryForm",
                               QT_TRANSLATE_N_NOOP("TMongoQueryForm",
                                                   "More documents may follow: Load More reads "
                                                   "the next %n."),
                               TMongoQueryRunner::DefaultPageSize);
    else if (status.Stopped)
        text += tr("Stopped: the rest was not read.");
    m_statusPanel->setText(text);
}

// A text in place of results: a message, an error or "Empty".
void TMongoQueryForm::showMessage(const QString &text)
{
    TCodeEditor &memo = *m_ui->memJson;
    // Only a non-empty text switches the pane to wrapped plain text; startRun clears it with an
    // empty text and keeps the JSON setting it has just made.
    if (!text.isEmpty()) {
        memo.setLanguage(TCodeLanguage::PlainText);
        memo.setWordWrap(true);
    }
    memo.setReadOnly(false);
    memo.setText(text);
    memo.setReadOnly(true);
}

void TMongoQueryForm::setRunning(bool running)
{
    m_running = running;
    m_ui->actRunQuery->setEnabled(!running);
    m_ui->actStopExecute->setEnabled(running);
    // Load More is offered only when idle and when the last job reported more; the status-bar
    // button follows the same rule.
    m_ui->actLoadMore->setEnabled(!running && m_moreAvailable);
    m_loadMoreButton->setVisible(!running && m_moreAvailable);
    if (running) {
        m_statusPanel->setText(m_firstPage ? tr("Running ...") : tr("Loading more ..."));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

// The worker goes on without the window: a run under way is stopped, the cursor released and
// the connection closed on the worker's thread, then the worker deletes itself. Closing a
// window never waits on its server.
void TMongoQueryForm::retireWorker()
{
    // After the move the form holds no TServerSide; the jobs posted below keep it alive.
    std::shared_ptr<TServerSide> side = std::move(m_server);
    side->Stop();
    TServerWorker *worker = m_worker.get();
    if (!QCoreApplication::instance()) {
        // No event loop to finish in: the worker's destructor waits for the run.
        m_worker.reset();
        // Here Close runs on the calling thread, after the worker has already been destroyed.
        side->Close();
        return;
    }
    // The worker is reparented to the application, so it no longer depends on the window.
    worker->setParent(QCoreApplication::instance());
    // The unique_ptr gives up ownership, so destroying the form does not delete the worker;
    // deleteLater does that below.
    m_worker.release();
    // The close job runs on the worker; its completion schedules the worker's deletion rather than
    // deleting it inside its own callback.
    worker->Post(
        worker, [side] { side->Close(); },
        [worker](const TServerJobResult &) { worker->deleteLater(); });
}

void TMongoQueryForm::LoadQueryFile()
{
    // The last opened or saved file is the dialog's starting point; cancelling returns an empty
    // name, and nothing changes.
    const QString fileName =
        m_dialogs.ChooseOpenFile(this, tr("Open Mongo Query File"), queryFileFilter(), m_fileName);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.ShowError(this, tr("Cannot open %1: %2").arg(fileName, file.errorString()));
        return;
    }
    // The file is read as UTF-8 and marked unmodified, and its name is kept for the next save.
    m_ui->edtQuery->setText(QString::fromUtf8(file.readAll()));
    m_ui->edtQuery->setModified(false);
    m_fileName = fileName;
}

void TMongoQueryForm::SaveQueryFile()
{
    // An empty editor is not saved at all.
    if (m_ui->edtQuery->isEmpty())
        return;
    const QString start = m_fileName.isEmpty() ? QStringLiteral("query.mq") : m_fileName;
    const QString fileName = m_dialogs.ChooseSaveFile(this, tr("Save Mongo Query File"),
                                                      queryFileFilter(), start, "mq");
    if (fileName.isEmpty())
        return;
    // Written aside and renamed: a failing save leaves the old file as it was.
    QSaveFile file(fileName);
    // The chain stops at the first failing step, and errorString reports that step.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_ui->edtQuery->text().toUtf8()) < 0 ||
        !file.commit()) {
        m_dialogs.ShowError(this, tr("Cannot save %1: %2").arg(fileName, file.errorString()));
        return;
    }
    m_ui->edtQuery->setModified(false);
    m_fileName = fileName;
    m_dialogs.ShowMessage(this, tr("Mongo Query File \"%1\" Saved").arg(fileName));
}

void TMongoQueryForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Each time the window is shown, typing goes straight to the query editor.
    m_ui->edtQuery->setFocus();
}

void TMongoQueryForm::closeEvent(QCloseEvent *event)
{
    // The splitter is saved under the form's object name, the same key that the constructor
    // restores from.
    m_windowState.SaveSplitter(objectName(), *m_ui->splQuery);
    QMainWindow::closeEvent(event);
}

void ShowQueryModal(TMongoObjectFactory &target, IUserDialogs &dialogs,
                    TWindowStateStore &windowState, QWidget *parent, const QString &queryText)
{
    // The dialog lives on the stack; the form is its child and is destroyed with it when this
    // function returns, which runs retireWorker.
    QDialog dialog(parent);
    dialog.setObjectName("MongoQueryModal");
    dialog.setWindowTitle(TMongoQueryForm::tr("Query"));
    dialog.resize(900, 640);
    auto *form = new TMongoQueryForm(target, dialogs, windowState, &dialog);
    // A part of the dialog, not a window of its own.
    form->setWindowFlags(Qt::Widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->setObjectName("bbxQuery");
    // Keeps the Close button from becoming the dialog's default button, the one that Enter
    // presses.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(form, 1);
    layout->addWidget(buttons);
    // The saved size is restored first; the lines below then move the dialog so that it is
    // centred.
    windowState.RestoreGeometry(dialog);
    // Centred on the screen, as it was sized last time.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    form->SetQueryText(queryText);
    // The given text runs as soon as the dialog is built, before it is shown.
    form->RunQuery();
    // The [&] capture is valid because exec blocks until finished. Closing the form runs its
    // closeEvent, which saves the splitter.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&] {
        windowState.SaveGeometry(dialog);
        form->close();
    });
    dialog.exec();
}

void ShowQueryModal(QWidget *parent, const QString &queryText)
{
    // The dialogs and window-state objects are local to the call and live only while the modal
    // runs.
    TMongoObjectFactory *target = TMongoAccessPoints::MongoObjectFactory;
    if (!target)
        throw Exception("The query window needs the MongoDB object factory.");
    TQtUserDialogs dialogs;
    TWindowStateStore windowState;
    ShowQueryModal(*target, dialogs, windowState, parent, queryText);
}
