#pragma once

#include "EndToEndFixture.h"
#include "ScreenshotSupport.h"
#include "UConvertWizard.h"
#include "UDBConvertObjectFactory.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UMongoConvertObjectFactory.h"
#include "USessionManager.h"
#include "UWizardDlg.h"
#include "UWizardEnvironment.h"
#include "UiTestSupport.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QTableView;
class QWidget;

// A control of a wizard page, found as a user sees it: the parts the window draws for the page
// in front (the steps, Back, Next, Cancel and the page's own buttons in that row) first, as
// they came first inside the page before, then the page itself. A dialog the page owns (the
// map of fields, with a Cancel of its own) is never taken for the window's buttons.
template <typename T> T *Child(const TWizardDlg *page, const char *name)
{
    T *child = nullptr;
    if (page && page->WizardImage() && page->WizardImage()->objectName() == name)
        child = qobject_cast<T *>(page->WizardImage());
    if (!child && page && page->NavigationRow())
        child = page->NavigationRow()->findChild<T *>(name);
    if (!child && page)
        child = page->findChild<T *>(name);
    EXPECT_NE(child, nullptr) << "no " << name;
    return child;
}

// A wizard page is pictured in its window, with the steps and the buttons drawn for it.
inline void SaveScreenshot(TWizardDlg *page, const QString &name)
{
    SaveScreenshot(page ? page->window() : nullptr, name);
}

// The small schema of the set kinds' tests: five tables of a shop, one of them empty and one
// whose name needs quoting, and two similar tables of sales.
extern const char *const ShopSchema;

// Answers the session manager's questions in place of the save-session dialog: Yes or No, and
// the file a session is saved to.
class TScriptedSessionDialogs : public ISessionDialogs
{
public:
    bool ConfirmYesNo(const std::string &text) override;
    bool ShowSaveSessionDialog(TSessionSaveRequest &request) override;

    bool YesNoAnswer = false;
    // Empty: the dialog is cancelled.
    std::string SaveAs;
    std::vector<std::string> Questions;
    std::vector<TSessionSaveRequest> SaveRequests;
};

// The window's factories logged on to a test's servers, the process-wide access points the
// session models use, and the environment a wizard is built in.
class TWizardWindowFixture
{
protected:
    // Registers the classes sessions are made of, logs the window's source and target on with
    // the logon parameters and points the access points at them; a failed logon fails the
    // test and leaves m_environment null.
    void LogOnWindow(const std::vector<std::string> &logonParameters);
    // Undoes LogOnWindow; the access points point nowhere again.
    void LogOffWindow();

    std::unique_ptr<TUiTestContext> m_ui;
    TDBToMongoSessionObjectFactory m_factory;
    TDBConvertObjectFactory m_dbConvert;
    TMongoConvertObjectFactory m_mongoConvert;
    TScriptedSessionDialogs m_sessionDialogs;
    std::unique_ptr<TSessionManager> m_sessions;
    std::unique_ptr<TWizardEnvironment> m_environment;
};

// A wizard test: databases of its own on both servers (the end-to-end fixture) and the window
// logged on to them.
class TWizardTest : public TEndToEndTest, protected TWizardWindowFixture
{
public:
    // The texts of a column of a grid.
    static QStringList ColumnTexts(QTableView *grid, int column);
    // Space on the Include cell of the grid's row, as a user toggles it.
    static void ToggleCheck(QTableView *grid, int row, int column = 0);
    static bool Checked(QTableView *grid, int row, int column = 0);
    // The row of the grid whose cell of the column reads the text; -1 for none.
    static int RowOf(QTableView *grid, int column, const QString &text);
    // Waits until the wizard window of the widget has its server work answered (true), as a
    // user waits for the busy cursor to go; true at once outside a wizard.
    static bool WaitUntilAnswered(QWidget *widget);
    // Waits until the wizard has its server work answered (true).
    static bool WaitForWizard(TConvertWizard &wizard);
    static constexpr int WaitMilliseconds = 30000;

    // The page shown now, once the wizard's server work is answered; fails the test when its
    // objectName differs.
    static TWizardDlg *Page(TConvertWizard &wizard, const char *name);
    // Clicks Next (or another button) of the shown page once the window takes input, and
    // waits for what the click asked of the servers.
    static void Click(TWizardDlg *page, const char *button);
    // Chooses an entry of a drop-down list as a user does.
    static void Choose(QComboBox *combo, const QString &text);
    // Waits until the convert page's run has ended (Close is usable again).
    static bool WaitForRunEnd(TConvertWizard &wizard, int milliseconds = 120000);
    // The lines of the convert page's output.
    static QStringList OutputLines(TWizardDlg *page);
    // On the source set page: ticks exactly the tables as a user does (Select None, then
    // Space on each) and clicks Next.
    static void PassSourceSet(TConvertWizard &wizard, const QStringList &tables);

protected:
    void SetUp() override;
    void TearDown() override;

    // A built wizard of the kind, first page not shown yet.
    std::unique_ptr<TConvertWizard> NewWizard(const char *convertType);
    // The messages shown since the last call.
    QStringList NewMessages();
    // View opens the real modal query window; each time it shows, its result memo is kept in
    // m_viewedMemos and the window is closed as a user does.
    void UseRealQueryWindow();
    std::vector<QString> m_viewedMemos;
    // The documents of the test's collection without their "_id" (the window's runs and the
    // command line's make different ones), sorted by the field.
    std::vector<TStoredDocument> DocumentsWithoutId(const std::string &collection,
                                                    const std::string &sortField);
    std::vector<QString> m_viewedQueries;

private:
    int m_messagesSeen = 0;
};
