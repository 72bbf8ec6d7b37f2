#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TBatchFileCreator;
class TDBConvertFormManager;
class TDBObjectView;
class TDBToMongoLogonForm;
class THelpWindow;
class TMainContext;
class TMDIPager;
class TMongoConvertFormManager;
class TMongoObjectView;
class TSessionManager;
class TSessionObjectFactory;

namespace Ui {
class TMainForm;
}

// The main window of the interactive program: logon state, the object trees of both sides,
// the tabbed child windows, the start page and the Help menu's windows.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(TMainContext &context, QWidget *parent = nullptr);
    ~TMainForm() override;

    bool IsLoggedOn() const { return m_loggedOn; }
    TMDIPager &Pager() const { return *m_pager; }
    TDBObjectView &SourceView() const { return *m_sourceView; }
    TMongoObjectView &TargetView() const { return *m_targetView; }
    TDBToMongoLogonForm &LogonDialog() const { return *m_logonDialog; }
    // Nullptr until help was asked for.
    THelpWindow *HelpWindow() const { return m_helpWindow.get(); }

    // The version of the tool bar layout kept with the window's state.
    static constexpr int LayoutVersion = 1;

public slots:
    // Opens the logon dialog; the window is logged on once both sides are connected when it
    // closes.
    void Logon();
    // Closes every child window, then both connections.
    void Logoff();
    void ShowStart();
    // The start page after the first logon of a run, unless the user turned it off.
    void ShowStartOnce();
    void ShowTaskList();
    // The batch-file dialog with all three file names empty.
    void CreateBatchFile();
    void ShowLog();
    void ShowDatabaseInformation();
    void ShowHelp(const QString &topic);
    void ShowAbout();
    void OpenExceptionFile();
    // The selected source table's rows in a new SQL window, or "Please select a ... table or
    // view.".
    void ViewTableData();
    // A SQL file chosen with the open dialog, in a new SQL window.
    void OpenSqlFile();
    // The selected collection's first documents in a new query window, or "Please select a
    // collection.".
    void ViewCollectionData();
    // The wizard of the convert kind, empty or filled from a session file; returns when its
    // pages are closed. A file that cannot be loaded is reported and the wizard not shown.
    void OpenWizard(const QString &convertType, const QString &sessionFile = QString());
    // Asks for a session file of the kind, then opens its wizard on it.
    void OpenSession(const QString &convertType);

signals:
    void LogonStateChanged(bool loggedOn);
    // Asks for a SQL window that runs the text; its tab caption is prefix + " " + text.
    void SqlTextRequested(const QString &prefix, const QString &sqlText);
    // Asks for a query window that runs the query; its tab caption is prefix + " " + query.
    void QueryRequested(const QString &prefix, const QString &query);
    // A recently used session file chosen on the start page, to be loaded into its wizard.
    void SessionFileRequested(const QString &convertType, const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolButtons();
    QToolButton *addDropDown(const char *name, const QString &hint, const char *icon, QMenu *menu);
    void createPopupMenus();
    void connectActions();
    void connectQueryWindows();
    void afterLogonDialog();
    void showConnectionNames();
    void setLoggedOn(bool loggedOn);
    void finishLogoff();
    QString providerName() const;
    QString sourcePrefix() const;
    void openExternally(const QString &url);
    void tileWindows(Qt::Orientation orientation);

    TMainContext &m_context;
    std::unique_ptr<Ui::TMainForm> m_ui;
    std::unique_ptr<TMDIPager> m_pager;
    std::unique_ptr<TDBObjectView> m_sourceView;
    std::unique_ptr<TDBConvertFormManager> m_dbForms;
    std::unique_ptr<TMongoObjectView> m_targetView;
    std::unique_ptr<TMongoConvertFormManager> m_queryWindows;
    std::unique_ptr<THelpWindow> m_helpWindow;
    TDBToMongoLogonForm *m_logonDialog = nullptr;
    QMenu *m_pmDBTree = nullptr;
    QMenu *m_pmMongoTree = nullptr;
    QMenu *m_pmExport = nullptr;
    QMenu *m_pmSession = nullptr;
    QMenu *m_pmQuery = nullptr;
    QToolButton *m_btnExport = nullptr;
    QToolButton *m_btnQuery = nullptr;
    QToolButton *m_btnSession = nullptr;
    QToolButton *m_btnTaskList = nullptr;
    QLabel *m_sourceStatus = nullptr;
    QLabel *m_targetStatus = nullptr;
    bool m_loggedOn = false;
    bool m_shownOnce = false;
    bool m_startShown = false;
    int m_logoffPending = 0;
};

// What the window run needs from the program: where it was started from, what to do with an
// exception no window handled, and the program's information text.
struct TMainWindowStart
{
    std::string ExecutablePath;
    // The application's batch-file creator, for "Create Batch File"; not owned.
    TBatchFileCreator *BatchFileCreator = nullptr;
    std::function<void(const std::string &message)> HandleException;
    std::function<std::string()> SystemInfo;
    // The application's session manager, which saves the wizards' sessions; not owned.
    TSessionManager *SessionManager = nullptr;
    // The application's session object factory, which makes the wizards' parts; not owned.
    TSessionObjectFactory *SessionObjectFactory = nullptr;
};

// Runs the window loop with the main window until it closes, over the factories of the
// process-wide access points. An exception that escapes the handling of a window message goes
// to the handler, and the program goes on.
int RunMainWindow(const TMainWindowStart &start);
