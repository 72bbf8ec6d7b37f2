/*
 * UI tests that drive the table and query conversion wizards the way a user does, with clicks, key
 * presses and typed text, then check the pages' widgets, the output lines, saved session files and
 * the documents stored in the target collection. Each test builds source rows with RunSql, makes a
 * wizard with NewWizard, and opens it with OpenFirstPage or OpenSessionFile before looking up its
 * pages by object name. Pages are met in a fixed order: source, target, summary, then the convert
 * page, whose run must end (WaitForRunEnd) before output or stored documents are read. The fixture
 * records shown dialogs and the answers it gives them in m_ui->Dialogs and m_sessionDialogs, and
 * these are shared by every test.
 */
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UCodeEditor.h"
#include "UConvertMiscController.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionControllers.h"
#include "UConvertSessionExecuteController.h"
#include "UDBObjectFactory.h"
#include "UFieldMapController.h"
#include "UFieldMapModel.h"
#include "UFileNameEdit.h"
#include "UFileUtils.h"
#include "UMainForm.h"
#include "UMongoWire.h"
#include "UUniConnection.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Three customers that many tests reuse. Row 3 has a NULL city and a NULL joined date and a
// non-ASCII name, row 2 has a zero credit, and id is the primary key, which the Key button and the
// PRIMARY index checks rely on. Tests count on exactly three rows, as in "Total Convert Records:
// 3".
constexpr const char *CustomersTable = R"SQL(
create table customers (id int primary key, name varchar(60), city varchar(40),
    joined datetime, credit decimal(10,2));
insert into customers values
    (1, 'Ada Lovelace', 'London', '2021-03-04 05:06:07', 12.50),
    (2, 'Grace Hopper', 'New York', '2022-11-30 23:59:59', 0.00),
    (3, 'Édith Piaf', NULL, NULL, 7.25);
)SQL";

// The field map grid of the target page and one of its cells.
QTableView *fieldGrid(TWizardDlg *page)
{
    // Looked up by object name on each call, so it returns the grid of whichever target page is
    // passed in, including a reopened wizard's.
    return Child<QTableView>(page, "grdFields");
}

// Tests address a row by its source column instead of by a fixed position, which keeps them
// readable after the map changes.
int rowOf(QTableView *grid, const QString &sourceColumn)
{
    const QStringList columns = TWizardTest::ColumnTexts(grid, TFieldMapModel::SourceColumn);
    // QStringList::indexOf gives -1 when no row has that source column.
    return int(columns.indexOf(sourceColumn));
}

// Space on the Include cell of the row, as a user toggles it.
void toggleInclude(QTableView *grid, int row)
{
    // Waits before acting and again after, so the key lands on a settled grid and the caller's
    // next read already sees the toggled state.
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
    // QTest::keyClick sends to the widget given, but the view only acts on Space for its current
    // index, so both the focus and the current cell are set first.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, TFieldMapModel::IncludeColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
}

bool included(QTableView *grid, int row)
{
    // Reads the check state the model reports for the Include cell. Any state other than
    // Qt::Checked, a partial one included, counts as not included.
    return grid->model()->index(row, TFieldMapModel::IncludeColumn).data(Qt::CheckStateRole) ==
           Qt::Checked;
}

// Types a field name into the row's field cell through its editor and commits it with Enter.
void typeField(QTableView *grid, int row, const QString &name)
{
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
    // The destination cell is opened with edit(), which shows the delegate's editor inside the
    // viewport, so the editor is searched for there.
    const QModelIndex cell = grid->model()->index(row, TFieldMapModel::DestColumn);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The delegate's editor is an editable QComboBox, and the text goes into its line edit, as
    // typing would put it.
    auto *editor = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(editor, nullptr);
    TypeInto(editor->lineEdit(), name);
    // Return commits the editor's text to the model and closes the editor. The wait after it lasts
    // up to 2000 ms.
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    // The grid takes the text once the editor has closed.
    EXPECT_TRUE(QTest::qWaitFor(
        [grid] { return grid->viewport()->findChild<QComboBox *>() == nullptr; }, 2000));
    // A second wait, because the commit may change other rows (a name clash check or a rewrite
    // such as "/" to "_") before the caller reads the grid.
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
}

} // namespace

// Walks a new table session through all four pages and checks each page's defaults, the field
// map's text form, and the typed documents the run stores.
TEST_F(TWizardTest, TableWizardConvertsATableIntoACollection)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();

    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->windowTitle(), "Source");
    // The first page has nothing to go back to, so its Back button is hidden.
    EXPECT_FALSE(Child<QPushButton>(source, "btnBack")->isVisible());
    QListWidget *steps = Child<QListWidget>(source, "wimg1");
    // The side list names the four steps. The current one is shown in bold, and each item holds a
    // title and a caption on two lines.
    ASSERT_EQ(steps->count(), 4);
    EXPECT_EQ(steps->item(0)->text(), "Source\nConfig Source");
    EXPECT_TRUE(steps->item(0)->font().bold());
    EXPECT_EQ(steps->item(3)->text(), "Convert\nConvert Data");
    EXPECT_EQ(Child<QComboBox>(source, "cbbSourceSchema")->currentText(),
              QString::fromStdString(m_database));
    auto *tables = Child<QComboBox>(source, "cbbSourceTable");
    // A new session picks no table by itself: the user has to choose one, and Next refuses an
    // empty choice (see PagesRefuseWhatCannotRun).
    EXPECT_EQ(tables->currentIndex(), -1) << "no table is chosen for the user";
    Choose(tables, "customers");
    auto *sample = Child<QTableView>(source, "grdData");
    ASSERT_EQ(sample->model()->rowCount(), 3);
    EXPECT_EQ(sample->model()->headerData(1, Qt::Horizontal).toString(), "name");
    // The vertical header numbers the sample rows from 1, not 0.
    EXPECT_EQ(sample->model()->headerData(0, Qt::Vertical).toString(), "1");
    // The non-ASCII name comes through the sample unchanged. It is checked again in the stored
    // documents further down.
    EXPECT_EQ(sample->model()->index(2, 1).data().toString(), "Édith Piaf");
    SaveScreenshot(source, "TableWizard_Source");

    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->windowTitle(), "Target");
    EXPECT_FALSE(source->isVisible());
    // The target collection is proposed from the source table's name. A query proposes "Data"
    // instead (see the query test).
    EXPECT_EQ(Child<QComboBox>(target, "cbbDestCollection")->currentText(), "customers")
        << "the table's name is proposed";
    EXPECT_EQ(Child<QComboBox>(target, "cbbLoadType")->currentText(), "Append");
    QTableView *grid = fieldGrid(target);
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::SourceColumn),
              QStringList({"id", "name", "city", "joined", "credit"}));
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::DestColumn),
              QStringList({"id", "name", "city", "joined", "credit"}));
    // The format and null-if columns are hidden on this page, leaving only the include, source and
    // destination columns in view.
    EXPECT_TRUE(grid->isColumnHidden(TFieldMapModel::FormatColumn));
    EXPECT_TRUE(grid->isColumnHidden(TFieldMapModel::NullIfColumn));
    toggleInclude(grid, rowOf(grid, "city"));
    EXPECT_FALSE(included(grid, rowOf(grid, "city")));
    // The slash in a field name is replaced by an underscore: "full/name" becomes "full_name", as
    // the next check reads it.
    typeField(grid, rowOf(grid, "name"), "full/name");
    EXPECT_EQ(
        grid->model()->index(rowOf(grid, "name"), TFieldMapModel::DestColumn).data().toString(),
        "full_name");
    SaveScreenshot(target, "TableWizard_Target");
    // The grid as the text a session keeps per table, and back.
    TFieldMapController &map = wizard->Controllers().FieldMap();
    // One entry per row, split by "|", with fields split by ";". The first field is -1 for an
    // included row and 0 for an excluded one, followed by the source column and the destination
    // name. City is 0 with an empty destination because it was unticked, and name holds the
    // rewritten "full_name".
    const std::string mapText =
        "-1;id;id;;0|-1;name;full_name;;0|0;city;;;0|-1;joined;joined;;0|-1;credit;credit;;0";
    EXPECT_EQ(map.MapToText(), mapText);
    // Loading a text sets both the ticks and the names: city becomes -1 with "town", and name
    // becomes 0, so rows 2 and 1 change their include state, as the next checks read.
    map.MapFromText("-1;id;key;;0|0;name;;;0|-1;city;town;;0|0;joined;;;0|0;credit;;;0");
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::DestColumn),
              QStringList({"key", "", "town", "", ""}));
    EXPECT_TRUE(included(grid, 2));
    EXPECT_FALSE(included(grid, 1));
    // Loads the first text back so the run converts the map the page had, and the round trip must
    // give the same text again.
    map.MapFromText(mapText);
    EXPECT_EQ(map.MapToText(), mapText);

    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    const QString description = Child<QPlainTextEdit>(summary, "memSummary")->toPlainText();
    // The summary opens with the source (database and table) and ends with the target collection
    // on its own line.
    EXPECT_TRUE(description.startsWith("From : DB: ")) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QString::fromStdString(", Table: " + m_database +
                                                            ".customers\nTo : Collection: "
                                                            "customers")))
        << description.toStdString();
    EXPECT_EQ(Child<QComboBox>(summary, "cbbConvertRows")->currentText(), "All");
    EXPECT_FALSE(Child<QSpinBox>(summary, "edtConvertRows")->isVisible());
    // By default 50 errors are allowed, and the log goes to the controller's default file.
    EXPECT_EQ(Child<QSpinBox>(summary, "edtErrorsToAllow")->value(), 50);
    EXPECT_EQ(Child<TFileNameEdit>(summary, "edtLogFile")->FileName(),
              TConvertMiscController::DefaultLogFile());
    SaveScreenshot(summary, "TableWizard_Summary");

    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    ASSERT_NE(convert, nullptr);
    // Output lines and stored documents are only complete once the run has ended, so every check
    // below waits for that.
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const QStringList lines = OutputLines(convert);
    EXPECT_EQ(lines.first(), "Converting...");
    EXPECT_TRUE(lines.contains("Start Convert"));
    EXPECT_TRUE(lines.contains("Total Convert Records: 3"));
    EXPECT_EQ(lines.last(), "End Convert");
    EXPECT_TRUE(
        Child<QLabel>(convert, "lblMessage")->text().startsWith("3 records,    Elapsed: "));
    EXPECT_EQ(Child<QLabel>(convert, "lblMessage")->toolTip(),
              Child<QLabel>(convert, "lblMessage")->text());
    EXPECT_EQ(Child<QLabel>(convert, "lblPercent")->text(), "100 %");
    // The progress bar counts records: its value is 3 after the three rows, and the percent label
    // reads 100 %.
    EXPECT_EQ(Child<QProgressBar>(convert, "pbConvert")->value(), 3);
    EXPECT_TRUE(Child<QLabel>(convert, "lblNotify")->text().isEmpty());
    SaveScreenshot(convert, "TableWizard_Convert");

    // The documents come back sorted by "id", so index 0 is Ada and index 2 is Édith.
    const std::vector<TStoredDocument> documents = Documents("customers", "id");
    ASSERT_EQ(documents.size(), 3u);
    // Each stored value carries its BSON type. The int id is stored as a long, the DATETIME as a
    // date with milliseconds, and decimal 12.50 as the double 12.5.
    EXPECT_EQ(documents[0].at("id"), "long:1");
    EXPECT_EQ(documents[0].at("full_name"), "string:\"Ada Lovelace\"");
    EXPECT_EQ(documents[0].at("joined"), "date:2021-03-04T05:06:07.000");
    EXPECT_EQ(documents[0].at("credit"), "double:12.5");
    // Neither the unticked city nor the renamed source name appears: only the destination names
    // are written.
    EXPECT_EQ(documents[0].count("city"), 0u) << "the unticked column is not converted";
    EXPECT_EQ(documents[0].count("name"), 0u);
    EXPECT_EQ(documents[2].at("full_name"), "string:\"Édith Piaf\"");

    // A new session is not saved yet: Close asks, and No closes the wizard.
    Click(convert, "btnClose");
    ASSERT_EQ(m_sessionDialogs.Questions.size(), 1u);
    // rfind with a start position of 0 returns 0 only when the question begins with that text, so
    // this works as a startsWith check.
    EXPECT_EQ(m_sessionDialogs.Questions[0].rfind("Save changed session now?\r\nFrom : ", 0), 0u)
        << m_sessionDialogs.Questions[0];
    // Answering No to the save question closes the wizard anyway: it is no longer open and has no
    // current page.
    EXPECT_FALSE(wizard->IsOpen());
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
}

// Converts a two-line query into a collection with a chosen name and forces the wide DECIMAL to be
// stored as a double.
TEST_F(TWizardTest, QueryWizardConvertsTheRowsOfAQuery)
{
    // Price is DECIMAL(40,10), too wide for the default value kind. Row 3, whose price is NULL, is
    // left out by the query's "id < 3".
    RunSql(R"SQL(
create table items (id int, title varchar(30), price decimal(40,10));
insert into items values (1, 'pen', 1.5), (2, 'ink', 2.25), (3, 'cap', NULL);
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("QueryToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenQueryDlg");
    ASSERT_NE(source, nullptr);
    auto *editor = Child<TCodeEditor>(source, "edtSql");
    editor->setFocus();
    // Typed key by key with Return between the two parts, so the query has two lines. The summary
    // shows it with the same line break.
    QTest::keyClicks(editor->textArea(), "select id, title, price");
    QTest::keyClick(editor->textArea(), Qt::Key_Return);
    QTest::keyClicks(editor->textArea(), "from items where id < 3");
    // "Show Data" runs the query to fill the sample grid: two rows, because the WHERE clause
    // excludes row 3.
    Click(source, "btnGetFields");
    auto *sample = Child<QTableView>(source, "grdData");
    ASSERT_EQ(sample->model()->rowCount(), 2);
    EXPECT_EQ(sample->model()->index(1, 1).data().toString(), "ink");
    SaveScreenshot(source, "QueryWizard_Source");

    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    auto *collection = Child<QComboBox>(target, "cbbDestCollection");
    EXPECT_EQ(collection->currentText(), "Data") << "a query's item is its data";
    // Typing replaces the proposed "Data" with the collection the run writes to.
    TypeInto(collection->lineEdit(), "priced_items");
    // FerretDB 1 stores no Decimal128: the page's value kind makes the wide DECIMAL a double.
    Choose(Child<QComboBox>(target, "cbbDecimalAs"), "double");
    // A query's columns become the field map rows, each under its own name.
    EXPECT_EQ(ColumnTexts(fieldGrid(target), TFieldMapModel::DestColumn),
              QStringList({"id", "title", "price"}));
    SaveScreenshot(target, "QueryWizard_Target");

    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Child<QPlainTextEdit>(summary, "memSummary")->toPlainText(),
              "From : select id, title, price\nfrom items where id < 3\nTo : Collection: "
              "priced_items");
    SaveScreenshot(summary, "QueryWizard_Summary");
    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_TRUE(OutputLines(convert).contains("Total Convert Records: 2"));
    SaveScreenshot(convert, "QueryWizard_Convert");

    const std::vector<TStoredDocument> documents = DocumentsWithoutId("priced_items", "id");
    ASSERT_EQ(documents.size(), 2u);
    // Whole-document equality shows that nothing beyond the three mapped fields is stored once _id
    // is dropped.
    EXPECT_EQ(
        documents[0],
        (TStoredDocument{{"id", "long:1"}, {"title", "string:\"pen\""}, {"price", "double:1.5"}}));
    EXPECT_EQ(documents[1].at("price"), "double:2.25");

    // View asks for the collection's find query. The fixture records the query in m_viewedQueries
    // instead of showing a window.
    Click(convert, "btnView");
    EXPECT_EQ(m_viewedQueries, std::vector<QString>{"db.priced_items.find()"});
}

// Uses the real query window in place of the recording one, so View shows the stored documents,
// and the wizard gets its modality back after the window closes.
TEST_F(TWizardTest, ViewShowsTheCollectionInTheModalQueryWindow)
{
    RunSql(CustomersTable);
    UseRealQueryWindow();
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    Click(convert, "btnView");
    EXPECT_EQ(m_viewedQueries, std::vector<QString>{"db.customers.find()"});
    ASSERT_EQ(m_viewedMemos.size(), 1u);
    // One "_id" key per stored document: the three customers.
    EXPECT_EQ(m_viewedMemos[0].count("\"_id\""), 3);
    EXPECT_TRUE(m_viewedMemos[0].contains("\"name\": \"Grace Hopper\""))
        << m_viewedMemos[0].toStdString();
    // Once the query window has closed, the wizard's window is the active modal widget again.
    EXPECT_EQ(QApplication::activeModalWidget(), convert->window())
        << "the query window was closed";
}

// For each case, fills the pages up to the one under test, presses Next, and expects exactly one
// message, with the page kept in place.
TEST_F(TWizardTest, PagesRefuseWhatCannotRun)
{
    RunSql(CustomersTable);
    // One refusal case: the wizard kind to open, how to reach and spoil the page, and the only
    // message Next must show.
    struct TCase
    {
        const char *Name;
        const char *ConvertType;
        // Fills the shown pages up to the page under test and answers it.
        std::function<TWizardDlg *(TConvertWizard &)> Reach;
        const char *Message;
    };
    // Shared by the target-page cases: chooses customers on the source page and goes on to the
    // target page.
    const auto reachTarget = [this](TConvertWizard &wizard) {
        TWizardDlg *source = Page(wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
        Click(source, "btnNext");
        return Page(wizard, "SetMongoCollectionDlg");
    };
    // Field numbers in the messages count from 1, so grid row 1 is "field #2". The slash case
    // clashes because "a/b" becomes "a_b", the same name row 1 is given.
    const TCase cases[] = {
        {"no table", "TableToMongoCollection",
         [this](TConvertWizard &wizard) { return Page(wizard, "OpenTableDlg"); },
         "choice or input table name"},
        {"blank query", "QueryToMongoCollection",
         [this](TConvertWizard &wizard) {
             TWizardDlg *page = Page(wizard, "OpenQueryDlg");
             // Three spaces only: the query counts as blank, so whitespace-only text is refused
             // like empty text.
             QTest::keyClicks(Child<TCodeEditor>(page, "edtSql")->textArea(), "   ");
             return page;
         },
         "Please input query."},
        {"no collection", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             TypeInto(Child<QComboBox>(page, "cbbDestCollection")->lineEdit(), "  ");
             return page;
         },
         "Input collection name"},
        {"no field", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             Click(page, "btnSelectNone");
             return page;
         },
         "please select table fields."},
        {"a field without a name", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             // An empty name on an included row is refused, unlike an unticked row, whose empty
             // name the map text keeps.
             typeField(fieldGrid(page), 1, "");
             return page;
         },
         "please config field #2"},
        {"a field twice", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             typeField(fieldGrid(page), 2, "id");
             return page;
         },
         "field #3 should not same as field #1 please change it."},
        {"the same field once the slash is replaced", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             typeField(fieldGrid(page), 0, "a/b");
             typeField(fieldGrid(page), 1, "a_b");
             return page;
         },
         "field #2 should not same as field #1 please change it."},
        {"a field that is a value and a document", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             // "address" as a plain value and "address.city" as a path through it cannot both be
             // stored in one document, so Next refuses the pair.
             typeField(fieldGrid(page), 1, "address");
             typeField(fieldGrid(page), 2, "address.city");
             return page;
         },
         "Field #2 \"address\" holds a value, but \"address.city\" needs it as its document: "
         "please change one of them."},
        {"a dotted field with an empty part", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             typeField(fieldGrid(page), 2, "address..city");
             return page;
         },
         "Field #3 \"address..city\" has an empty part: a dot at its start or end, or two side "
         "by side."},
        {"a part starting with a dollar", "TableToMongoCollection",
         [&](TConvertWizard &wizard) {
             TWizardDlg *page = reachTarget(wizard);
             typeField(fieldGrid(page), 2, "address.$city");
             return page;
         },
         "Field #3 \"address.$city\" has the part \"$city\", which starts with \"$\"."},
    };
    // Each case gets a new wizard, so no choice from an earlier case carries over.
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Name);
        std::unique_ptr<TConvertWizard> wizard = NewWizard(entry.ConvertType);
        wizard->OpenFirstPage();
        TWizardDlg *page = entry.Reach(*wizard);
        ASSERT_NE(page, nullptr);
        // Clears earlier messages so that the check after Next sees only the ones that Next
        // raised.
        NewMessages();
        Click(page, "btnNext");
        EXPECT_EQ(NewMessages(), QStringList{entry.Message});
        EXPECT_EQ(wizard->CurrentPage(), page) << "the page stays";
        // Cancel must close the wizard, so the next case starts from a closed one.
        Click(page, "btnCancel");
        EXPECT_FALSE(wizard->IsOpen());
    }
}

// The Key button maps a table's primary key to _id in one click: a single key column is renamed, a
// composite key becomes dotted parts under _id, and a keyless table shows no button.
TEST_F(TWizardTest, KeyButtonMapsThePrimaryKeyToIdInOneClick)
{
    RunSql(CustomersTable);
    RunSql("create table order_lines (order_id int, line_no int, qty int, "
           "primary key (order_id, line_no));"
           "insert into order_lines values (1, 1, 5), (1, 2, 7), (2, 1, 1);"
           "create table notes (id int, text varchar(20));"
           "insert into notes values (1, 'a');");
    struct TCase
    {
        const char *Table;
        // Empty: no key, no button.
        const char *Button;
        QStringList Fields;
    };
    // Order_lines' key has two columns, so each one goes to "_id.<column>" and the document's _id
    // becomes a sub-document. Notes has no primary key.
    const TCase cases[] = {
        {"customers", "Key: id → _id", {"_id", "name", "city", "joined", "credit"}},
        {"order_lines", "Key: order_id, line_no → _id", {"_id.order_id", "_id.line_no", "qty"}},
        {"notes", "", {"id", "text"}},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Table);
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        ASSERT_NE(source, nullptr);
        Choose(Child<QComboBox>(source, "cbbSourceTable"), entry.Table);
        Click(source, "btnNext");
        TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
        ASSERT_NE(target, nullptr);
        auto *button = Child<QPushButton>(target, "btnKeyToId");
        // An empty Button text marks the keyless case: only the button's absence is checked, then
        // the wizard is cancelled.
        if (QString(entry.Button).isEmpty()) {
            EXPECT_FALSE(button->isVisible());
            Click(target, "btnCancel");
            continue;
        }
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QString(entry.Button));
        // The button's visible text holds an arrow, so its accessible name has to be set on its
        // own.
        EXPECT_FALSE(button->accessibleName().isEmpty());
        Click(target, "btnKeyToId");
        EXPECT_EQ(ColumnTexts(fieldGrid(target), TFieldMapModel::DestColumn), entry.Fields);
        if (std::string(entry.Table) == "order_lines") {
            SaveScreenshot(target, "TableWizard_TargetKeyToId");
            Click(target, "btnNext");
            TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
            ASSERT_NE(summary, nullptr);
            Click(summary, "btnNext");
            ASSERT_TRUE(WaitForRunEnd(*wizard));
            // Sorted by qty (1, 5, 7): the first document is row (2,1) with qty 1 and the last is
            // row (1,2) with qty 7.
            const std::vector<TStoredDocument> documents = Documents("order_lines", "qty");
            ASSERT_EQ(documents.size(), 3u);
            EXPECT_EQ(documents[0].at("_id"), "object:{\"order_id\": 2, \"line_no\": 1}");
            EXPECT_EQ(documents[2].at("_id"), "object:{\"order_id\": 1, \"line_no\": 2}");
            // Order_id lives only inside _id, never as a top-level field.
            EXPECT_EQ(documents[2].count("order_id"), 0u);
            Click(Page(*wizard, "OutputDlg"), "btnClose");
            continue;
        }
        Click(target, "btnCancel");
    }
}

// Saves a session from the convert page, reopens it on the summary page with every choice kept,
// runs it again, and runs it from the command line, getting the same documents each time.
TEST_F(TWizardTest, SavedSessionReopensOnTheSummaryAndRunsFromTheCommandLine)
{
    RunSql(CustomersTable);
    // The space in the file name checks that saving, reopening and the command line all take such
    // a path.
    const std::string sessionFile = m_folder + "/saved customers.uld";
    std::vector<TStoredDocument> fromWindow;
    {
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
        Click(source, "btnNext");
        TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
        // Replace makes each of the three runs leave the same three documents, so their results
        // can be compared with plain equality.
        Choose(Child<QComboBox>(target, "cbbLoadType"), "Replace");
        toggleInclude(fieldGrid(target), rowOf(fieldGrid(target), "city"));
        Click(target, "btnNext");
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        TWizardDlg *convert = Page(*wizard, "OutputDlg");
        // The answer the fixture gives the Save As dialog.
        m_sessionDialogs.SaveAs = sessionFile;
        Click(convert, "btnSaveConfig");
        ASSERT_TRUE(FileExists(sessionFile));
        ASSERT_EQ(m_sessionDialogs.SaveRequests.size(), 1u);
        // The save dialog is asked to propose the "uld" extension for table sessions.
        EXPECT_EQ(m_sessionDialogs.SaveRequests[0].DefaultExt, "uld");
        Click(convert, "btnClose");
        // Once saved, the session counts as unchanged, so Close asks no question. A new session's
        // Close does ask (see the first test).
        EXPECT_TRUE(m_sessionDialogs.Questions.empty()) << "a saved session closes unasked";
        EXPECT_FALSE(wizard->IsOpen());
        fromWindow = DocumentsWithoutId("customers", "id");
        ASSERT_EQ(fromWindow.size(), 3u);
        EXPECT_EQ(fromWindow[0].count("city"), 0u);
    }

    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableToMongoCollection");
    // A session file opens on its summary page. WaitForWizard waits until the wizard has loaded
    // it, and no messages are raised.
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    EXPECT_TRUE(NewMessages().isEmpty());
    TWizardDlg *summary = Page(*reopened, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(Child<QPlainTextEdit>(summary, "memSummary")
                    ->toPlainText()
                    .endsWith("To : Collection: customers"));
    Click(summary, "btnBack");
    TWizardDlg *target = Page(*reopened, "SetMongoCollectionDlg");
    EXPECT_EQ(Child<QComboBox>(target, "cbbDestCollection")->currentText(), "customers");
    EXPECT_EQ(Child<QComboBox>(target, "cbbLoadType")->currentText(), "Replace");
    QTableView *grid = fieldGrid(target);
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::DestColumn),
              QStringList({"id", "name", "", "joined", "credit"}));
    EXPECT_FALSE(included(grid, rowOf(grid, "city")));
    EXPECT_TRUE(included(grid, rowOf(grid, "joined")));
    Click(target, "btnBack");
    TWizardDlg *source = Page(*reopened, "OpenTableDlg");
    EXPECT_EQ(Child<QComboBox>(source, "cbbSourceTable")->currentText(), "customers");
    // Going back to the source page reloads its sample from the stored table.
    EXPECT_EQ(Child<QTableView>(source, "grdData")->model()->rowCount(), 3);
    Click(source, "btnNext");
    Click(Page(*reopened, "SetMongoCollectionDlg"), "btnNext");
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*reopened));
    EXPECT_EQ(DocumentsWithoutId("customers", "id"), fromWindow);
    Click(Page(*reopened, "OutputDlg"), "btnClose");
    EXPECT_TRUE(m_sessionDialogs.Questions.empty());

    // Runs the same file as the command line would, with the fixture's logon parameters. A
    // non-zero exit prints the log.
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    EXPECT_EQ(DocumentsWithoutId("customers", "id"), fromWindow);
}

// Next on a query page does not run the query: the target page gets neither a name nor fields
// until "Show Data". The run reads the editor's text as it stands, even if it changed after "Show
// Data".
TEST_F(TWizardTest, QueryGoesOnWithoutShowDataAndRunsWhatTheEditorHolds)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("QueryToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenQueryDlg");
    auto *editor = Child<TCodeEditor>(source, "edtSql");
    QTest::keyClicks(editor->textArea(), "select id, name from customers where id = 1");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Child<QComboBox>(target, "cbbDestCollection")->currentText(), "")
        << "the query was not applied to the other pages";
    // The field grid has no rows because no query columns are known yet, so Next on the target
    // page refuses with the no-field message.
    EXPECT_EQ(fieldGrid(target)->model()->rowCount(), 0);
    TypeInto(Child<QComboBox>(target, "cbbDestCollection")->lineEdit(), "people");
    NewMessages();
    Click(target, "btnNext");
    EXPECT_EQ(NewMessages(), QStringList{"please select table fields."});

    Click(target, "btnBack");
    Click(source, "btnGetFields");
    // Changed after "Show Data": the run reads the text as it stands.
    editor->setText("select id, name from customers where id <= 2");
    Click(source, "btnNext");
    // The field grid has one row per query column (id and name). The count of 2 at the end shows
    // the run used "id <= 2", the edited text, and not the query shown before.
    EXPECT_EQ(fieldGrid(target)->model()->rowCount(), 2);
    TypeInto(Child<QComboBox>(target, "cbbDestCollection")->lineEdit(), "people");
    Click(target, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_EQ(Count("people"), 2);
}

// A query the server refuses keeps its page on Next; the error stands on the wizard's window
// (so that it closes with it), not on a page hidden behind the next one.
TEST_F(TWizardTest, AWrongQueryKeepsItsPageWithTheErrorOnTheWizard)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("QueryToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenQueryDlg");
    ASSERT_NE(source, nullptr);
    auto *editor = Child<TCodeEditor>(source, "edtSql");
    QTest::keyClicks(editor->textArea(), "select name from no_such_table");
    // Clears the dialog record so that only what Next shows is counted.
    m_ui->Dialogs.Shown.clear();
    Click(source, "btnNext");
    EXPECT_EQ(Page(*wizard, "OpenQueryDlg"), source) << "the wrong query keeps its page";
    ASSERT_EQ(m_ui->Dialogs.Shown.size(), 1u);
    const TRecordingDialogs::TShown shown = m_ui->Dialogs.Shown[0];
    EXPECT_EQ(shown.Kind, "error");
    EXPECT_TRUE(shown.Text.contains("no_such_table")) << shown.Text.toStdString();
    ASSERT_NE(shown.Parent, nullptr);
    // Comparing window() with the wizard's window shows that the error's parent lies within the
    // wizard and not on another top-level window.
    EXPECT_EQ(shown.Parent->window(), &wizard->Window()) << "the error stands on the wizard";
    EXPECT_TRUE(shown.Parent->isVisible()) << "on the page shown, not one behind it";

    // Mended, the query goes on; closing the wizard closes what stood on it.
    editor->setText("select id, name from customers");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    Click(target, "btnCancel");
    EXPECT_FALSE(wizard->IsOpen());
    ASSERT_NE(shown.Parent, nullptr);
    // The error's parent is still alive, but its window is hidden now that Cancel has closed the
    // wizard.
    EXPECT_FALSE(shown.Parent->window()->isVisible());
}

// Loads a session whose source table is missing: a message names it, and the source page comes up
// with no table chosen, so Next refuses as for a new session.
TEST_F(TWizardTest, StoredTableThatNoLongerExistsLoadsWithoutIt)
{
    RunSql(CustomersTable);
    // The file is written as INI text with CRLF line ends. SourceTable names a table that was
    // never created.
    const std::string sessionFile =
        WriteSession("gone.uld", "[Convert]\r\n"
                                 "ConvertType=TableToMongoCollection\r\n"
                                 "SourceType=Table\r\n"
                                 "DestType=MongoCollection\r\n"
                                 "SourceSchema=" +
                                     m_database +
                                     "\r\n"
                                     "SourceTable=gone\r\n"
                                     "Collection=gone\r\n"
                                     "LoadType=Append\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*wizard));
    // The missing table is reported once during loading, and the wizard still opens on its
    // summary.
    EXPECT_EQ(NewMessages(), QStringList{"Source DB Table: \"gone\" not exists."});
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    Click(summary, "btnBack");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnBack");
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    auto *tables = Child<QComboBox>(source, "cbbSourceTable");
    EXPECT_EQ(tables->currentIndex(), -1);
    // The table list still holds the tables that do exist.
    EXPECT_GE(tables->findText("customers"), 0);
    Click(source, "btnNext");
    EXPECT_EQ(NewMessages(), QStringList{"choice or input table name"});
}

// Runs a 200000-row table, declines and then accepts the stop question, checks that the stop takes
// under a second and what the output says, and then runs ten rows from the same page.
TEST_F(TWizardTest, StopEndsALongRunWithinASecondAndThePageRunsAgain)
{
    RunSql(R"SQL(
create table big (id int primary key, name varchar(40), amount decimal(12,2));
insert into big select seq, concat('row ', seq), seq / 100 from seq_1_to_200000;
)SQL");
    // A stopped run changes the application's display name (checked further down), so the original
    // is saved here and put back at the end of the test.
    const QString title = QGuiApplication::applicationDisplayName();
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "big");
    Click(source, "btnNext");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    auto *bar = Child<QProgressBar>(convert, "pbConvert");
    // Waits until 2000 records are shown, so the run is surely under way. The limit is 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 2000; }, 60000))
        << "the run shows its progress while it lasts";
    // The table is large: its total is the server's estimate of its rows, shown as one.
    EXPECT_GT(bar->maximum(), 100000);
    EXPECT_LT(bar->maximum(), 400000);
    // While a run lasts, the page offers no way to leave it, save it or view it: all four buttons
    // are disabled.
    for (const char *button : {"btnBack", "btnClose", "btnSaveConfig", "btnView"})
        EXPECT_FALSE(Child<QPushButton>(convert, button)->isEnabled()) << button;
    EXPECT_TRUE(Child<QLabel>(convert, "lblMessage")
                    ->text()
                    .contains(" records / about " + QString::number(bar->maximum()) +
                              " records"));
    SaveScreenshot(convert, "TableWizard_ConvertRunning");

    // Closing the page asks to stop first; No goes on with the run.
    m_ui->Dialogs.ConfirmAnswer = false;
    convert->close();
    EXPECT_EQ(m_ui->Dialogs.Texts("confirm"),
              QStringList{"The conversion is still running. Stop it?"});
    EXPECT_TRUE(convert->isVisible());
    EXPECT_TRUE(wizard->Controllers().ExecuteController().IsRunning());
    m_ui->Dialogs.ConfirmAnswer = true;
    // The time is measured from the close that is answered Yes to the end of the run.
    QElapsedTimer stopping;
    stopping.start();
    convert->close();
    // Up to five seconds for the run to end, so the one-second limit is checked on the time
    // measured, not by this wait.
    ASSERT_TRUE(WaitForRunEnd(*wizard, 5000));
    EXPECT_TRUE(convert->isVisible()) << "the stopped run's page stays for a look";
    const qint64 stopMilliseconds = stopping.elapsed();
    // Adds the measured time to the test's recorded properties, so it shows in the test report.
    RecordProperty("StopMilliseconds", int(stopMilliseconds));
    EXPECT_LT(stopMilliseconds, 1000) << "Stop ends the run within a second";
    EXPECT_EQ(OutputLines(convert).count("Stopped"), 1);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "TarveloxConvert Stop");
    // Some but not all rows are stored: Append keeps what was written before the stop, and the
    // output line names that same count.
    const long long stored = Count("big");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 200000);
    EXPECT_TRUE(OutputLines(convert).contains(QString("The run was stopped: the %1 rows written "
                                                      "so far stay in the target big.")
                                                  .arg(stored)))
        << OutputLines(convert).join('\n').toStdString();

    // The page is usable again: back to the summary, ten rows this time.
    Click(convert, "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), summary);
    // "Part" shows the row count box. Ten rows are asked for this time.
    Choose(Child<QComboBox>(summary, "cbbConvertRows"), "Part");
    auto *rows = Child<QSpinBox>(summary, "edtConvertRows");
    EXPECT_TRUE(rows->isVisible());
    rows->setValue(10);
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_TRUE(OutputLines(convert).contains("Total Convert Records: 10"));
    // The second run starts with a clear output: the first run's "Stopped" line is gone.
    EXPECT_FALSE(OutputLines(convert).contains("Stopped")) << "each run starts a clear page";
    // Append adds exactly ten documents to those the stopped run left.
    EXPECT_EQ(Count("big"), stored + 10);
    QGuiApplication::setApplicationDisplayName(title);
}

// The window's MongoDB connection belongs to its target worker: a run writes over a connection
// of its own, and the worker lists the collections while the run writes.
TEST_F(TWizardTest, ARunWritesOverItsOwnConnectionWhileTheWindowsConnectionLists)
{
    RunSql(R"SQL(
create table big (id int primary key, name varchar(40), amount decimal(12,2));
insert into big select seq, concat('row ', seq), seq / 100 from seq_1_to_200000;
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "big");
    Click(source, "btnNext");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
    TMongoWire *windowWire = m_ui->Target.GetConnection().Wire();
    ASSERT_NE(windowWire, nullptr);
    // Requests the window's connection has sent so far (its next request's id).
    const int32_t beforeRun = windowWire->NextRequestID();
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    auto *bar = Child<QProgressBar>(convert, "pbConvert");
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 2000; }, 60000));
    ASSERT_TRUE(wizard->Controllers().ExecuteController().IsRunning());
    EXPECT_EQ(windowWire->NextRequestID(), beforeRun)
        << "the run sent nothing over the window's connection";

    // Post takes a receiver object for the answer, and this local QObject stands in for one. The
    // names go into a shared string list that the job fills on the worker.
    QObject receiver;
    auto listed = std::make_shared<TStringList>();
    bool answered = false;
    QString error;
    TMongoDictionary &dictionary = m_ui->Target.GetDictionary();
    // The job runs on the target worker and the second lambda receives its result. Answered and
    // error are read only after the wait below.
    m_ui->Context->TargetWorker.Post(
        &receiver, [&dictionary, listed] { *listed = dictionary.GetCollectionNames(); },
        [&answered, &error](const TServerJobResult &result) {
            answered = true;
            error = result.Error;
        });
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }, WaitMilliseconds));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The listing sees "big", the collection the run is writing at that moment.
    EXPECT_GE(listed->IndexOf("big"), 0) << listed->Text();
    const int32_t afterListing = windowWire->NextRequestID();
    // The listing moved the window connection's request id, which shows that this connection is
    // the one the worker uses.
    EXPECT_NE(afterListing, beforeRun);

    wizard->Controllers().Stop();
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_GT(Count("big"), 0);
    EXPECT_EQ(windowWire->NextRequestID(), afterListing)
        << "nor did its end (the lease's release, the writers' logoff)";
    // The window still holds the same connection object after the run has ended.
    EXPECT_EQ(m_ui->Target.GetConnection().Wire(), windowWire);
}

namespace {

// The records the output's last "Total Convert Records" line counts.
long long totalRecords(const QStringList &lines)
{
    const QString total = "Total Convert Records: ";
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->startsWith(total))
            return line->mid(total.size()).toLongLong();
    return -1;
}

} // namespace

// A run of a keyed table appending to a collection, stopped with rows written (a stop records
// how far the run got as a failure does), continues by the convert page's Resume after the last
// row the server answered for: the collection then holds each row of the table once. The
// session was never saved: the window keeps the progress.
TEST_F(TWizardTest, ResumeContinuesAStoppedAppendAfterItsLastAnsweredRow)
{
    RunSql(R"SQL(
create table resumed (id int primary key, name varchar(40));
insert into resumed select seq, concat('row ', seq) from seq_1_to_200000;
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "resumed");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Append");
    // Maps the primary key to _id, so a row written twice could not make a second document, which
    // makes the final count of 200000 meaningful.
    Click(target, "btnKeyToId");
    Click(target, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    auto *resume = Child<QPushButton>(convert, "btnResume");
    // The Resume button only appears after a stop.
    EXPECT_FALSE(resume->isVisible()) << "nothing to continue while a run lasts";
    auto *bar = Child<QProgressBar>(convert, "pbConvert");
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 2000; }, 60000));
    // The Stop button stops the run at once, with no question, unlike closing the page.
    Click(convert, "btnStop");
    ASSERT_TRUE(WaitForRunEnd(*wizard, 5000));
    const long long stopped = Count("resumed");
    ASSERT_GT(stopped, 0);
    ASSERT_LT(stopped, 200000) << "the stop came before the end";
    ASSERT_TRUE(resume->isVisible());
    EXPECT_TRUE(resume->isEnabled());
    EXPECT_EQ(resume->text(), "&Resume");
    EXPECT_EQ(resume->accessibleName(), "Resume");
    // The tooltip says where the run continues: after the last row the server confirmed.
    EXPECT_TRUE(resume->toolTip().contains("after the last row the server answered for"));
    SaveScreenshot(convert, "TableWizard_Resumable");

    Click(convert, "btnResume");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const QStringList lines = OutputLines(convert);
    const QString continues =
        QString::fromStdString("Resume: " + m_database + ".resumed continues after the key ");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&continues](const QString &line) {
        return line.startsWith(continues);
    })) << lines.join('\n').toStdString();
    // It read the rest only (the rows of the batches on their way when the run was stopped
    // once more), and no row is missing; each _id is stored once, so no row is twice.
    const long long read = totalRecords(lines);
    EXPECT_GT(read, 0) << lines.join('\n').toStdString();
    // The rest of the table plus 20000 rows of slack for batches in flight. For example, with
    // 50000 stored at the stop, at most 170000 rows may be read.
    EXPECT_LE(read, 200000 - stopped + 20000) << lines.join('\n').toStdString();
    EXPECT_LT(read, 200000);
    EXPECT_EQ(Count("resumed"), 200000);
    EXPECT_FALSE(resume->isVisible()) << "a run that completed leaves nothing to continue";
}

// A saved session keeps the window run's progress in its state file, where the command line's
// resume=1 finds it.
TEST_F(TWizardTest, AWindowRunOfASavedSessionIsResumedByTheCommandLine)
{
    RunSql(R"SQL(
create table resumed (id int primary key, name varchar(40));
insert into resumed select seq, concat('row ', seq) from seq_1_to_200000;
)SQL");
    // DestFields "_id|name" sends the id column to _id, so the resumed rows cannot double the ones
    // already stored.
    const std::string sessionFile =
        WriteSession("resumed.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                                    "SourceType=Table\r\nDestType=MongoCollection\r\n"
                                    "SourceSchema=" +
                                        m_database +
                                        "\r\nSourceTable=resumed\r\nCollection=resumed\r\n"
                                        "DestFields=_id|name\r\nLoadType=Append\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*wizard));
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    auto *bar = Child<QProgressBar>(convert, "pbConvert");
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 2000; }, 60000));
    Click(convert, "btnStop");
    ASSERT_TRUE(WaitForRunEnd(*wizard, 5000));
    ASSERT_LT(Count("resumed"), 200000);
    EXPECT_TRUE(Child<QPushButton>(convert, "btnResume")->isVisible());
    // The session was already saved, so Close asks no question and the progress stays in the
    // session's state file.
    Click(convert, "btnClose");

    std::vector<std::string> parameters = PrefixedLogonParameters();
    parameters.push_back("resume=1");
    ASSERT_EQ(RunSession(sessionFile, parameters), 0) << LogText();
    // The command line's log names the resumed table and the key it continues after, with the
    // "resume=1:" prefix.
    EXPECT_NE(LogText().find("resume=1: " + m_database + ".resumed continues after the key "),
              std::string::npos)
        << LogText();
    EXPECT_EQ(Count("resumed"), 200000);
}

// The zone belongs to the data: a session opened in the window reads its DATETIME values in
// its own [SourceDB] SourceTimeZone while the window's logon names none, and says so; a zone
// the logon names wins.
TEST_F(TWizardTest, ASessionsSourceTimeZoneHoldsInTheWindowUnlessTheLogonNamesOne)
{
    RunSql("create table local_times (id int primary key, dtm datetime);"
           "insert into local_times values (1, '2024-07-01 12:00:00');");
    const std::string sessionFile = WriteSession(
        "local_times.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                           "SourceType=Table\r\nDestType=MongoCollection\r\nSourceSchema=" +
                               m_database +
                               "\r\nSourceTable=local_times\r\nCollection=local_times\r\n"
                               "DestFields=_id|dtm\r\nLoadType=Replace\r\n"
                               "LoadRowsType=All\r\n[SourceDB]\r\n"
                               "SourceTimeZone=Europe/Berlin\r\n");
    // Precondition: the window's logon names no zone, so the session's zone applies.
    ASSERT_TRUE(m_ui->Source.GetConnection().SourceTimeZone.empty());
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*wizard));
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    const QString said = "DATETIME and DATE values are read as written in the zone "
                         "Europe/Berlin (the session's [SourceDB] SourceTimeZone; the logon "
                         "names none)";
    EXPECT_TRUE(OutputLines(convert).contains(said))
        << OutputLines(convert).join('\n').toStdString();
    std::vector<TStoredDocument> documents = Documents("local_times");
    ASSERT_EQ(documents.size(), 1u);
    // 12:00 in Berlin in July is UTC+2, so 10:00 UTC is stored.
    EXPECT_EQ(documents[0].at("dtm"), "date:2024-07-01T10:00:00.000");
    EXPECT_TRUE(m_ui->Source.GetConnection().SourceTimeZone.empty())
        << "the window's logon keeps its own zone";

    // As the logon dialog sets it when it connects; no run is under way.
    m_ui->Source.GetConnection().SourceTimeZone = "+05:00";
    Click(convert, "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_FALSE(OutputLines(convert).contains(said));
    documents = Documents("local_times");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].at("dtm"), "date:2024-07-01T07:00:00.000");
    // Clears the zone so later tests see a logon that names none.
    m_ui->Source.GetConnection().SourceTimeZone.clear();
}

// For each load type, stops a 200000-row run and checks the line that tells what became of the
// target. It then checks that the output wraps its lines instead of scrolling sideways.
TEST_F(TWizardTest, StopSaysWhatBecameOfTheTarget)
{
    struct TCase
    {
        const char *LoadType;
        // Source table and target collection.
        const char *Table;
        // The line that tells the target's fate; %1 stands for the rows written.
        const char *Fate;
        bool RowsStay;
    };
    const TCase cases[] = {
        {"Append", "stop_append",
         "The run was stopped: the %1 rows written so far stay in the target stop_append.", true},
        {"Replace", "stop_replace",
         "The run was stopped: the load was discarded; the target stop_replace is unchanged.",
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.LoadType);
        // Builds the table in SQL: 200000 rows from the sequence table, so the run lasts long
        // enough to be stopped.
        RunSql(std::string("create table ") + c.Table +
               " (id int primary key, name varchar(40));\n"
               "insert into " +
               c.Table + " select seq, concat('row ', seq) from seq_1_to_200000;\n");
        // A document stored before the run, with id -1, tells whether the run kept or replaced the
        // target. That is why one is subtracted from the count below.
        InsertDocument(c.Table, R"({"id": -1, "name": "kept from before"})");
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), c.Table);
        Click(source, "btnNext");
        TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
        Choose(Child<QComboBox>(target, "cbbLoadType"), c.LoadType);
        Click(target, "btnNext");
        m_ui->Dialogs.ConfirmAnswer = true;
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        TWizardDlg *convert = Page(*wizard, "OutputDlg");
        auto *bar = Child<QProgressBar>(convert, "pbConvert");
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 2000; }, 60000));
        Click(convert, "btnStop");
        ASSERT_TRUE(WaitForRunEnd(*wizard, 5000));
        const QStringList lines = OutputLines(convert);
        EXPECT_EQ(lines.count("Stopped"), 1) << lines.join('\n').toStdString();
        // Only rows written by the run count: the total minus the earlier document.
        const long long written = Count(c.Table) - 1;
        if (c.RowsStay) {
            EXPECT_GT(written, 0);
            EXPECT_TRUE(lines.contains(QString(c.Fate).arg(written)))
                << lines.join('\n').toStdString();
        } else {
            // A stopped Replace leaves the collection as it was, holding only the earlier
            // document, and the run reports zero records.
            EXPECT_EQ(written, 0) << "the collection keeps what it had";
            EXPECT_TRUE(lines.contains(c.Fate)) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.contains("Total Convert Records: 0"));
        }
        // The output shows whole lines: none runs past the memo's right edge.
        auto *memo = Child<QPlainTextEdit>(convert, "memOutput");
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, memo->fontMetrics().horizontalAdvance(line));
        // When the widest line fits, the page is made narrower than it, so wrapping is actually
        // tested. For example, with a widest line of 600 px and a viewport of 800 px, the page
        // becomes 300 px wide.
        if (widest <= memo->viewport()->width())
            convert->resize(widest / 2, convert->height());
        // Lets the resize and the layout take effect before the scroll bar is read.
        QApplication::processEvents();
        // A horizontal scroll bar whose maximum is 0 cannot scroll, so every line wraps within the
        // memo.
        EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
        SaveScreenshot(convert, QString("TableWizard_Stopped%1").arg(c.LoadType));
        Click(convert, "btnClose");
    }
}

// The table page and the query page both show DATE and DATETIME values as the source writes them,
// with the fraction of seconds kept for DATETIME(3).
TEST_F(TWizardTest, SampleGridsShowDatesAsTheSourceWritesThem)
{
    RunSql(R"SQL(
create table dated (id int primary key, born date, seen datetime, exact datetime(3));
insert into dated values (1, '1985-01-01', '1985-01-01 00:00:00', '2020-02-29 23:59:58.125');
)SQL");
    const QStringList expected = {"1", "1985-01-01", "1985-01-01 00:00:00",
                                  "2020-02-29 23:59:58.125"};
    // Texts of row 0 across all the grid's columns, in order.
    const auto rowTexts = [](QTableView *grid) {
        QStringList texts;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            texts.append(grid->model()->index(0, column).data().toString());
        return texts;
    };
    {
        // This wizard lives in its own scope, so it is destroyed before the query wizard opens.
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), "dated");
        EXPECT_EQ(rowTexts(Child<QTableView>(source, "grdData")), expected);
        SaveScreenshot(source, "TableWizard_SourceDates");
    }
    std::unique_ptr<TConvertWizard> wizard = NewWizard("QueryToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenQueryDlg");
    auto *editor = Child<TCodeEditor>(source, "edtSql");
    editor->setFocus();
    QTest::keyClicks(editor->textArea(), "select * from dated");
    Click(source, "btnGetFields");
    EXPECT_EQ(rowTexts(Child<QTableView>(source, "grdData")), expected);
}

// Replace on a collection that already holds a document asks first: No leaves the document and the
// page, and Yes replaces it. Append then asks nothing.
TEST_F(TWizardTest, ReplaceIntoACollectionWithDocumentsAsksBeforeItRuns)
{
    RunSql(CustomersTable);
    InsertDocument("customers", R"({"id": 99, "name": "kept from before"})");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Replace");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    // Without the source key's unique index, so that Append adds the same rows once more.
    Child<QCheckBox>(summary, "chkCreateIndexes")->setChecked(false);
    auto *loadType = Child<QLabel>(summary, "lblLoadType");
    EXPECT_TRUE(loadType->isVisible());
    EXPECT_TRUE(loadType->text().startsWith("Load Type: Replace"))
        << loadType->text().toStdString();
    SaveScreenshot(summary, "TableWizard_SummaryReplace");

    // No: nothing runs, the page stays and the collection keeps its document.
    m_ui->Dialogs.ConfirmAnswer = false;
    Click(summary, "btnNext");
    // The question counts the documents that Replace would remove: one here.
    EXPECT_EQ(m_ui->Dialogs.Texts("confirm"),
              QStringList{"The collection \"customers\" holds 1 document. Replace removes it "
                          "and loads the rows of this run in its place. Run it?"});
    EXPECT_EQ(wizard->CurrentPage(), summary);
    ASSERT_EQ(Count("customers"), 1);
    EXPECT_EQ(Documents("customers", "id")[0].at("name"), "string:\"kept from before\"");

    m_ui->Dialogs.ConfirmAnswer = true;
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // The earlier document is gone, and only the three customers remain.
    EXPECT_EQ(Count("customers"), 3);
    // Two questions so far, the No and the Yes. Append adds none, so the count stays at two.
    EXPECT_EQ(m_ui->Dialogs.Texts("confirm").size(), 2);

    // Append removes nothing: no question.
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    Click(convert, "btnBack");
    Click(summary, "btnBack");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Append");
    Click(target, "btnNext");
    EXPECT_TRUE(loadType->text().startsWith("Load Type: Append"))
        << loadType->text().toStdString();
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // Three from the Replace run plus three appended again, with no unique index to refuse them.
    EXPECT_EQ(Count("customers"), 6);
    EXPECT_EQ(m_ui->Dialogs.Texts("confirm").size(), 2);
}

// Preview on the summary page: the first rows as the run writes them, each value with its
// BSON type, and the row the writer refuses with its reason; the collection stays as it was.
TEST_F(TWizardTest, PreviewShowsTheFirstDocumentsWithTheirTypesAndWritesNothing)
{
    // Row 2's note looks like a NumberLong too large for 64 bits and is refused. Row 3's note is
    // JSON text whose "tags" appear as an array in the preview.
    RunSql(R"SQL(
create table notes (id int primary key, note varchar(60), born datetime, address_city
    varchar(20));
insert into notes values
    (1, 'first', '2021-03-04 05:06:07', 'Paris'),
    (2, 'NumberLong(99999999999999999999)', null, null),
    (3, '{"tags": ["a", 2]}', null, 'Rome');
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "notes");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    QTableView *grid = fieldGrid(target);
    // The id becomes _id, and address_city becomes the nested field city inside the address
    // document.
    typeField(grid, rowOf(grid, "id"), "_id");
    typeField(grid, rowOf(grid, "address_city"), "address.city");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    auto *preview = Child<QPlainTextEdit>(summary, "memPreview");
    // Before Preview is pressed, the memo only says that nothing is written.
    EXPECT_TRUE(preview->toPlainText().contains("Nothing is written"))
        << preview->toPlainText().toStdString();

    Click(summary, "btnPreview");
    const QString text = preview->toPlainText();
    EXPECT_TRUE(text.contains(".notes: 3 rows read, as the run will write them"))
        << text.toStdString();
    // Canonical Extended JSON: integers, dates and nested documents show what they are.
    EXPECT_TRUE(text.contains(R"({"$numberLong": "1"})")) << text.toStdString();
    // The date is shown as milliseconds since the epoch in a $numberLong, which is the Canonical
    // Extended JSON form of a date.
    EXPECT_TRUE(text.contains(R"("born": {"$date": {"$numberLong": "1614834367000"}})"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(R"("city": "Paris")")) << text.toStdString();
    // Either integer width is accepted for the number in the array.
    EXPECT_TRUE(text.contains(R"("tags": ["a", {"$numberLong": "2"}])") ||
                text.contains(R"("tags": ["a", {"$numberInt": "2"}])"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("99999999999999999999\"")) << "the refused row is no document";
    EXPECT_TRUE(text.contains("Would be rejected: 1 row: Col: 1 [note]: "
                              "NumberLong(99999999999999999999) does not fit 64 bits (first at "
                              "Row 2)"))
        << text.toStdString();
    EXPECT_EQ(Count("notes"), 0) << "a preview writes nothing";
    SaveScreenshot(summary, "TableWizard_SummaryPreview");

    // The run writes what the preview showed.
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // The run stores the two rows that the preview accepted, and row 2 is refused here too.
    EXPECT_EQ(Count("notes"), 2);
    const std::vector<TStoredDocument> documents = Documents("notes", "_id");
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].at("born"), "date:2021-03-04T05:06:07.000");
}

// Verify on the summary page: the run holds the collection against the table read again, a
// saved session keeps the tick for the command line, and a session without it keeps no key.
TEST_F(TWizardTest, VerifyTickChecksTheRunAndIsSavedWithTheSession)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    QTableView *grid = fieldGrid(target);
    typeField(grid, rowOf(grid, "id"), "_id");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    auto *verify = Child<QCheckBox>(summary, "chkVerify");
    EXPECT_FALSE(verify->isChecked()) << "a new session does not verify unasked";
    // Clicks 4 px from the left edge, on the box itself: the control spans the page, but its text
    // covers only part of it.
    QTest::mouseClick(verify, Qt::LeftButton, {}, QPoint(4, verify->height() / 2));
    ASSERT_TRUE(verify->isChecked());

    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    const QStringList lines = OutputLines(convert);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        // A verify line for the source table ends with the collection's "verified" result.
        return line.startsWith("Verify ") && line.endsWith(".customers: verified");
    })) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Documents in customers without a source row: 0 (rows deleted "
                               "from the source stay in the collection: Append and Upsert runs "
                               "remove no documents)"))
        << lines.join('\n').toStdString();

    const std::string sessionFile = m_folder + "/verified.uld";
    // SaveAll copies what the pages show into the session, and only then does the session file
    // hold it.
    wizard->Controllers().SaveAll();
    wizard->Session().SaveToFile(sessionFile);
    EXPECT_NE(ReadFile(sessionFile).find("Verify=1"), std::string::npos);
    Click(convert, "btnBack");
    QTest::mouseClick(verify, Qt::LeftButton, {}, QPoint(4, verify->height() / 2));
    wizard->Controllers().SaveAll();
    wizard->Session().SaveToFile(sessionFile);
    // Unticked, the session leaves the key out altogether, unlike CreateIndexes, which saves 0.
    EXPECT_EQ(ReadFile(sessionFile).find("Verify"), std::string::npos);
}

// The target page's Writers box is the session's Writers: automatic unless the session says
// otherwise, saved with the session and shown again when it is loaded.
TEST_F(TWizardTest, WritersBoxIsSavedWithTheSessionAndShownWhenItIsLoaded)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    auto *writers = Child<QSpinBox>(target, "edtWriters");
    EXPECT_EQ(writers->value(), 0) << "a new session chooses its writers itself";
    // A value of 0 shows the special text "Automatic" instead of a number.
    EXPECT_EQ(writers->text(), "Automatic");
    writers->setFocus();
    QTest::keyClick(writers, Qt::Key_Up);
    ASSERT_EQ(writers->value(), 1);
    // Waits until the page has taken the new value before leaving it.
    ASSERT_TRUE(WaitUntilAnswered(writers));
    Click(target, "btnNext");
    ASSERT_NE(Page(*wizard, "SimpleSummaryDlg"), nullptr);

    const std::string sessionFile = m_folder + "/writers.uld";
    wizard->Controllers().SaveAll();
    wizard->Session().SaveToFile(sessionFile);
    EXPECT_NE(ReadFile(sessionFile).find("Writers=1"), std::string::npos)
        << ReadFile(sessionFile);
    // Destroys the first wizard before the same session is opened again.
    wizard.reset();

    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableToMongoCollection");
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *reopenedTarget = Page(*reopened, "SetMongoCollectionDlg");
    ASSERT_NE(reopenedTarget, nullptr);
    EXPECT_EQ(Child<QSpinBox>(reopenedTarget, "edtWriters")->value(), 1);
}

// The default log keeps an earlier run's lines. An unwritable log file is refused and a writable
// one is used. Part converts a number of rows after skipping some, and All keeps the skip.
TEST_F(TWizardTest, RowChoiceAndLogFileOfTheSummaryPage)
{
    RunSql(CustomersTable);
    // Today's log of an earlier run: opening a wizard keeps its lines.
    const std::string defaultLog = TConvertMiscController::DefaultLogFile().toStdString();
    // Creating the wizard must not truncate today's default log.
    WriteFile(defaultLog, "[earlier run]\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    EXPECT_EQ(ReadFile(defaultLog), "[earlier run]\r\n");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");

    // Tests run as root, which may write into any folder: a path below a regular file is one
    // no user can create.
    auto *logFile = Child<TFileNameEdit>(summary, "edtLogFile");
    // The log file can only be set through the Browse button, never typed.
    EXPECT_TRUE(logFile->Edit()->isReadOnly()) << "a log file is chosen, not typed";
    WriteFile(m_folder + "/plain.txt", "x");
    const QString unwritable = QString::fromStdString(m_folder + "/plain.txt/run.log");
    // The answer the recording file dialog gives to Browse.
    m_ui->Dialogs.FileAnswer = unwritable;
    QTest::mouseClick(logFile->BrowseButton(), Qt::LeftButton);
    const QStringList messages = NewMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Can not create log file \"" + unwritable + "\": "))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(", please select another file."));
    // After the refusal the box is left empty instead of keeping the bad path.
    EXPECT_EQ(logFile->FileName(), "");
    const QString chosen = QString::fromStdString(m_folder + "/mine.log");
    m_ui->Dialogs.FileAnswer = chosen;
    QTest::mouseClick(logFile->BrowseButton(), Qt::LeftButton);
    EXPECT_TRUE(NewMessages().isEmpty());
    EXPECT_EQ(logFile->FileName(), chosen);

    Choose(Child<QComboBox>(summary, "cbbConvertRows"), "Part");
    for (const char *control : {"edtConvertRows", "edtSkipRows", "lblSkipRows"})
        EXPECT_TRUE(Child<QWidget>(summary, control)->isVisible()) << control;
    // Skip 1 and convert 2: ids 2 and 3 are stored, so the first one by id is 2.
    Child<QSpinBox>(summary, "edtConvertRows")->setValue(2);
    Child<QSpinBox>(summary, "edtSkipRows")->setValue(1);
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    std::vector<TStoredDocument> documents = Documents("customers", "id");
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].at("id"), "long:2");
    // The run's output goes into the chosen log file, not into the default one.
    const std::string log = ReadFile(chosen.toStdString());
    EXPECT_NE(log.find("Converting..."), std::string::npos);
    EXPECT_NE(log.find("Total Convert Records: 2"), std::string::npos);

    // "All" takes no row count, but the skip stays as the hidden box holds it.
    Click(Page(*wizard, "OutputDlg"), "btnBack");
    Choose(Child<QComboBox>(summary, "cbbConvertRows"), "All");
    EXPECT_FALSE(Child<QSpinBox>(summary, "edtSkipRows")->isVisible());
    wizard->Controllers().SaveAll();
    const TConvertRowsSelectOptions &rows = wizard->Session().RowsSelectOptions();
    EXPECT_EQ(rows.LoadRowsType, "All");
    // All keeps no row count, but the skip of 1 set above is saved as it stands.
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(rows.SkipRows, 1);
}

namespace {

// Closes the wizard page of that name once it is shown (the main window waits for its wizard
// meanwhile) and tells whether it was.
class TPageCloser
{
public:
    // The timer starts polling as soon as the closer is built, so it must exist before the action
    // that opens the wizard is triggered.
    TPageCloser(QWidget &window, const char *pageName) : m_window(window), m_name(pageName)
    {
        // Polls every 20 ms. The timer is the context of the connection, so the polling ends when
        // the closer is destroyed.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Searches the whole window's child tree by object name, so it finds the page in a
            // wizard the window opened.
            auto *page = m_window.findChild<TWizardDlg *>(m_name);
            // Not created yet, or not shown yet: keeps polling.
            if (!page || !page->isVisible())
                return;
            // A user closes the window once its busy cursor has gone.
            auto *window = qobject_cast<TConvertWizardWindow *>(page->window());
            if (window && window->IsBusy())
                return;
            // The timer stops before OnSeen runs, so a failing ASSERT in OnSeen, which only
            // returns from that lambda, cannot make the check run twice. The page is closed in
            // either case.
            m_seen = true;
            m_timer.stop();
            if (OnSeen)
                OnSeen();
            // Closing the page ends the wizard, and with it the main window's wait for that
            // wizard.
            page->close();
        });
        m_timer.start();
    }

    // Read after the triggering call returns, which shows whether the awaited page was ever shown.
    bool Seen() const { return m_seen; }
    // Looks at the wizard's pages while the one awaited is shown.
    std::function<void()> OnSeen;

private:
    QWidget &m_window;
    QString m_name;
    QTimer m_timer;
    bool m_seen = false;
};

// The main window over the test's factories, shown and logged on.
std::unique_ptr<TMainForm> loggedOnForm(TMainContext &context,
                                        TConvertSessionObjectFactory &factory,
                                        TSessionManager &sessions)
{
    // The main window takes the test's session factory and session manager through the context, so
    // it must be given them before it is built.
    context.SessionFactory = &factory;
    context.SessionManager = &sessions;
    auto form = std::make_unique<TMainForm>(context);
    form->show();
    (void)QTest::qWaitFor([&form] { return form->IsLoggedOn(); }, 10000);
    return form;
}

} // namespace

// Each wizard action of the main window and the start page's recent sessions open the expected
// first page, or the summary page for a session. An unreadable session file gives one error and
// leaves no wizard open.
TEST_F(TWizardTest, MainWindowOpensTheWizardsOfEveryKindAndTheirSessions)
{
    RunSql(CustomersTable);
    const std::string sessionFile =
        WriteSession("customers.uld", "[Convert]\r\n"
                                      "ConvertType=TableToMongoCollection\r\n"
                                      "SourceType=Table\r\n"
                                      "DestType=MongoCollection\r\n"
                                      "SourceSchema=" +
                                          m_database +
                                          "\r\n"
                                          "SourceTable=customers\r\n"
                                          "Collection=people\r\n");
    const std::unique_ptr<TMainForm> form = loggedOnForm(*m_ui->Context, m_factory, *m_sessions);
    ASSERT_TRUE(form->IsLoggedOn());
    // Looks up an action by object name. All eight listed, session actions included, must be
    // enabled once logged on.
    const auto action = [&form](const char *name) { return form->findChild<QAction *>(name); };
    for (const char *name :
         {"actTableToCollection", "actQueryToCollection", "actTablesToCollections",
          "actTablesToCollection", "actTableToCollectionSession", "actQueryToCollectionSession",
          "actTablesToCollectionsSession", "actTablesToCollectionSession"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;

    {
        TPageCloser closer(*form, "OpenTableDlg");
        // Runs while the first page is shown: the convert page already exists among the wizard's
        // pages, and its View button is enabled.
        closer.OnSeen = [&form] {
            auto *convert = form->findChild<TWizardDlg *>("OutputDlg");
            ASSERT_NE(convert, nullptr);
            EXPECT_TRUE(Child<QPushButton>(convert, "btnView")->isEnabled())
                << "the main window gives the wizards its modal query window";
        };
        // Closer.Seen is checked after trigger returns, by which time the closer has seen the page
        // and closed it.
        action("actTableToCollection")->trigger();
        EXPECT_TRUE(closer.Seen());
    }
    {
        TPageCloser closer(*form, "OpenQueryDlg");
        action("actQueryToCollection")->trigger();
        EXPECT_TRUE(closer.Seen());
    }
    {
        // The file dialog of the session action answers with this session file.
        m_ui->Dialogs.FileAnswer = QString::fromStdString(sessionFile);
        TPageCloser closer(*form, "SimpleSummaryDlg");
        action("actTableToCollectionSession")->trigger();
        EXPECT_TRUE(closer.Seen()) << "a session opens on its summary";
    }
    {
        // The start page's recent sessions.
        TPageCloser closer(*form, "SimpleSummaryDlg");
        // The signal is emitted directly, in place of a click on the start page's recent-session
        // link.
        emit form->SessionFileRequested("TableToMongoCollection",
                                        QString::fromStdString(sessionFile));
        EXPECT_TRUE(closer.Seen());
    }
    EXPECT_TRUE(m_ui->Dialogs.Texts("error").isEmpty())
        << m_ui->Dialogs.Texts("error").join('\n').toStdString();
    // A session file that cannot be read is reported; no wizard is left open.
    m_ui->Dialogs.FileAnswer = QString::fromStdString(WriteSession("broken.uld", "[Convert]\r\n"
                                                                                 "Columns=x\r\n"));
    action("actTableToCollectionSession")->trigger();
    EXPECT_EQ(m_ui->Dialogs.Texts("error").size(), 1);
    // No summary page is left behind once the broken session has been refused.
    EXPECT_EQ(form->findChild<TWizardDlg *>("SimpleSummaryDlg"), nullptr);
    form->close();
}

// The main window's action and the start page's "similar tables" link both open the schema page of
// the set wizards, and a set session opens on its summary with its collection map loaded.
TEST_F(TWizardTest, MainWindowAndStartPageOpenTheSetKinds)
{
    RunSql(CustomersTable);
    // A set session has the .ula extension. CollectionMaps sends the customers table to a
    // collection named people.
    const std::string setSession =
        WriteSession("customers.ula", "[Convert]\r\n"
                                      "ConvertType=TableSetToMongoCollectionSet\r\n"
                                      "SourceSchema=" +
                                          m_database +
                                          "\r\n"
                                          "SelectedItems=customers\r\n"
                                          "CollectionMaps=-1;customers;people\r\n");
    const std::unique_ptr<TMainForm> form = loggedOnForm(*m_ui->Context, m_factory, *m_sessions);
    ASSERT_TRUE(form->IsLoggedOn());
    {
        TPageCloser closer(*form, "SelectSourceDBSchemaDlg");
        form->findChild<QAction *>("actTablesToCollections")->trigger();
        EXPECT_TRUE(closer.Seen());
    }
    {
        TPageCloser closer(*form, "SelectSourceDBSchemaDlg");
        form->ShowStart();
        auto *start = form->findChild<QDialog *>("StartTaskDlg");
        ASSERT_NE(start, nullptr);
        auto *link = Child<QLabel>(start, "lblWizardSimilar");
        ASSERT_TRUE(link->isEnabled());
        // The link's signal is emitted directly, in place of a click on it.
        emit link->linkActivated("#");
        EXPECT_TRUE(closer.Seen()) << "similar tables into one collection";
    }
    {
        m_ui->Dialogs.FileAnswer = QString::fromStdString(setSession);
        TPageCloser closer(*form, "SimpleSummaryDlg");
        closer.OnSeen = [&form] {
            auto *itemMap = form->findChild<TWizardDlg *>("ItemMapDlg");
            ASSERT_NE(itemMap, nullptr);
            // Column 2 of the item map grid holds the target collection that the session's map
            // named.
            EXPECT_EQ(TWizardTest::ColumnTexts(itemMap->findChild<QTableView *>("grdTables"), 2),
                      QStringList{"people"});
        };
        form->findChild<QAction *>("actTablesToCollectionsSession")->trigger();
        EXPECT_TRUE(closer.Seen()) << "a set session opens on its summary";
    }
    EXPECT_TRUE(m_ui->Dialogs.Texts("error").isEmpty())
        << m_ui->Dialogs.Texts("error").join('\n').toStdString();
    form->close();
}

// The summary page's "Create indexes": ticked for a new session, saved with it, and the run
// makes the table's indexes; unticked it is saved so. A query reads no one table: neither the
// tick nor the key, and the page says why.
TEST_F(TWizardTest, CreateIndexesIsSavedWithTheSessionAndTheRunMakesTheIndexes)
{
    RunSql(CustomersTable);
    // A second index on two columns, besides the primary key, for the run to carry over.
    RunSql("create index city_name on customers (city, name);");
    const std::string sessionFile = m_folder + "/indexed.uld";
    {
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
        Click(source, "btnNext");
        Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
        TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
        auto *createIndexes = Child<QCheckBox>(summary, "chkCreateIndexes");
        EXPECT_TRUE(createIndexes->isVisible());
        EXPECT_TRUE(createIndexes->isChecked()) << "new sessions carry the indexes over";
        EXPECT_EQ(createIndexes->accessibleName(), "Create indexes");
        EXPECT_FALSE(Child<QLabel>(summary, "lblNoIndexes")->isVisible());
        Click(summary, "btnNext");
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        TWizardDlg *convert = Page(*wizard, "OutputDlg");
        // The output names each index it creates with its columns.
        EXPECT_TRUE(OutputLines(convert).contains("Index city_name created on city, name"));
        m_sessionDialogs.SaveAs = sessionFile;
        Click(convert, "btnSaveConfig");
        ASSERT_TRUE(FileExists(sessionFile));
        EXPECT_NE(ReadFile(sessionFile).find("CreateIndexes=1"), std::string::npos);
        // The primary key went to "id", not to "_id".
        EXPECT_EQ(Indexes("customers"),
                  (std::map<std::string, std::string>{{"_id_", "_id:1"},
                                                      {"PRIMARY", "unique id:1"},
                                                      {"city_name", "city:1,name:1"}}));

        Click(convert, "btnBack");
        // On the box itself: the control spans the page, its text only part of it.
        QTest::mouseClick(createIndexes, Qt::LeftButton, {},
                          QPoint(4, createIndexes->height() / 2));
        EXPECT_FALSE(createIndexes->isChecked());
        wizard->Controllers().SaveAll();
        wizard->Session().SaveToFile(sessionFile);
        // Unticked, the key is saved as 0, not dropped, unlike Verify.
        EXPECT_NE(ReadFile(sessionFile).find("CreateIndexes=0"), std::string::npos);
    }

    std::unique_ptr<TConvertWizard> query = NewWizard("QueryToMongoCollection");
    query->OpenFirstPage();
    TWizardDlg *source = Page(*query, "OpenQueryDlg");
    QTest::keyClicks(Child<TCodeEditor>(source, "edtSql")->textArea(),
                     "select id, name from customers");
    Click(source, "btnGetFields");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*query, "SetMongoCollectionDlg");
    TypeInto(Child<QComboBox>(target, "cbbDestCollection")->lineEdit(), "named");
    Click(target, "btnNext");
    TWizardDlg *querySummary = Page(*query, "SimpleSummaryDlg");
    // A query's summary page hides the box and shows a notice in its place.
    EXPECT_FALSE(Child<QCheckBox>(querySummary, "chkCreateIndexes")->isVisible());
    // In its place the page says why there are none.
    auto *noIndexes = Child<QLabel>(querySummary, "lblNoIndexes");
    EXPECT_TRUE(noIndexes->isVisible());
    EXPECT_TRUE(noIndexes->text().startsWith("No indexes are created: the rows of a query come "
                                             "from no one table"))
        << noIndexes->text().toStdString();
    EXPECT_EQ(noIndexes->accessibleName(), "Indexes notice");
    query->Controllers().SaveAll();
    const std::string queryFile = m_folder + "/named.ulq";
    query->Session().SaveToFile(queryFile);
    // A query session (.ulq) saves no CreateIndexes key at all.
    EXPECT_EQ(ReadFile(queryFile).find("CreateIndexes"), std::string::npos);
}
