/*
 * Exercises the main window end to end: the state of its actions, trees and title across logon and
 * logoff; refreshing, viewing and dropping objects in the source and target trees; the tab pager
 * of child windows; the start page, help window, About box and exception log; and the window
 * geometry that is remembered. It also tests the functions that turn servers' version answers into
 * product names. Tests that touch servers build the fixture with CreateUiFixture and log on with
 * LogOnMainForm. The others dismiss the logon dialog with reject right after showing the window.
 * Each test reads the dialogs it caused from a TUiTestContext, sets its answers there, and saves
 * screenshots along the way.
 */
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UAppSettings.h"
#include "UCodeEditor.h"
#include "UDBLogon.h"
#include "UDBLogonOption.h"
#include "UDBObjectView.h"
#include "UDBToMongoInfoDlg.h"
#include "UDBToMongoLogonForm.h"
#include "UFileUtils.h"
#include "UHelpWindow.h"
#include "ULog.h"
#include "ULogonBatchFileCreateDlg.h"
#include "UMDIPager.h"
#include "UMainForm.h"
#include "UMongoConnection.h"
#include "UMongoLogon.h"
#include "UMongoLogonOption.h"
#include "UMongoObjectView.h"
#include "UMongoQueryForm.h"
#include "UMruList.h"
#include "UQtLogonBatchFileCreator.h"
#include "UServerVersions.h"
#include "USystemUtils.h"
#include "UTaskSession.h"
#include "UUniConnection.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// This bound is used for the asynchronous refreshes, the database information and logoff, all
// awaited through signal spies or polling.
constexpr int WaitMilliseconds = 30000;

// A dialog of the window by objectName, once it is shown.
QWidget *shownDialog(const TMainForm &form, const char *name)
{
    // The window's children are polled by objectName because a dialog may be created or shown only
    // after the triggering call returns. On time-out the helper records a failure and returns
    // nullptr, so callers use ASSERT_NE and stop.
    QWidget *dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            dialog = form.findChild<QWidget *>(name);
            return dialog && dialog->isVisible();
        },
        5000);
    EXPECT_TRUE(shown) << name << " is not shown";
    return shown ? dialog : nullptr;
}

QStringList childrenOf(QTreeWidget *tree, const QString &group)
{
    // Only the children of the first top-level item (the database node) are searched. Names are
    // collected under every group node whose text matches, and an empty tree yields an empty list.
    QStringList names;
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int index = 0; root && index < root->childCount(); ++index) {
        const QTreeWidgetItem *node = root->child(index);
        if (node->text(0) != group)
            continue;
        for (int child = 0; child < node->childCount(); ++child)
            names.append(node->child(child)->text(0));
    }
    return names;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    // This finds the first exact match anywhere in the tree. It returns nullptr when there is
    // none, which the callers pass on to setCurrentItem.
    const QList<QTreeWidgetItem *> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// What the program's information text holds, from the same pieces.
std::string systemInfo()
{
    return GetOperatingSystemText() + "\r\nSystem Language: English";
}

} // namespace

TEST(TServerVersions, NameProductAndVersion)
{
    // The version number is kept from each answer. The leading "5.5.5-" before a MariaDB version
    // is passed over, and so is anything after the number. An answer the function cannot read,
    // such as "unknown", comes back unchanged.
    const struct
    {
        std::string Answer;
        std::string Source;
    } sources[] = {
        {"10.11.6-MariaDB-0+deb12u1", "MariaDB 10.11.6"},
        {"5.5.5-10.11.6-MariaDB-log", "MariaDB 10.11.6"},
        {"8.0.36", "MySQL 8.0.36"},
        {"8.0.36-0ubuntu0.22.04.1", "MySQL 8.0.36"},
        {"unknown", "unknown"},
    };
    for (const auto &c : sources)
        EXPECT_EQ(SourceServerVersionText(c.Answer), c.Source) << c.Answer;
    // The target answer is JSON. Its version comes first, and ferretdbVersion follows in
    // parentheses when it is present. Other fields are ignored. Without a version, or when the
    // text is not JSON, the answer comes back unchanged.
    const struct
    {
        std::string Answer;
        std::string Target;
    } targets[] = {
        {R"({"version": "7.0.42", "ferretdbVersion": "v1.24.2", "ok": 1.0})",
         "MongoDB 7.0.42 (FerretDB v1.24.2)"},
        {R"({"version": "6.0.5", "gitVersion": "abc", "ok": 1.0})", "MongoDB 6.0.5"},
        {R"({"ok": 1.0})", R"({"ok": 1.0})"},
        {"not json", "not json"},
    };
    for (const auto &c : targets)
        EXPECT_EQ(TargetServerVersionText(c.Answer), c.Target) << c.Answer;
}

TEST(TMainForm, LogonAndLogoffSetTheWindowsStateAndTrees)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    // The fixture provides the tables customers, orders and products, the view open_orders and the
    // collections customers and orders that the trees are checked against.
    CreateUiFixture(mysql, mongo);
    TUiTestContext context;
    context.Context->SystemInfo = [] { return systemInfo(); };
    TMainForm form(*context.Context);
    EXPECT_EQ(form.windowTitle(), "Tarvelox");
    ShowMainForm(form);
    LogOnMainForm(form, mysql, mongo);

    const QString user = QString::fromStdString(mysql.User);
    // The placeholder %4 appears twice, so one arg call fills the database name for both sides.
    // The calls run in order: the user and host fill %1 and %2; the port fills %3; the database,
    // Mongo user and Mongo host fill %4, %5 and %6; and the Mongo port fills %7.
    EXPECT_EQ(form.windowTitle(),
              QString("Tarvelox -- Source MySQL: %1@%2:%3:%4  Target Mongo: %5@%6:%7:%4")
                  .arg(user, QString::fromStdString(mysql.Host))
                  .arg(mysql.Port)
                  .arg(UiFixtureDatabase, QString::fromStdString(mongo.User),
                       QString::fromStdString(mongo.Host))
                  .arg(mongo.Port));
    auto *databases = Child<QTabWidget>(&form, "pgDBs");
    EXPECT_EQ(databases->tabText(0), "MySQL (Source)");
    EXPECT_EQ(databases->tabText(1), "Mongo (Target)");
    // Each action is listed with whether it is enabled when logged on and when logged off. The
    // same table is checked again after logoff.
    const struct
    {
        const char *Name;
        bool LoggedOn;
        bool LoggedOff;
    } actions[] = {
        {"actLogon", false, true},
        {"actLogoff", true, false},
        {"actExit", true, true},
        {"actDatabaseInformation", true, true},
        {"actScheduledTasks", true, true},
        {"actHelpContent", true, true},
        {"actShowLog", true, true},
        {"actWindowCascade", true, true},
        {"actCreateBatchFile", true, false},
        {"actTableToCollection", true, false},
        {"actQueryToCollectionSession", true, false},
        {"actTablesToCollections", true, false},
        {"actTablesToCollectionSession", true, false},
    };
    auto *taskList = Child<QToolButton>(&form, "btnTaskList");
    for (const auto &action : actions)
        EXPECT_EQ(Child<QAction>(&form, action.Name)->isEnabled(), action.LoggedOn) << action.Name;
    EXPECT_TRUE(taskList->isEnabled());
    EXPECT_TRUE(Child<QMenu>(&form, "mnuOpenSession")->isEnabled());

    // The start page opens once, after the first logon.
    QWidget *start = shownDialog(form, "StartTaskDlg");
    ASSERT_NE(start, nullptr);
    start->close();

    auto *sourceTree = Child<QTreeWidget>(&form, "tvSourceDB");
    auto *targetTree = Child<QTreeWidget>(&form, "tvTargetDB");
    EXPECT_EQ(sourceTree->topLevelItem(0)->text(0), UiFixtureDatabase);
    EXPECT_EQ(childrenOf(sourceTree, "Tables"), (QStringList{"customers", "orders", "products"}));
    EXPECT_EQ(childrenOf(sourceTree, "Views"), QStringList{"open_orders"});
    EXPECT_EQ(childrenOf(targetTree, "Collections"), (QStringList{"customers", "orders"}));
    EXPECT_EQ(Child<QComboBox>(&form, "cbbSchema")->currentText(), UiFixtureDatabase);

    // What another client adds appears after Refresh.
    RunOnFixtureSchema(mysql, "create table invoices (id int primary key)");
    RunOnFixtureDatabase(mongo, "{ insert: \"invoices\", documents: [ { \"_id\": 7 } ] }");
    QSignalSpy sourceFilled(&form.SourceView(), &TDBObjectView::Refreshed);
    QSignalSpy targetFilled(&form.TargetView(), &TMongoObjectView::Refreshed);
    form.SourceView().RefreshItem().trigger();
    form.TargetView().RefreshItem().trigger();
    ASSERT_TRUE(sourceFilled.wait(WaitMilliseconds));
    // The target may already have emitted Refreshed while the source was being awaited. wait()
    // catches only later emissions, so the count is tested first.
    ASSERT_TRUE(targetFilled.count() > 0 || targetFilled.wait(WaitMilliseconds));
    EXPECT_TRUE(childrenOf(sourceTree, "Tables").contains("invoices"));
    EXPECT_TRUE(childrenOf(targetTree, "Collections").contains("invoices"));
    sourceTree->setCurrentItem(findNode(sourceTree, "customers"));
    sourceTree->setFocus();
    SaveScreenshot(&form, "MainForm");

    Child<QAction>(&form, "actDatabaseInformation")->trigger();
    auto *info = dynamic_cast<TDBToMongoInfoDlg *>(shownDialog(form, "DBToMongoInfoDlg"));
    ASSERT_NE(info, nullptr);
    QSignalSpy infoShown(info, &TDBToMongoInfoDlg::InfoShown);
    ASSERT_TRUE(infoShown.count() > 0 || infoShown.wait(WaitMilliseconds));
    // Versions as a reader names them: product and number, not the servers' raw answers.
    const QString rawVersion =
        QString::fromStdString(context.Source.GetConnection().ServerVersion());
    EXPECT_TRUE(info->Text().contains(
        QRegularExpression("^Source DB Version: MariaDB " +
                               QRegularExpression::escape(rawVersion.section('-', 0, 0)) + "$",
                           QRegularExpression::MultilineOption)))
        << info->Text().toStdString();
    EXPECT_TRUE(info->Text().contains(QRegularExpression(
        R"(^Dest DB Version: MongoDB \d+\.\d+\.\d+ \(FerretDB v\d+\.\d+\.\d+\)$)",
        QRegularExpression::MultilineOption)))
        << info->Text().toStdString();
    // A '{' would mean the Mongo server's raw answer was shown instead of its readable version.
    EXPECT_FALSE(info->Text().contains('{')) << "no raw buildInfo";
    QTest::mouseClick(Child<QToolButton>(info, "btnCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), info->Text());
    info->resize(640, 400);
    SaveScreenshot(info, "DBToMongoInfoDlg");
    info->close();

    Child<QAction>(&form, "actShowLog")->trigger();
    QWidget *log = shownDialog(form, "LogViewerForm");
    ASSERT_NE(log, nullptr);
    const QString logText = Child<QPlainTextEdit>(log, "memLog")->toPlainText();
    // The log names the user who connected but never the password.
    EXPECT_TRUE(logText.contains("TUniConnection.Connect: " + user + "@"));
    EXPECT_FALSE(logText.contains(QString::fromStdString(mysql.Password)));
    log->resize(960, 600);
    SaveScreenshot(log, "LogViewerForm");
    log->close();

    // Create Batch File: the dialog over the current logons with every file name empty, so
    // that OK at once names the first one missing.
    Child<QAction>(&form, "actCreateBatchFile")->trigger();
    // Without a batch-file creator installed, the action shows only this error.
    EXPECT_EQ(context.Dialogs.Texts("error"),
              QStringList{"This program was started without its batch-file creator: no batch "
                          "file can be made."});
    // The recorded dialogs are cleared, so the message checked below is the only one recorded.
    context.Dialogs.Shown.clear();
    TQtLogonBatchFileCreator creator;
    creator.SetUserDialogs(&context.Dialogs);
    // The creator gets the context's dialogs and both logon options, so its dialog describes the
    // current logons.
    creator.SourceLogonOption = &context.Source.GetLogon().GetLogonOption();
    creator.DestLogonOption = &context.Target.GetLogon().GetLogonOption();
    context.Context->BatchFileCreator = &creator;
    QStringList batchFields;
    // WhenModal runs the handler once the modal dialog opens. The handler reads both type labels
    // and the three file fields, which start empty. It then presses OK, which stops at the first
    // missing name, and Cancel to close the dialog.
    WhenModal<TLogonBatchFileCreateDlg>([&batchFields](TLogonBatchFileCreateDlg *dialog) {
        batchFields << Child<QLabel>(dialog, "lblSourceDBType")->text()
                    << Child<QLabel>(dialog, "lblDestDBType")->text();
        for (const char *name : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
            batchFields << Child<QLineEdit>(dialog, name)->text();
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    Child<QAction>(&form, "actCreateBatchFile")->trigger();
    EXPECT_EQ(batchFields, (QStringList{"Mysql (Source DB)", "Mongo (Target DB)", "", "", ""}));
    EXPECT_EQ(context.Dialogs.Texts("message"), QStringList{"Please enter sessoin file name."});
    // The context no longer points at the local creator once this part is over.
    context.Context->BatchFileCreator = nullptr;

    // Logoff closes the child windows and both connections.
    form.Pager().AddForm([](QWidget *parent) { return new QWidget(parent); }, "a child");
    QSignalSpy state(&form, &TMainForm::LogonStateChanged);
    Child<QAction>(&form, "actLogoff")->trigger();
    // Logoff finishes asynchronously, so the test waits for LogonStateChanged before checking the
    // state.
    ASSERT_TRUE(state.wait(WaitMilliseconds));
    EXPECT_FALSE(form.IsLoggedOn());
    EXPECT_EQ(form.Pager().PageCount(), 0);
    EXPECT_FALSE(context.Source.GetConnection().Connected());
    EXPECT_EQ(context.Target.GetConnection().Wire(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Tarvelox -- Not Logged On");
    for (const auto &action : actions)
        EXPECT_EQ(Child<QAction>(&form, action.Name)->isEnabled(), action.LoggedOff)
            << action.Name;
    EXPECT_FALSE(taskList->isEnabled());
    EXPECT_EQ(sourceTree->topLevelItemCount(), 0);
    EXPECT_EQ(targetTree->topLevelItemCount(), 0);
    EXPECT_EQ(Child<QComboBox>(&form, "cbbSchema")->count(), 0);
    // With no logon, the source tab falls back to its generic caption.
    EXPECT_EQ(databases->tabText(0), "Source DB");
    SaveScreenshot(&form, "MainForm_LoggedOff");

    // A second logon does not show the start page again.
    form.Logon();
    // The logon dialog must be visible before LogOnMainForm can fill it in.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.LogonDialog().isVisible(); }, 2000));
    LogOnMainForm(form, mysql, mongo);
    // The short wait gives a start page the chance to appear, so its absence means something. It
    // may also exist but stay hidden.
    QTest::qWait(50);
    const QWidget *again = form.findChild<QWidget *>("StartTaskDlg");
    EXPECT_TRUE(!again || !again->isVisible());
    // The refresh action is enabled again after the second logon.
    EXPECT_TRUE(form.SourceView().RefreshItem().isEnabled());
}

TEST(TMainForm, ViewDataAsksForASelectedObject)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    CreateUiFixture(mysql, mongo);
    // The start page is switched off so it cannot open over the window during these cases.
    TAppSettings::ShowLaunch = false;
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    LogOnMainForm(form, mysql, mongo);
    auto *sourceTree = Child<QTreeWidget>(&form, "tvSourceDB");
    auto *targetTree = Child<QTreeWidget>(&form, "tvTargetDB");
    QSignalSpy sql(&form, &TMainForm::SqlTextRequested);
    QSignalSpy query(&form, &TMainForm::QueryRequested);
    const struct
    {
        QTreeWidget *Tree;
        // Node names the tree item made current, and nullptr leaves nothing selected. Message is
        // the expected refusal, and nullptr means exactly one request is emitted.
        const char *Node; // nullptr: nothing selected
        const char *Message;
    } cases[] = {
        {sourceTree, nullptr, "Please select a MySQL table or view."},
        {sourceTree, UiFixtureDatabase, "Please select a MySQL table or view."},
        {sourceTree, "Tables", "Please select a MySQL table or view."},
        {sourceTree, "customers", nullptr},
        {sourceTree, "open_orders", nullptr},
        {targetTree, "Collections", "Please select a collection."},
        {targetTree, "orders", nullptr},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Node ? testCase.Node : "nothing");
        // The recorded dialogs are cleared for each case, so the message comparison and the empty
        // check cover only that case.
        context.Dialogs.Shown.clear();
        testCase.Tree->clearSelection();
        testCase.Tree->setCurrentItem(nullptr);
        if (testCase.Node)
            testCase.Tree->setCurrentItem(findNode(testCase.Tree, testCase.Node));
        // Both spies are counted before the call, so each case can show that it added no request
        // or exactly one.
        const int requests = static_cast<int>(sql.count() + query.count());
        if (testCase.Tree == sourceTree)
            form.ViewTableData();
        else
            form.ViewCollectionData();
        if (testCase.Message) {
            EXPECT_EQ(context.Dialogs.Texts("message"), QStringList{testCase.Message});
            EXPECT_EQ(sql.count() + query.count(), requests) << "nothing opens";
        } else {
            EXPECT_TRUE(context.Dialogs.Shown.empty());
            EXPECT_EQ(sql.count() + query.count(), requests + 1);
        }
    }
    // Two SQL requests (customers and open_orders) and one query request come out of the seven
    // cases. The query request has an empty caption and a find limited to 20 documents.
    ASSERT_EQ(sql.count(), 2);
    EXPECT_EQ(sql[0][0].toString(), "Source MySQL:");
    EXPECT_TRUE(sql[0][1].toString().contains("customers"));
    EXPECT_TRUE(sql[1][1].toString().contains("open_orders"));
    ASSERT_EQ(query.count(), 1);
    EXPECT_EQ(query[0][0].toString(), "");
    EXPECT_EQ(query[0][1].toString(), "db.orders.find().limit(20)");
}

// Closing the first tab activates the last, any other its left neighbour; the last one closed
// hides the strip. A blank name keeps a tab's name.
TEST(TMDIPager, TabRulesAndRenaming)
{
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    form.LogonDialog().reject();
    auto *tabs = Child<QTabBar>(&form, "pgcChild");
    TMDIPager &pager = form.Pager();
    EXPECT_FALSE(tabs->isVisible());
    // Each page is a plain editor made by the factory; no server is needed for the pager's rules.
    const auto child = [](QWidget *parent) { return new QPlainTextEdit(parent); };
    for (const char *caption : {"A", "B", "C", "D"})
        pager.AddForm(child, caption);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 3);
    // The MDI area's active window title must always match the current tab, so the check of the
    // tab also checks the window.
    const auto activeCaption = [&form, tabs] {
        QMdiSubWindow *active = Child<QMdiArea>(&form, "mdiChildren")->activeSubWindow();
        const QString window = active ? active->widget()->windowTitle() : QString();
        EXPECT_EQ(window, tabs->tabText(tabs->currentIndex())) << "tab and window agree";
        return tabs->tabText(tabs->currentIndex());
    };
    // Traced with tabs A B C D: closing A leaves B C D with D active; activating and closing C at
    // index 1 leaves B D with B active; closing D at index 1 leaves B alone and active.
    const struct
    {
        int Close;
        const char *Active;
    } steps[] = {
        {0, "D"}, // the first: the last becomes active
        {1, "B"}, // C: its left neighbour
        {1, "B"}, // D, the last: its left neighbour
    };
    for (const auto &step : steps) {
        // The tab to close is activated first, because the rules depend on which tab is active
        // when it closes.
        pager.ActivatePage(step.Close);
        pager.CloseTab(step.Close);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeCaption() == step.Active; }, 2000))
            << "closing " << step.Close;
    }
    EXPECT_EQ(pager.PageCount(), 1);

    const struct
    {
        const char *Typed;
        const char *Name;
    } renames[] = {{"   ", "B"}, {"orders query ", "orders query "}};
    for (const auto &rename : renames) {
        pager.RenameTab(0);
        QWidget *dialog = shownDialog(form, "TabRenameDlg");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Child<QLabel>(dialog, "lblCurrentName")->text(), tabs->tabText(0));
        TypeInto(Child<QLineEdit>(dialog, "edtNewName"), rename.Typed);
        if (QString(rename.Typed).trimmed().isEmpty())
            SaveScreenshot(dialog, "TabRenameDlg");
        // Return accepts the rename dialog. The new name must reach both the tab and the child
        // window's title.
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_EQ(tabs->tabText(0), rename.Name);
        EXPECT_EQ(pager.PageForm(0)->windowTitle(), rename.Name);
    }
    // The tab's context menu holds exactly Close and Rename, in that order.
    ASSERT_EQ(pager.TabMenu().actions().size(), 2);
    EXPECT_EQ(pager.TabMenu().actions()[0]->text(), "Close");
    EXPECT_EQ(pager.TabMenu().actions()[1]->text(), "Rename");
    pager.CloseTab(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pager.PageCount() == 0; }, 2000));
    // Closing the last page hides the tab strip again.
    EXPECT_FALSE(tabs->isVisible());

    // A child that cannot be made gives the "System Error" box.
    EXPECT_EQ(pager.AddForm([](QWidget *) -> QWidget * { throw Exception("no memory"); }, "X"),
              nullptr);
    EXPECT_EQ(context.Dialogs.Texts("error"),
              QStringList{"Form create error, please send mail to support@dravenly.com!"});
}

TEST(TStartTaskDlg, ListsTheRecentSessionsOfEachKind)
{
    const struct
    {
        const char *Key;
        const char *Button;
        std::vector<std::string> Files;
    } kinds[] = {
        {"TableToCollectionSessions", "btnTableSessions", {"/s/b.uld", "/s/a.uld"}},
        {"QueryToCollectionSessions", "btnQuerySessions", {"/s/q.ulq"}},
        {"TablesToCollectionsSessions", "btnAllSessions", {}},
        {"SimilarTablesToCollectionSessions", "btnSimilarSessions", {"/s/x.uls"}},
    };
    for (const auto &kind : kinds) {
        TMruList list(std::string(RecentSessionsRootKey) + kind.Key);
        list.Clear();
        // The files are added in reverse, so the list shows them in the order written here, the
        // last one added first.
        for (auto file = kind.Files.rbegin(); file != kind.Files.rend(); ++file)
            list.Add(*file);
    }
    // Set to true so that the window shows the start page and the checkbox below starts unchecked.
    TAppSettings::ShowLaunch = true;
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    form.LogonDialog().reject();
    // The task-list button is enabled by hand because the window is not logged on, and logged off
    // it is disabled.
    Child<QToolButton>(&form, "btnTaskList")->setEnabled(true);
    form.ShowStart();
    QWidget *page = shownDialog(form, "StartTaskDlg");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "Start a task - Tarvelox");
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.Key);
        QStringList entries;
        for (const QAction *entry : Child<QToolButton>(page, kind.Button)->menu()->actions())
            entries.append(entry->text());
        QStringList expected;
        for (const std::string &file : kind.Files)
            expected.append(QString::fromStdString(file));
        // A kind with no sessions shows a single placeholder entry.
        if (expected.isEmpty())
            expected.append("(no recent sessions)");
        EXPECT_EQ(entries, expected);
    }
    EXPECT_TRUE(Child<QLabel>(page, "lblWizardCollection")->text().contains("Convert From Table"));
    page->resize(600, 300);
    SaveScreenshot(page, "StartTaskDlg");

    auto *notShow = Child<QCheckBox>(page, "chkNotShow");
    EXPECT_FALSE(notShow->isChecked());
    // The click lands near the left edge, at half the checkbox's height, to hit the check
    // indicator.
    QTest::mouseClick(notShow, Qt::LeftButton, {}, QPoint(4, notShow->height() / 2));
    EXPECT_FALSE(TAppSettings::ShowLaunch);
    // The flag in memory is set back to true before Load, so a false after Load can only come from
    // the stored setting.
    TAppSettings::ShowLaunch = true;
    TAppSettings::Load();
    EXPECT_FALSE(TAppSettings::ShowLaunch) << "stored at once";
    QTest::mouseClick(Child<QPushButton>(page, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(page->isVisible());
}

TEST(THelpWindow, OpensAtTheTopicAndEveryLinkLeadsToAPage)
{
    // The pattern captures relative targets ending in .md. ')', '#' and ':' are excluded, so
    // anchors and links with a scheme are not captured. For example "](../a.md)" captures
    // "../a.md".
    const QRegularExpression link(R"(\]\(([^)#:]+\.md)\))");
    for (const QString &topic : THelpWindow::Topics()) {
        SCOPED_TRACE(topic.toStdString());
        QFile page(":/help/" + topic + ".md");
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.startsWith("# "));
        // A topic in a folder resolves its links from that folder, as "logon/mysql_logon" gives
        // "logon/". cleanPath then folds any "../" before the existence check.
        const QString folder = topic.contains('/') ? topic.section('/', 0, 0) + "/" : QString();
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            EXPECT_TRUE(QFile::exists(QDir::cleanPath(":/help/" + folder + target)))
                << target.toStdString();
        }
    }

    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    form.LogonDialog().reject();
    Child<QAction>(&form, "actHelpContent")->trigger();
    ASSERT_NE(form.HelpWindow(), nullptr);
    EXPECT_EQ(form.HelpWindow()->CurrentTopic(), "index");
    const struct
    {
        const char *Topic;
        const char *Shown;
        const char *Heading;
    } topics[] = {
        {"logon/mysql_logon", "logon/mysql_logon", "Logging on to MySQL"},
        {"logon/mongo_logon", "logon/mongo_logon", "Logging on to MongoDB"},
        {"no/such/topic", "index", "Tarvelox help"},
    };
    auto *browser = Child<QTextBrowser>(form.HelpWindow(), "txtHelp");
    for (const auto &topic : topics) {
        form.ShowHelp(topic.Topic);
        EXPECT_EQ(form.HelpWindow()->CurrentTopic(), topic.Shown);
        EXPECT_TRUE(browser->toPlainText().startsWith(topic.Heading))
            << browser->toPlainText().left(60).toStdString();
    }
    // The logon dialog's Help button leads to the page of the side in front.
    Child<QPushButton>(&form.LogonDialog(), "btnHelp")->click();
    EXPECT_EQ(form.HelpWindow()->CurrentTopic(), "logon/mysql_logon");
    form.HelpWindow()->resize(900, 640);
    SaveScreenshot(form.HelpWindow(), "HelpWindow");
}

TEST(TMainForm, ExceptionFileHomepageAndAbout)
{
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    form.LogonDialog().reject();
    const QString exceptionLog = QString::fromStdString(GetExceptionLogFile("Tarvelox"));
    // The log is removed, so the first trigger finds no file: it shows a message naming the path
    // and opens nothing.
    QFile::remove(exceptionLog);
    Child<QAction>(&form, "actOpenExceptionFile")->trigger();
    ASSERT_EQ(context.Dialogs.Texts("message").size(), 1);
    EXPECT_TRUE(context.Dialogs.Texts("message")[0].contains(exceptionLog));
    EXPECT_TRUE(context.Dialogs.Opened.empty());

    AppendLine("[error] something", exceptionLog.toStdString());
    Child<QAction>(&form, "actOpenExceptionFile")->trigger();
    // The exception file is opened before OpenAnswer is set to false, so only the homepage's open
    // fails and gives the single error counted below.
    context.Dialogs.OpenAnswer = false;
    Child<QAction>(&form, "actHomepage")->trigger();
    ASSERT_EQ(context.Dialogs.Opened.size(), 2u);
    EXPECT_EQ(context.Dialogs.Opened[0], QUrl::fromLocalFile(exceptionLog));
    EXPECT_EQ(context.Dialogs.Opened[1].toString(), "https://www.dravenly.com/tarvelox");
    EXPECT_EQ(context.Dialogs.Texts("error").size(), 1) << "a link no program opens is said";

    EXPECT_EQ(Child<QAction>(&form, "actAbout")->text(), "About Tarvelox");
    Child<QAction>(&form, "actAbout")->trigger();
    QWidget *about = shownDialog(form, "AboutDlg");
    ASSERT_NE(about, nullptr);
    // The About text carries the version text of the running program.
    EXPECT_TRUE(Child<QLabel>(about, "lblAbout")
                    ->text()
                    .contains(QString::fromStdString(GetAppVersionText())));
    SaveScreenshot(about, "AboutDlg");
}

TEST(TMainForm, WindowPlaceAndSplitterAreRemembered)
{
    TUiTestContext context;
    QList<int> sizes;
    {
        TMainForm form(*context.Context);
        ShowMainForm(form);
        form.LogonDialog().reject();
        form.resize(900, 600);
        auto *splitter = Child<QSplitter>(&form, "splMain");
        splitter->setSizes({340, 540});
        // The sizes are read back after setSizes because the splitter may adjust the values it is
        // given.
        sizes = splitter->sizes();
        form.close();
    }
    TMainForm reopened(*context.Context);
    ShowMainForm(reopened, false);
    reopened.LogonDialog().reject();
    EXPECT_EQ(reopened.size(), QSize(900, 600));
    EXPECT_EQ(Child<QSplitter>(&reopened, "splMain")->sizes(), sizes);
}

TEST(TMainForm, QueryWindowsOpenAsTabsAndTheTreeDropsExactlyTheChosenCollection)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    CreateUiFixture(mysql, mongo);
    // A quote, a backslash, blanks and a dot; and a name that begins like it. (FerretDB cannot
    // make a collection whose name holds a double quote.)
    const std::string oddName = "it's a \\ na.me";
    RunOnFixtureDatabase(mongo,
                         "{ insert: \"it's a \\\\ na.me\", documents: [ { \"_id\": 5 } ] }");
    RunOnFixtureDatabase(mongo, "{ insert: \"it's a\", documents: [ { \"_id\": 6 } ] }");
    TAppSettings::ShowLaunch = false;
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    LogOnMainForm(form, mysql, mongo);
    auto *targetTree = Child<QTreeWidget>(&form, "tvTargetDB");
    auto *tabs = Child<QTabBar>(&form, "pgcChild");
    // Each tab's form is cast to the query window, and a null result fails the check for that tab.
    const auto queryWindow = [&form](int index) {
        auto *window = dynamic_cast<TMongoQueryForm *>(form.Pager().PageForm(index));
        EXPECT_NE(window, nullptr) << "tab " << index;
        return window;
    };
    // The helper returns false when the window is null. Otherwise it polls until the query is no
    // longer running.
    const auto waitForRun = [](TMongoQueryForm *window) {
        return window &&
               QTest::qWaitFor([window] { return !window->IsRunning(); }, WaitMilliseconds);
    };

    Child<QAction>(&form, "actQueryTarget")->trigger();
    ASSERT_EQ(form.Pager().PageCount(), 1);
    // An empty query window opens as a tab with this caption and no query text.
    EXPECT_EQ(tabs->tabText(0), "MongoDB:  Query");
    ASSERT_NE(queryWindow(0), nullptr);
    EXPECT_EQ(queryWindow(0)->QueryText(), "");

    // "View Collection" and a double-click open the collection's first documents.
    targetTree->setCurrentItem(findNode(targetTree, "orders"));
    form.TargetView().ViewDataItem().trigger();
    ASSERT_EQ(form.Pager().PageCount(), 2);
    // The tab is named by the query it runs, after a leading blank.
    EXPECT_EQ(tabs->tabText(1), " db.orders.find().limit(20)");
    ASSERT_TRUE(waitForRun(queryWindow(1)));
    EXPECT_TRUE(
        queryWindow(1)->findChild<TCodeEditor *>("memJson")->text().contains("\"total\": 12.5"));
    EXPECT_TRUE(queryWindow(1)->StatusText().startsWith("First 1 record in "));
    Child<QTabWidget>(&form, "pgDBs")->setCurrentIndex(1);
    targetTree->setFocus();
    SaveScreenshot(&form, "MainForm_QueryTabs");

    QTreeWidgetItem *odd = findNode(targetTree, QString::fromStdString(oddName));
    ASSERT_NE(odd, nullptr);
    targetTree->setCurrentItem(odd);
    // Emitting the signal stands in for a real double-click on the odd item.
    emit targetTree->itemDoubleClicked(odd, 0);
    ASSERT_EQ(form.Pager().PageCount(), 3);
    // A name that is no plain identifier is reached through getCollection, and its backslash
    // appears escaped in the tab caption.
    EXPECT_EQ(tabs->tabText(2), " db.getCollection(\"it's a \\\\ na.me\").find().limit(20)");
    ASSERT_TRUE(waitForRun(queryWindow(2)));
    EXPECT_EQ(queryWindow(2)->findChild<TCodeEditor *>("memJson")->text(), "{\n  \"_id\": 5\n}");

    // Drop: only a collection, only after the user's yes, exactly that one.
    QAction &drop = form.TargetView().DropItem();
    // On the group node, Drop and View are both disabled.
    targetTree->setCurrentItem(findNode(targetTree, "Collections"));
    EXPECT_FALSE(drop.isEnabled());
    EXPECT_FALSE(form.TargetView().ViewDataItem().isEnabled());
    targetTree->setCurrentItem(odd);
    EXPECT_TRUE(drop.isEnabled());
    // A no to the confirmation leaves the collection in place. The same question is asked again
    // before the yes below.
    context.Dialogs.ConfirmAnswer = false;
    drop.trigger();
    EXPECT_EQ(context.Dialogs.Texts("confirm"),
              QStringList{"Drop collection " + QString::fromStdString(oddName) + "?"});
    QSignalSpy refreshed(&form.TargetView(), &TMongoObjectView::Refreshed);
    context.Dialogs.ConfirmAnswer = true;
    drop.trigger();
    // The drop ends with the tree refreshing, which the spy awaits before the tree is checked.
    ASSERT_TRUE(refreshed.wait(WaitMilliseconds));
    EXPECT_EQ(context.Dialogs.Texts("error"), QStringList());
    EXPECT_EQ(childrenOf(targetTree, "Collections"),
              (QStringList{"customers", "it's a", "orders"}));
    // The server's own list confirms that only the odd collection was dropped and "it's a"
    // remains.
    const std::string names =
        RunOnDatabase(mongo, UiFixtureDatabase, "{ listCollections: 1, nameOnly: true }");
    EXPECT_EQ(names.find("na.me"), std::string::npos) << names;
    EXPECT_NE(names.find("\"it's a\""), std::string::npos) << names;

    // Logoff closes the query windows with the rest.
    QSignalSpy state(&form, &TMainForm::LogonStateChanged);
    Child<QAction>(&form, "actLogoff")->trigger();
    ASSERT_TRUE(state.wait(WaitMilliseconds));
    EXPECT_EQ(form.Pager().PageCount(), 0);
    // After logoff Drop is disabled again.
    EXPECT_FALSE(drop.isEnabled());
}
