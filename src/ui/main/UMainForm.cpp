/*
 * Implements the main window, which connects the logon dialog, the two database trees, the tabbed
 * MDI pages and the menu actions to the shared context and its two workers. On first show it waits
 * for both workers, then either opens the logon dialog or goes straight to the logged-on state.
 * afterLogonDialog enables the actions and fills the trees. Logoff closes every page and then
 * disconnects both sides on their workers; finishLogoff resets the window only when neither side
 * is still connected. RunMainWindow builds the application object, dialogs, context and window,
 * runs the event loop, and tears them down in that reverse order.
 */
#include "UMainForm.h"

#include "UAccessibleNames.h"

#include "ui_UMainForm.h"

#include "UAboutDlg.h"
#include "UAppSettings.h"
#include "UChildArea.h"
#include "UConvertWizard.h"
#include "UDBConvertFormManager.h"
#include "UDBDictionary.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UDBObjectView.h"
#include "UDBToMongoInfoDlg.h"
#include "UDBToMongoLogonForm.h"
#include "UExceptionStat.h"
#include "UFileUtils.h"
#include "UHelpWindow.h"
#include "ULog.h"
#include "ULogViewerForm.h"
#include "ULogonBatchFileCreator.h"
#include "UMDIPager.h"
#include "UMainContext.h"
#include "UMongoAccessPoints.h"
#include "UMongoConvertFormManager.h"
#include "UMongoObjectFactory.h"
#include "UMongoObjectView.h"
#include "UMongoQueryForm.h"
#include "UMongoUtil.h"
#include "UPasswordKeyring.h"
#include "USessionManager.h"
#include "USessionObjectFactory.h"
#include "USourceAccessPoints.h"
#include "UStartTaskDlg.h"
#include "UTaskListForm.h"
#include "UUniConnection.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWindowTexts.h"
#include "UWizardEnvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMdiSubWindow>
#include <QThread>
#include <QToolButton>
#include <QUrl>

// Both the window's constructor and RunMainWindow call this. The static initialiser registers the
// resources on the first call only, so later calls do nothing.
static void initMainResources()
{
    // Resources of a static library are registered by hand: nothing else references them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(main);
        return true;
    }();
    (void)registered;
}

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TMainForm::TMainForm(TMainContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_ui(std::make_unique<Ui::TMainForm>())
{
    // Resources are registered before setupUi so that the icons it loads are found.
    initMainResources();
    m_ui->setupUi(this);
    NameComposites(this);
    // Made after setupUi, since it needs the MDI area and the tab bar from the form.
    m_pager = std::make_unique<TMDIPager>(*m_ui->mdiChildren, *m_ui->pgcChild, context.Dialogs);
    m_sourceStatus = new QLabel(this);
    m_sourceStatus->setObjectName("lblSourceStatus");
    m_targetStatus = new QLabel(this);
    m_targetStatus->setObjectName("lblTargetStatus");
    m_sourceStatus->setContentsMargins(8, 0, 8, 0);
    m_targetStatus->setContentsMargins(8, 0, 8, 0);
    m_ui->stbMain->addPermanentWidget(m_sourceStatus);
    m_ui->stbMain->addPermanentWidget(m_targetStatus);
    m_ui->splMain->setStretchFactor(1, 1);
    m_ui->splMain->setSizes({280, 820});
    // Order matters here: the tree views below receive m_pmDBTree and m_pmMongoTree, and
    // connectActions uses m_btnTaskList, so the menus and buttons must exist first.
    createPopupMenus();
    createToolButtons();
    // A double-click in a tree triggers the matching action, so it takes the same path as the menu
    // command.
    m_sourceView = std::make_unique<TDBObjectView>(
        *m_ui->tvSourceDB, *m_ui->lblSchema, *m_ui->cbbSchema, *m_pmDBTree, context.SourceWorker,
        context.Dialogs, context.WindowState, [this] { m_ui->actViewTableData->trigger(); });
    m_targetView = std::make_unique<TMongoObjectView>(
        *m_ui->tvTargetDB, *m_pmMongoTree, context.TargetWorker, context.Dialogs,
        [this] { m_ui->actViewCollectionData->trigger(); });
    // The schema is read through the callback each time it is needed, so the forms always see the
    // source view's current schema.
    m_dbForms = std::make_unique<TDBConvertFormManager>(
        *m_pager, context, [this] { return m_sourceView->CurrentSchema(); });
    connect(this, &TMainForm::SqlTextRequested, this,
            [this](const QString &prefix, const QString &sqlText) {
                m_dbForms->OpenSqlText(sqlText, prefix);
            });
    m_logonDialog = new TDBToMongoLogonForm(context, this);
    // finished fires on any close of the dialog, including a cancel; afterLogonDialog itself
    // checks whether both sides connected.
    connect(m_logonDialog, &QDialog::finished, this, &TMainForm::afterLogonDialog);
    connect(m_logonDialog, &TDBToMongoLogonForm::HelpRequested, this, &TMainForm::ShowHelp);
    connectActions();
    connectQueryWindows();
    m_ui->actAbout->setText(tr("About Tarvelox"));
    // Starts logged off, with actions disabled and the status labels set, before any state is
    // restored.
    setLoggedOn(false);
    setWindowTitle(tr("Tarvelox"));
    // Restored after every widget exists; the state uses the same LayoutVersion that closeEvent
    // saves it with.
    context.WindowState.RestoreGeometry(*this);
    context.WindowState.RestoreState(*this, LayoutVersion);
    context.WindowState.RestoreSplitter(objectName(), *m_ui->splMain);
}

TMainForm::~TMainForm() = default;

void TMainForm::createPopupMenus()
{
    m_pmExport = new QMenu(this);
    m_pmExport->setObjectName("pmExport");
    m_pmSession = new QMenu(this);
    m_pmSession->setObjectName("pmSession");
    m_pmQuery = new QMenu(this);
    m_pmQuery->setObjectName("pmQuery");
    m_pmDBTree = new QMenu(this);
    m_pmDBTree->setObjectName("pmDBTree");
    m_pmMongoTree = new QMenu(this);
    m_pmMongoTree->setObjectName("pmMongoTree");
    // The same action objects go into three menus, so enabling or disabling one action affects it
    // everywhere it appears.
    const QList<QAction *> wizards = {m_ui->actTableToCollection, m_ui->actQueryToCollection,
                                      m_ui->actTablesToCollections, m_ui->actTablesToCollection};
    m_pmExport->addActions(wizards);
    m_pmDBTree->addActions(wizards);
    m_pmMongoTree->addActions(wizards);
    m_pmSession->addActions({m_ui->actTableToCollectionSession, m_ui->actQueryToCollectionSession,
                             m_ui->actTablesToCollectionsSession,
                             m_ui->actTablesToCollectionSession});
    m_pmQuery->addActions({m_ui->actQuerySource, m_ui->actQueryTarget});
}

// The icon path is built from the name, e.g. "convert" becomes ":/icons/convert.svg". With a menu,
// the button opens it on a plain click; without one it is an ordinary button whose clicked signal
// is connected elsewhere.
QToolButton *TMainForm::addDropDown(const char *name, const QString &hint, const char *icon,
                                    QMenu *menu)
{
    auto *button = new QToolButton(m_ui->tlbMain);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setText(hint);
    button->setIcon(QIcon(QString(":/icons/%1.svg").arg(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    if (menu) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    m_ui->tlbMain->addWidget(button);
    return button;
}

void TMainForm::createToolButtons()
{
    // Gives the buttons that the tool bar made for these actions stable object names.
    m_ui->tlbMain->widgetForAction(m_ui->actLogon)->setObjectName("btnLogon");
    m_ui->tlbMain->widgetForAction(m_ui->actLogoff)->setObjectName("btnLogoff");
    m_btnExport = addDropDown("btnExport", tr("Import"), "convert", m_pmExport);
    m_btnQuery = addDropDown("btnQuery", tr("Sql Query"), "query", m_pmQuery);
    m_btnSession = addDropDown("btnSession", tr("Open Session File"), "session", m_pmSession);
    m_ui->tlbMain->addSeparator();
    m_btnTaskList = addDropDown("btnTaskList", tr("Select Task"), "start", nullptr);
}

void TMainForm::connectActions()
{
    connect(m_ui->actLogon, &QAction::triggered, this, &TMainForm::Logon);
    connect(m_ui->actLogoff, &QAction::triggered, this, &TMainForm::Logoff);
    connect(m_ui->actExit, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actViewTableData, &QAction::triggered, this, &TMainForm::ViewTableData);
    connect(m_ui->actQuerySource, &QAction::triggered, this,
            [this] { m_dbForms->NewSqlWindow(sourcePrefix()); });
    connect(m_ui->actOpenSql, &QAction::triggered, this, &TMainForm::OpenSqlFile);
    connect(m_ui->actViewCollectionData, &QAction::triggered, this,
            &TMainForm::ViewCollectionData);
    // These convert types are the same strings listed in SessionFileKinds; OpenSession does
    // nothing for a type missing from that table.
    const std::pair<QAction *, const char *> wizards[] = {
        {m_ui->actTableToCollection, "TableToMongoCollection"},
        {m_ui->actQueryToCollection, "QueryToMongoCollection"},
        {m_ui->actTablesToCollections, "TableSetToMongoCollectionSet"},
        {m_ui->actTablesToCollection, "TableSetToMongoCollection"},
    };
    for (const auto &[action, convertType] : wizards)
        connect(action, &QAction::triggered, this,
                [this, type = QString(convertType)] { OpenWizard(type); });
    const std::pair<QAction *, const char *> sessions[] = {
        {m_ui->actTableToCollectionSession, "TableToMongoCollection"},
        {m_ui->actQueryToCollectionSession, "QueryToMongoCollection"},
        {m_ui->actTablesToCollectionsSession, "TableSetToMongoCollectionSet"},
        {m_ui->actTablesToCollectionSession, "TableSetToMongoCollection"},
    };
    for (const auto &[action, convertType] : sessions)
        connect(action, &QAction::triggered, this,
                [this, type = QString(convertType)] { OpenSession(type); });
    // The start dialog's SessionFileChosen is forwarded to this signal, which opens the wizard
    // loaded from the chosen file.
    connect(this, &TMainForm::SessionFileRequested, this,
            [this](const QString &convertType, const QString &fileName) {
                OpenWizard(convertType, fileName);
            });
    connect(m_ui->actDatabaseInformation, &QAction::triggered, this,
            &TMainForm::ShowDatabaseInformation);
    connect(m_ui->actScheduledTasks, &QAction::triggered, this, &TMainForm::ShowTaskList);
    connect(m_ui->actCreateBatchFile, &QAction::triggered, this, &TMainForm::CreateBatchFile);
    connect(m_btnTaskList, &QToolButton::clicked, this, &TMainForm::ShowStart);
    connect(m_ui->actHelpContent, &QAction::triggered, this, [this] { ShowHelp("index"); });
    connect(m_ui->actShowLog, &QAction::triggered, this, &TMainForm::ShowLog);
    connect(m_ui->actOpenExceptionFile, &QAction::triggered, this, &TMainForm::OpenExceptionFile);
    connect(m_ui->actHomepage, &QAction::triggered, this,
            [this] { openExternally(TAboutDlg::Homepage); });
    connect(m_ui->actSupportEmail, &QAction::triggered, this, [this] {
        openExternally(QString("mailto:%1?subject=Tarvelox").arg(TAboutDlg::SupportEmail));
    });
    connect(m_ui->actAbout, &QAction::triggered, this, &TMainForm::ShowAbout);

    QMdiArea *area = m_ui->mdiChildren;
    // "Arrange" maximises the active window only; the others keep their state.
    connect(m_ui->actWindowArrange, &QAction::triggered, this, [this, area] {
        if (QMdiSubWindow *active = area->activeSubWindow())
            active->showMaximized();
    });
    connect(m_ui->actWindowCascade, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    connect(m_ui->actWindowClose, &QAction::triggered, area, &QMdiArea::closeActiveSubWindow);
    connect(m_ui->actWindowMinimizeAll, &QAction::triggered, this, [area] {
        for (QMdiSubWindow *window : area->subWindowList())
            window->showMinimized();
    });
    // Tiling "horizontally" stacks the windows one above another, which is why Qt::Vertical is
    // passed here and Qt::Horizontal for the vertical tiling.
    connect(m_ui->actWindowTileHorizontal, &QAction::triggered, this,
            [this] { tileWindows(Qt::Vertical); });
    connect(m_ui->actWindowTileVertical, &QAction::triggered, this,
            [this] { tileWindows(Qt::Horizontal); });
}

void TMainForm::connectQueryWindows()
{
    // SQL forms and query windows share the one pager, and with it the one tab strip.
    m_queryWindows = std::make_unique<TMongoConvertFormManager>(
        *m_pager, m_context.Target, m_context.Dialogs, m_context.WindowState);
    connect(m_ui->actQueryTarget, &QAction::triggered, this,
            [this] { m_queryWindows->NewQueryWindow(tr("MongoDB: ")); });
    connect(this, &TMainForm::QueryRequested, this,
            [this](const QString &prefix, const QString &query) {
                m_queryWindows->OpenQuery(query, prefix);
            });
}

// Horizontally tiled windows lie one above another, each as wide as the area; vertically
// tiled ones stand side by side.
void TMainForm::tileWindows(Qt::Orientation stacking)
{
    const QList<QMdiSubWindow *> windows = m_ui->mdiChildren->subWindowList();
    if (windows.isEmpty())
        return;
    // Integer division spreads the viewport evenly. Example: 3 windows in a 1000-pixel-high area
    // are each 333 high, at y = 0, 333 and 666; the last pixel row stays empty.
    const QRect area = m_ui->mdiChildren->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int index = 0; index < count; ++index) {
        QMdiSubWindow *window = windows[index];
        // Leaves the maximised or minimised state first, so that the geometry set below takes
        // effect.
        window->showNormal();
        if (stacking == Qt::Vertical) {
            const int height = area.height() / count;
            window->setGeometry(0, index * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(index * width, 0, width, area.height());
        }
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs only on the first show; later shows, such as after a restore from minimised, change
    // nothing.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // After the window is on screen, so that the logon dialog opens over it; and after each
    // worker read its connection's state, as one connected before the window was made.
    auto pending = std::make_shared<int>(2);
    // Each worker runs an empty job, and both completions share the counter. Only the second one
    // decides, by which time both workers have published their connection state.
    const auto decide = [this, pending](const TServerJobResult &) {
        if (--*pending > 0)
            return;
        // When both sides were already connected before the window was made, the logon dialog is
        // skipped and the logged-on path runs at once.
        if (!m_logonDialog->BothConnected())
            Logon();
        else
            afterLogonDialog();
    };
    m_context.SourceWorker.Post(
        this, [] {}, decide);
    m_context.TargetWorker.Post(
        this, [] {}, decide);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Saves the layout before the base handler. The help window is closed too, because it is a
    // separate top-level window with no parent.
    m_context.WindowState.SaveGeometry(*this);
    m_context.WindowState.SaveState(*this, LayoutVersion);
    m_context.WindowState.SaveSplitter(objectName(), *m_ui->splMain);
    if (m_helpWindow)
        m_helpWindow->close();
    QMainWindow::closeEvent(event);
}

QString TMainForm::providerName() const
{
    return m_context.SourceProviderName();
}

QString TMainForm::sourcePrefix() const
{
    return tr("Source %1:").arg(providerName());
}

void TMainForm::Logon()
{
    // Never opens a second logon while logged on or while the dialog is already showing.
    if (m_loggedOn || m_logonDialog->isVisible())
        return;
    m_logonDialog->ShowLogon();
}

void TMainForm::afterLogonDialog()
{
    // Proceeds only once per logon, and only when both sides connected; a cancelled dialog leaves
    // the window logged off.
    if (m_loggedOn || !m_logonDialog->BothConnected())
        return;
    setLoggedOn(true);
    m_sourceView->SetFactory(m_context.Source);
    m_ui->pgDBs->setTabText(0, tr("%1 (Source)").arg(providerName()));
    m_targetView->SetFactory(m_context.Target);
    m_ui->pgDBs->setTabText(1, tr("Mongo (Target)"));
    showConnectionNames();
    ShowStartOnce();
}

// The names as each worker read them at the logon.
void TMainForm::showConnectionNames()
{
    if (!m_loggedOn)
        return;
    // Through a tunnel the connection itself points at the local forward; the logon's name
    // says where the data really comes from.
    const QString source = m_context.SourceWorker.ConnectionState().Name;
    const QString target = m_context.TargetWorker.ConnectionState().Name;
    // The title and status labels are built from the provider name and the connection names each
    // worker published.
    setWindowTitle(
        tr("Tarvelox -- Source %1: %2  Target Mongo: %3").arg(providerName(), source, target));
    m_sourceStatus->setText(providerName() + ": " + source);
    m_targetStatus->setText(tr("MongoDB: %1").arg(target));
}

void TMainForm::setLoggedOn(bool loggedOn)
{
    m_loggedOn = loggedOn;
    const QList<QAction *> loggedOnActions = {
        m_ui->actLogoff,
        m_ui->actTableToCollection,
        m_ui->actQueryToCollection,
        m_ui->actTablesToCollections,
        m_ui->actTablesToCollection,
        m_ui->actTableToCollectionSession,
        m_ui->actQueryToCollectionSession,
        m_ui->actTablesToCollectionsSession,
        m_ui->actTablesToCollectionSession,
        m_ui->actQuerySource,
        m_ui->actQueryTarget,
        m_ui->actOpenSql,
        m_ui->actCreateBatchFile,
        m_ui->actViewTableData,
        m_ui->actViewCollectionData,
    };
    for (QAction *action : loggedOnActions)
        action->setEnabled(loggedOn);
    m_ui->actLogon->setEnabled(!loggedOn);
    m_ui->mnuOpenSession->setEnabled(loggedOn);
    m_btnExport->setEnabled(loggedOn);
    m_btnSession->setEnabled(loggedOn);
    m_btnQuery->setEnabled(loggedOn);
    m_btnTaskList->setEnabled(loggedOn);
    // The hint shown in the empty child area follows the logon state.
    m_ui->mdiChildren->SetHint(
        loggedOn ? tr("Start a conversion or open a query window: Select Task on the tool bar, "
                      "or the File menu.")
                 : tr("Log on to a MySQL source and a MongoDB target to begin: Database > "
                      "Logon."));
    if (!loggedOn) {
        m_sourceStatus->setText(tr("Not logged on"));
        m_targetStatus->clear();
    }
    emit LogonStateChanged(loggedOn);
}

void TMainForm::Logoff()
{
    // While disconnect jobs are still running, a repeated Logoff is ignored.
    if (m_logoffPending > 0)
        return;
    m_pager->CloseAll();
    // A page whose child refused to close aborts the logoff, and both connections stay open.
    if (m_pager->PageCount() > 0)
        return;
    TMongoObjectFactory &target = m_context.Target;
    TDBObjectFactory &source = m_context.Source;
    // Runs once per side. Aborted jobs are not reported, and whichever completion comes second
    // calls finishLogoff.
    const auto done = [this](const TServerJobResult &result) {
        if (result.Failed && !result.Aborted()) {
            m_context.LogError(result.Error);
            m_context.Dialogs.ShowError(this, result.Error);
        }
        if (--m_logoffPending == 0)
            finishLogoff();
    };
    // Set before either job is posted, so that an early completion cannot reach zero and finish on
    // its own.
    m_logoffPending = 2;
    m_context.TargetWorker.Post(
        this, [&target] { target.GetLogon().Disconnect(); }, done);
    m_context.SourceWorker.Post(
        this, [&source] { source.GetLogon().Disconnect(); }, done);
}

// Logged off only when both sides are; a side that could not disconnect keeps the state.
void TMainForm::finishLogoff()
{
    // Uses the state each worker published after its disconnect job; if either side is still
    // connected, the window stays logged on.
    if (m_context.SourceWorker.IsConnected() || m_context.TargetWorker.IsConnected())
        return;
    m_targetView->Clear();
    m_sourceView->Clear();
    m_ui->pgDBs->setTabText(0, tr("Source DB"));
    m_ui->pgDBs->setTabText(1, tr("Target MongoDB"));
    setLoggedOn(false);
    setWindowTitle(tr("Tarvelox -- Not Logged On"));
}

void TMainForm::ShowStartOnce()
{
    // Gated by the ShowLaunch setting, and shown at most once per window, even across a logoff and
    // a new logon.
    if (!TAppSettings::ShowLaunch || m_startShown)
        return;
    m_startShown = true;
    ShowStart();
}

void TMainForm::ShowStart()
{
    TStartTaskActions actions;
    actions.Wizards = {m_ui->actTableToCollection, m_ui->actQueryToCollection,
                       m_ui->actTablesToCollections, m_ui->actTablesToCollection};
    actions.Sessions = {m_ui->actTableToCollectionSession, m_ui->actQueryToCollectionSession,
                        m_ui->actTablesToCollectionsSession, m_ui->actTablesToCollectionSession};
    // Opened without blocking and deleted when closed; a chosen session file reaches OpenWizard
    // through SessionFileRequested.
    auto *page = new TStartTaskDlg(actions, this);
    page->setAttribute(Qt::WA_DeleteOnClose);
    connect(page, &TStartTaskDlg::SessionFileChosen, this, &TMainForm::SessionFileRequested);
    page->open();
}

void TMainForm::ShowTaskList()
{
    // Modal and on the stack, so it is destroyed when exec returns.
    TTaskListForm form(this);
    form.exec();
}

void TMainForm::CreateBatchFile()
{
    if (!m_context.BatchFileCreator) {
        m_context.Dialogs.ShowError(this, tr("This program was started without its batch-file "
                                             "creator: no batch file can be made."));
        return;
    }
    m_context.BatchFileCreator->ShowCreateDialog();
}

void TMainForm::ShowLog()
{
    // Shows the log text as it is when the viewer opens; later entries do not appear in it.
    auto *viewer = new TLogViewerForm(fromStd(TDebugHelper::GetLogText()), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_context.WindowState.RestoreGeometry(*viewer);
    connect(viewer, &QDialog::finished, this,
            [this, viewer] { m_context.WindowState.SaveGeometry(*viewer); });
    viewer->open();
}

void TMainForm::ShowDatabaseInformation()
{
    auto *info = new TDBToMongoInfoDlg(m_context, this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->open();
}

void TMainForm::ShowHelp(const QString &topic)
{
    // Made on first use without a parent and kept for reuse. Its geometry is restored once here
    // and saved when the application is about to quit.
    if (!m_helpWindow) {
        m_helpWindow = std::make_unique<THelpWindow>();
        m_context.WindowState.RestoreGeometry(*m_helpWindow);
        QObject::connect(qApp, &QApplication::aboutToQuit, m_helpWindow.get(),
                         [this] { m_context.WindowState.SaveGeometry(*m_helpWindow); });
    }
    m_helpWindow->ShowTopic(topic);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TMainForm::ShowAbout()
{
    auto *about = new TAboutDlg(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void TMainForm::openExternally(const QString &url)
{
    if (!m_context.Dialogs.OpenExternally(QUrl(url)))
        m_context.Dialogs.ShowError(this, tr("No program on this desktop opens %1.").arg(url));
}

void TMainForm::OpenExceptionFile()
{
    std::string fileName;
    try {
        // Finding the exception log's path can throw; the error is shown and nothing is opened.
        fileName = GetExceptionLogFile("Tarvelox");
    } catch (const std::exception &error) {
        m_context.Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }
    const QString path = fromStd(fileName);
    // A missing file only means nothing has been recorded yet, so the user gets a message, not an
    // error.
    if (!QFileInfo::exists(path)) {
        m_context.Dialogs.ShowMessage(
            this, tr("No error has been recorded: %1 does not exist yet.").arg(path));
        return;
    }
    if (!m_context.Dialogs.OpenExternally(QUrl::fromLocalFile(path)))
        m_context.Dialogs.ShowError(this, tr("No program on this desktop opens %1.").arg(path));
}

void TMainForm::ViewTableData()
{
    const QString table = m_sourceView->GetSelectedObject();
    if (table.isEmpty()) {
        m_context.Dialogs.ShowMessage(this,
                                      tr("Please select a %1 table or view.").arg(providerName()));
        return;
    }
    // The dictionary builds the select-all statement for the current schema and the selected
    // table; the signal opens it in a SQL window.
    const std::string statement = m_context.Source.GetDictionary().GetSelectAllStatement(
        m_sourceView->CurrentSchema().toStdString(), table.toStdString());
    emit SqlTextRequested(sourcePrefix(), fromStd(statement));
}

void TMainForm::OpenSqlFile()
{
    const QString fileName = m_context.Dialogs.ChooseOpenFile(this, tr("Open Sql File"),
                                                              tr("Sql File (*.sql)"), QString());
    if (!fileName.isEmpty())
        m_dbForms->OpenSqlFile(fileName, sourcePrefix());
}

void TMainForm::ViewCollectionData()
{
    const QString collection = m_targetView->GetSelectedCollection();
    if (collection.isEmpty()) {
        m_context.Dialogs.ShowMessage(this, tr("Please select a collection."));
        return;
    }
    // Opens the collection's shell text with .find().limit(20), which shows at most 20 documents.
    emit QueryRequested(QString(), fromStd(CollectionShellText(collection.toStdString())) +
                                       ".find().limit(20)");
}

namespace {

// The open dialog's caption and filter for the session files of each kind.
struct TSessionFileKind
{
    const char *ConvertType;
    const char *Filter;
};

// QT_TRANSLATE_NOOP only marks these filters for translation. They are translated when used,
// through tr in this class, whose context matches "TMainForm".
const TSessionFileKind SessionFileKinds[] = {
    {"TableToMongoCollection",
     QT_TRANSLATE_NOOP("TMainForm", "Convert Table To Collection Session File (*.uld)")},
    {"QueryToMongoCollection",
     QT_TRANSLATE_NOOP("TMainForm", "Convert Qeury To Collection Session File (*.ulq)")},
    {"TableSetToMongoCollectionSet",
     QT_TRANSLATE_NOOP("TMainForm", "Convert Tables To Collections Session File (*.ula)")},
    {"TableSetToMongoCollection",
     QT_TRANSLATE_NOOP("TMainForm",
                       "Convert Similar Tables To 1 Collection Session File (*.uls)")},
};

} // namespace

void TMainForm::OpenSession(const QString &convertType)
{
    for (const TSessionFileKind &kind : SessionFileKinds) {
        // For a type not in the table the loop ends without showing any dialog.
        if (convertType != kind.ConvertType)
            continue;
        const QString fileName =
            m_context.Dialogs.ChooseOpenFile(this, tr("Open Session"), tr(kind.Filter), QString());
        // An empty name means the user cancelled the file dialog.
        if (!fileName.isEmpty())
            OpenWizard(convertType, fileName);
        return;
    }
}

void TMainForm::OpenWizard(const QString &convertType, const QString &sessionFile)
{
    // Both are set by RunMainWindow from the start data; without them no wizard can be made.
    if (!m_context.SessionFactory || !m_context.SessionManager)
        throw Exception("The convert wizards need the session object factory and the session "
                        "manager.");
    TWizardEnvironment environment(m_context.Dialogs, m_context.SourceWorker,
                                   m_context.TargetWorker, *m_context.SessionManager,
                                   *m_context.SessionFactory, m_context.Source, m_context.Target,
                                   m_context.WindowState);
    // Filled only when empty, so a function already set in the context is kept.
    if (!m_context.ShowModalQuery)
        m_context.ShowModalQuery = [this](QWidget *parent, const QString &query) {
            ShowQueryModal(m_context.Target, m_context.Dialogs, m_context.WindowState, parent,
                           query);
        };
    environment.ViewQuery = m_context.ShowModalQuery;
    // Errors while making or starting the wizard are written to the log and shown to the user,
    // rather than passed on to the caller.
    try {
        std::unique_ptr<TConvertWizard> wizard =
            CreateConvertWizard(environment, convertType.toStdString(), this);
        if (sessionFile.isEmpty())
            wizard->ShowFirstPage();
        else
            wizard->LoadSessionFile(sessionFile.toStdString());
    } catch (const std::exception &error) {
        m_context.LogError(fromStd(error.what()));
        m_context.Dialogs.ShowError(this, fromStd(error.what()));
    }
    // Brings the main window back to the front once the wizard call returns.
    raise();
    activateWindow();
}

namespace {

class TTarveloxApplication : public QApplication
{
public:
    TTarveloxApplication(int &argc, char **argv,
                         std::function<void(const std::string &message)> handler)
        : QApplication(argc, argv), m_handler(std::move(handler))
    {}

    // Any std::exception that reaches event dispatch, from a handler or a slot, goes to the
    // start's handler instead of ending the program; the event then counts as not handled.
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            if (m_handler)
                m_handler(error.what());
        }
        return false;
    }

private:
    std::function<void(const std::string &message)> m_handler;
};

} // namespace

int RunMainWindow(const TMainWindowStart &start)
{
    TDBObjectFactory *source = TSourceAccessPoints::SourceObjectFactory;
    TMongoObjectFactory *target = TMongoAccessPoints::MongoObjectFactory;
    if (!source || !target)
        throw Exception("The window needs the source and the MongoDB object factories.");
    // QApplication keeps references to argc and argv, so both are locals declared before the
    // application and live as long as it does.
    std::string program =
        start.ExecutablePath.empty() ? std::string("tarvelox") : start.ExecutablePath;
    int argc = 1;
    char *argv[] = {program.data(), nullptr};
    TTarveloxApplication application(argc, argv, start.HandleException);
    QApplication::setApplicationName("Tarvelox");
    QApplication::setApplicationDisplayName("Tarvelox");
    QApplication::setOrganizationName("Dravenly");
    QApplication::setDesktopFileName("tarvelox");
    InstallProgramTranslations(application);
    initMainResources();
    QApplication::setWindowIcon(QIcon(":/icons/tarvelox.svg"));
    TQtUserDialogs dialogs;
    // A conversion runs on a worker and reports its errors at its end from there: the dialog
    // is shown on the window's thread.
    TExceptionStat::SetErrorDialog([&dialogs](const std::string &message) {
        const auto show = [&dialogs, text = fromStd(message)] {
            dialogs.ShowError(QApplication::activeWindow(), text, QString());
        };
        if (QThread::currentThread() == qApp->thread())
            show();
        else
            QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
    });
    TWindowStateStore windowState;
    TDesktopKeyring keyring;
    int result = 0;
    {
        // Scoped so that the window is destroyed before the context, and the context before the
        // error dialog is unset and the application ends.
        TMainContext context(*source, *target, dialogs, windowState);
        context.Keyring = &keyring;
        context.SystemInfo = start.SystemInfo;
        context.BatchFileCreator = start.BatchFileCreator;
        // The dynamic_cast gives null when the start object is of another type; OpenWizard then
        // throws.
        context.SessionFactory =
            dynamic_cast<TConvertSessionObjectFactory *>(start.SessionObjectFactory);
        context.SessionManager = start.SessionManager;
        TMainForm mainForm(context);
        mainForm.show();
        result = QApplication::exec();
        // The window goes first; the context then waits for work still on the workers, whose
        // server time-outs bound the wait.
    }
    // Unset because the callback refers to dialogs, which is destroyed when this function returns.
    TExceptionStat::SetErrorDialog(nullptr);
    return result;
}
