/*
 * Implements the wizard tests' support. TWizardWindowFixture logs the test window's source and
 * target factories on from logon parameters, points the process-wide access points at them and at
 * the convert factories, then builds the session manager and the wizard environment over them.
 * LogOffWindow takes that down again. TWizardTest runs this inside the end-to-end fixture's SetUp
 * and TearDown and adds helpers that drive wizard pages as a user would; each waits for the
 * window's server work before and after it acts, so assertions see settled state.
 * TScriptedSessionDialogs answers session questions from preset fields and records them.
 */
#include "WizardTestSupport.h"

#include "UCodeEditor.h"
#include "UConvertSessionControllers.h"
#include "UConvertSessionExecuteController.h"
#include "UDBLogon.h"
#include "UEngineClasses.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoAccessPoints.h"
#include "UMongoDestClasses.h"
#include "UMongoLogon.h"
#include "UMongoQueryForm.h"
#include "USourceAccessPoints.h"
#include "UStringList.h"
#include "UUniConnection.h"
#include "UWizardDlg.h"
#include "UWizardEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Statements are separated by semicolons. The backquoted `order lines` table needs quoting and
// empty_log gets no rows. Customer 3's NULL city and order 13's 0.00 total give a null and a zero
// value.
const char *const ShopSchema = R"SQL(
create table customers (id int primary key, name varchar(60), city varchar(40));
insert into customers values (1, 'Ada', 'London'), (2, 'Grace', 'New York'), (3, 'Edith', NULL);
create table orders (id int primary key, customer_id int, total decimal(10,2));
insert into orders values (10, 1, 12.50), (11, 1, 3.25), (12, 2, 99.99), (13, 3, 0.00);
create table products (id int primary key, title varchar(40), price double);
insert into products values (100, 'pen', 1.5), (101, 'ink', 2.25);
create table `order lines` (id int primary key, order_id int, product_id int, qty int);
insert into `order lines` values (1, 10, 100, 2), (2, 10, 101, 1), (3, 11, 100, 5),
    (4, 12, 101, 1), (5, 13, 100, 1);
create table empty_log (id int primary key, note text);
create table sales_2023 (id int primary key, region varchar(20), amount int);
insert into sales_2023 values (1, 'north', 10), (2, 'south', 20);
create table sales_2024 (id int primary key, region varchar(20), amount int);
insert into sales_2024 values (1, 'north', 30), (2, 'south', 40), (3, 'east', 50);
)SQL";

bool TScriptedSessionDialogs::ConfirmYesNo(const std::string &text)
{
    // Each question is recorded before the preset answer is given, so a test can check what was
    // asked and in which order.
    Questions.push_back(text);
    return YesNoAnswer;
}

bool TScriptedSessionDialogs::ShowSaveSessionDialog(TSessionSaveRequest &request)
{
    // The request is recorded as it came in, before FileName is filled, so tests see what the
    // session manager proposed. An empty SaveAs answers false like a cancelled dialog and leaves
    // the request unchanged.
    SaveRequests.push_back(request);
    if (SaveAs.empty())
        return false;
    request.FileName = SaveAs;
    return true;
}

void TWizardWindowFixture::LogOnWindow(const std::vector<std::string> &logonParameters)
{
    // The class registrations run before any session object is built below. A fresh TUiTestContext
    // then gives each test new factories, window state and recorded dialogs.
    registerSessionClasses();
    registerEngineClasses();
    registerMongoDestClasses();
    m_ui = std::make_unique<TUiTestContext>();
    TStringList parameters;
    for (const std::string &parameter : logonParameters)
        parameters.Add(parameter);
    // ASSERT_TRUE returns from this void function on a failed logon, so every step after it is
    // skipped and m_environment stays null, which SetUp checks. Source and target are given the
    // same parameter list.
    ASSERT_TRUE(m_ui->Source.GetLogon().LogonFromParams(parameters));
    ASSERT_TRUE(m_ui->Target.GetLogon().LogonFromParams(parameters));
    // The convert factories take the logged-on connections. The four static access points are set
    // only after both logons succeed, and LogOffWindow clears them again.
    m_dbConvert.Connection = &m_ui->Source.GetConnection();
    m_mongoConvert.SetConnection(&m_ui->Target.GetConnection());
    TSourceAccessPoints::SourceObjectFactory = &m_ui->Source;
    TMongoAccessPoints::MongoObjectFactory = &m_ui->Target;
    TSourceAccessPoints::DBConvertObjectFactory = &m_dbConvert;
    TMongoAccessPoints::MongoConvertObjectFactory = &m_mongoConvert;
    // The environment is built over m_ui's dialogs, workers, factories and window state, and over
    // m_sessions and m_factory.
    m_sessions = std::make_unique<TSessionManager>(m_sessionDialogs, nullptr);
    m_environment = std::make_unique<TWizardEnvironment>(
        m_ui->Dialogs, m_ui->Context->SourceWorker, m_ui->Context->TargetWorker, *m_sessions,
        m_factory, m_ui->Source, m_ui->Target, m_ui->WindowState);
}

void TWizardWindowFixture::LogOffWindow()
{
    // The environment goes first, because it was built over m_ui's members. The static pointers
    // are cleared afterwards, so none of them is left pointing into the destroyed TUiTestContext.
    m_environment.reset();
    m_ui.reset();
    TSourceAccessPoints::SourceObjectFactory = nullptr;
    TMongoAccessPoints::MongoObjectFactory = nullptr;
    TSourceAccessPoints::DBConvertObjectFactory = nullptr;
    TMongoAccessPoints::MongoConvertObjectFactory = nullptr;
}

void TWizardTest::SetUp()
{
    TEndToEndTest::SetUp();
    // When the end-to-end fixture is not ready, the window is not logged on. After a failed logon
    // m_environment is null, so ViewQuery is left as it is.
    if (!m_ready)
        return;
    LogOnWindow(PrefixedLogonParameters());
    if (!m_environment)
        return;
    // By default View only records the query text, so tests can check what would be shown without
    // a modal window; UseRealQueryWindow replaces this.
    m_environment->ViewQuery = [this](QWidget *, const QString &query) {
        m_viewedQueries.push_back(query);
    };
}

void TWizardTest::TearDown()
{
    // Runs in the reverse order of SetUp.
    LogOffWindow();
    TEndToEndTest::TearDown();
}

std::unique_ptr<TConvertWizard> TWizardTest::NewWizard(const char *convertType)
{
    // Needs a successful SetUp, because m_environment is dereferenced here.
    return CreateConvertWizard(*m_environment, convertType, nullptr);
}

bool TWizardTest::WaitUntilAnswered(QWidget *widget)
{
    // Takes the TConvertWizardWindow at the top of the widget's window. A null widget, or a window
    // of another type, counts as answered at once; otherwise IsBusy is polled until false or until
    // WaitMilliseconds (30 s) pass.
    auto *window = widget ? qobject_cast<TConvertWizardWindow *>(widget->window()) : nullptr;
    return !window || QTest::qWaitFor([window] { return !window->IsBusy(); }, WaitMilliseconds);
}

bool TWizardTest::WaitForWizard(TConvertWizard &wizard)
{
    return QTest::qWaitFor([&wizard] { return !wizard.IsBusy(); }, WaitMilliseconds);
}

TWizardDlg *TWizardTest::Page(TConvertWizard &wizard, const char *name)
{
    // A timeout or a wrong page records a non-fatal failure but still returns the page, which may
    // be null, so callers check it themselves, as PassSourceSet does.
    EXPECT_TRUE(WaitForWizard(wizard)) << "the wizard's server work was not answered";
    TWizardDlg *page = wizard.CurrentPage();
    EXPECT_NE(page, nullptr) << "no page is shown";
    if (page) {
        EXPECT_EQ(page->objectName(), name);
    }
    return page;
}

void TWizardTest::Click(TWizardDlg *page, const char *button)
{
    // This is the wizard-page overload of Child, which searches the window's navigation row before
    // the page. The first wait makes sure the enabled state is read after pending work has
    // finished.
    auto *found = Child<QPushButton>(page, button);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(WaitUntilAnswered(page));
    ASSERT_TRUE(found->isEnabled()) << button << " is disabled";
    QTest::mouseClick(found, Qt::LeftButton);
    // What the click asked of the servers is answered before the test goes on.
    ASSERT_TRUE(WaitUntilAnswered(page));
}

void TWizardTest::Choose(QComboBox *combo, const QString &text)
{
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(WaitUntilAnswered(combo));
    // findText matches the whole text; a result of -1 fails the test. Focus is set before the
    // index changes, as a user's click would set it.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not listed";
    combo->setFocus();
    combo->setCurrentIndex(index);
    ASSERT_TRUE(WaitUntilAnswered(combo));
}

bool TWizardTest::WaitForRunEnd(TConvertWizard &wizard, int milliseconds)
{
    // The run counts as ended only when all three agree: Close is enabled, Stop is disabled and
    // the execute controller is no longer running.
    TWizardDlg *page = wizard.ConvertDialog();
    auto *close = Child<QPushButton>(page, "btnClose");
    auto *stop = Child<QPushButton>(page, "btnStop");
    return QTest::qWaitFor(
        [&] {
            return close->isEnabled() && !stop->isEnabled() &&
                   !wizard.Controllers().ExecuteController().IsRunning();
        },
        milliseconds);
}

QStringList TWizardTest::NewMessages()
{
    // m_messagesSeen counts the messages already handed out. For example, with 5 recorded and 3
    // seen, mid(3) gives the last 2 and the count becomes 5, so the next call returns only newer
    // messages.
    const QStringList all = m_ui->Dialogs.Texts("message");
    const QStringList fresh = all.mid(m_messagesSeen);
    m_messagesSeen = int(all.size());
    return fresh;
}

QStringList TWizardTest::OutputLines(TWizardDlg *page)
{
    // When the output ends with a newline, split leaves an empty last entry.
    return Child<QPlainTextEdit>(page, "memOutput")->toPlainText().split('\n');
}

std::vector<TStoredDocument> TWizardTest::DocumentsWithoutId(const std::string &collection,
                                                             const std::string &sortField)
{
    // The generated _id is removed after fetching, so comparisons do not depend on it; the order
    // the documents came in is kept.
    std::vector<TStoredDocument> documents = Documents(collection, sortField);
    for (TStoredDocument &document : documents)
        document.erase("_id");
    return documents;
}

void TWizardTest::PassSourceSet(TConvertWizard &wizard, const QStringList &tables)
{
    TWizardDlg *page = Page(wizard, "SelectSourceDBSchemaDlg");
    ASSERT_NE(page, nullptr);
    auto *grid = Child<QTableView>(page, "grdTableList");
    // Select None first makes the set exactly the given tables, whatever was ticked before. Rows
    // are found by the names in column 1 and toggled one by one with Space.
    Click(page, "btnSelectNone");
    for (const QString &table : tables) {
        const int row = RowOf(grid, 1, table);
        ASSERT_GE(row, 0) << table.toStdString() << " is not listed";
        ToggleCheck(grid, row);
    }
    Click(page, "btnNext");
}

void TWizardTest::ToggleCheck(QTableView *grid, int row, int column)
{
    // The current index is set on the cell and Space is pressed, so the toggle goes through the
    // view's key handling as a user's would. There are waits before and after for any server work
    // it starts.
    ASSERT_TRUE(WaitUntilAnswered(grid));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(WaitUntilAnswered(grid));
}

bool TWizardTest::Checked(QTableView *grid, int row, int column)
{
    // Gives false for an unchecked or partially checked cell, and for a cell with no check state.
    return grid->model()->index(row, column).data(Qt::CheckStateRole) == Qt::Checked;
}

int TWizardTest::RowOf(QTableView *grid, int column, const QString &text)
{
    // indexOf answers -1 when no cell matches exactly; its count type is narrowed to int.
    return int(ColumnTexts(grid, column).indexOf(text));
}

void TWizardTest::UseRealQueryWindow()
{
    // The timer is queued before ShowQueryModal opens the window, so it fires from the event loop
    // while the modal is up. It waits up to 10 s for the modal named MongoQueryModal and up to 20
    // s for its run to end, keeps memJson's text, then closes the dialog.
    m_environment->ViewQuery = [this](QWidget *parent, const QString &query) {
        m_viewedQueries.push_back(query);
        // Reads the window once its run has ended, then closes it as a user does.
        QTimer::singleShot(0, [this] {
            QWidget *dialog = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    dialog = QApplication::activeModalWidget();
                    return dialog && dialog->objectName() == "MongoQueryModal";
                },
                10000);
            auto *form = dialog ? dialog->findChild<TMongoQueryForm *>("MongoQueryForm") : nullptr;
            EXPECT_NE(form, nullptr) << "no modal query window";
            // If the run does not end in time, no memo is kept, so m_viewedMemos can have fewer
            // entries than m_viewedQueries; the dialog is still closed.
            if (form && QTest::qWaitFor([form] { return !form->IsRunning(); }, 20000))
                m_viewedMemos.push_back(form->findChild<TCodeEditor *>("memJson")->text());
            if (dialog)
                dialog->close();
        });
        ShowQueryModal(m_ui->Target, m_ui->Dialogs, m_ui->WindowState, parent, query);
    };
}

QStringList TWizardTest::ColumnTexts(QTableView *grid, int column)
{
    QStringList texts;
    // A null grid gives an empty list; otherwise each row's display text for the column is taken
    // in row order.
    for (int row = 0; grid && row < grid->model()->rowCount(); ++row)
        texts.append(grid->model()->index(row, column).data().toString());
    return texts;
}
