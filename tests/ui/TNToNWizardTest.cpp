/*
 * Walks the wizard that loads each chosen table into a collection of its own, through the source
 * set, collection list, item map, summary and output pages, then checks the documents on the
 * server. It covers Replace, Append and Upsert; the item map's per-table results after a run; maps
 * the item map refuses; Stop in the middle of a table; field maps for tables sent to existing
 * collections; and sessions saved from the window, reopened and run from the command line. The
 * session files are written as text with CRLF line ends and keys such as CollectionMaps and
 * FieldsMaps, whose entries are separated by "|".
 */
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UConvertSession.h"
#include "UConvertSessionControllers.h"
#include "UConvertSessionExecuteController.h"
#include "UFileUtils.h"
#include "UItemMapModel.h"
#include "UItemMapOptions.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UTableListModel.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// As the source set page lists them.
const QStringList ShopTables = {"customers", "empty_log", "order lines", "orders", "products"};

// The item map page's grid, with one row per chosen table.
QTableView *itemGrid(TWizardDlg *page)
{
    return Child<QTableView>(page, "grdTables");
}

QString cell(QTableView *grid, int row, int column)
{
    // The cell's display text.
    return grid->model()->index(row, column).data().toString();
}

// A tables-to-collections session of the shop's customers and orders with the item map's keys.
std::string shopSession(const std::string &schema, const std::string &itemMapKeys)
{
    // Chooses customers, orders and products with Replace. itemMapKeys is appended as it is, so it
    // must end with its own "\r\n".
    return "[Convert]\r\n"
           "ConvertType=TableSetToMongoCollectionSet\r\n"
           "SourceType=TableSet\r\n"
           "DestType=MongoCollectionSet\r\n"
           "SourceSchema=" +
           schema +
           "\r\n"
           "SelectedItems=customers,orders,products\r\n"
           "LoadType=Replace\r\n" +
           itemMapKeys;
}

} // namespace

// The shop's tables, each into a collection of its own: an existing one keeps its name and is
// replaced, the others are created after their tables; then once more, appended.
TEST_F(TWizardTest, TablesToCollectionsConvertsASchema)
{
    RunSql(ShopSchema);
    // One existing document makes "orders" an existing collection: the target page lists it, and
    // Replace must ask before removing the document.
    InsertDocument("orders", R"({"old": true})");
    UseRealQueryWindow();
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    TWizardDlg *sourceSet = Page(*wizard, "SelectSourceDBSchemaDlg");
    ASSERT_NE(sourceSet, nullptr);
    EXPECT_EQ(sourceSet->windowTitle(), "Open Source");
    // The first page has no Back button.
    EXPECT_FALSE(Child<QPushButton>(sourceSet, "btnBack")->isVisible());
    QListWidget *steps = Child<QListWidget>(sourceSet, "wimg1");
    ASSERT_EQ(steps->count(), 5);
    EXPECT_EQ(steps->item(2)->text(), "Map\nMap Items");
    auto *tables = Child<QTableView>(sourceSet, "grdTableList");
    EXPECT_EQ(ColumnTexts(tables, TTableListModel::NameColumn),
              QStringList({"customers", "empty_log", "order lines", "orders", "products",
                           "sales_2023", "sales_2024"}));
    // Every table in the schema, the sales tables included, starts ticked. PassSourceSet leaves
    // only ShopTables ticked.
    for (int row = 0; row < tables->model()->rowCount(); ++row)
        EXPECT_TRUE(Checked(tables, row)) << "every table starts ticked";
    PassSourceSet(*wizard, ShopTables);

    TWizardDlg *target = Page(*wizard, "DestMongoCollectionListDlg");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->windowTitle(), "Target");
    // Only collections that already exist are listed. Here that is "orders".
    EXPECT_EQ(ColumnTexts(Child<QTableView>(target, "grdCollectionList"), 0),
              QStringList{"orders"});
    EXPECT_TRUE(Child<QRadioButton>(target, "rbReplace")->isChecked());
    SaveScreenshot(target, "DestMongoCollectionListDlg");
    Click(target, "btnNext");

    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    ASSERT_NE(itemMap, nullptr);
    EXPECT_EQ(itemMap->windowTitle(), "Map");
    QTableView *grid = itemGrid(itemMap);
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::SourceColumn), ShopTables);
    // A table whose name matches an existing collection goes to it. Every other table gets "To Be
    // Created".
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::DestColumn),
              QStringList(
                  {"To Be Created", "To Be Created", "To Be Created", "orders", "To Be Created"}));
    EXPECT_TRUE(grid->isColumnHidden(TItemMapModel::ResultColumn)) << "no run yet";
    // Discards earlier messages, so the check below sees only the message caused by pressing
    // Space.
    NewMessages();
    grid->setFocus();
    // Space on the Fields cell of a "To Be Created" row opens no field map. It only shows a
    // message.
    grid->setCurrentIndex(grid->model()->index(0, TItemMapModel::FieldsColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(NewMessages(),
              QStringList{"You need choice a destination item before config fields."});
    SaveScreenshot(itemMap, "ItemMapDlg_BeforeRun");
    Click(itemMap, "btnNext");

    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Child<QPlainTextEdit>(summary, "memSummary")->toPlainText(),
              QString::fromStdString("From : " + m_database + "\nTo : " + m_database));
    EXPECT_TRUE(Child<QLabel>(summary, "lblLoadType")->text().startsWith("Load Type: Replace"));
    Click(summary, "btnNext");
    // The existing collection's document is the user's to give up.
    EXPECT_EQ(m_ui->Dialogs.Texts("confirm"),
              QStringList{"The collection \"orders\" holds 1 document. Replace removes it "
                          "and loads the rows of this run in its place. Run it?"});
    TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const QStringList lines = OutputLines(convert);
    // 14 = 3 customers + 0 in empty_log + 5 order lines + 4 orders + 2 products.
    EXPECT_TRUE(lines.contains("Total Convert Records: 14")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Succeeded 5 tables"));
    // The batch bar counts tables, so all five means 5.
    EXPECT_EQ(Child<QProgressBar>(convert, "pbBatch")->value(), 5);
    EXPECT_TRUE(Child<QLabel>(convert, "lblBatchMessage")->text().endsWith("Total Records: 14"))
        << Child<QLabel>(convert, "lblBatchMessage")->text().toStdString();
    EXPECT_EQ(Child<QLabel>(convert, "lblBatchPercent")->text(), "100 %");
    // With several tables, the View button shows the table converted last.
    EXPECT_EQ(Child<QPushButton>(convert, "btnView")->text(), "View &Last");
    SaveScreenshot(convert, "OutputAllDlg_Finished");

    EXPECT_EQ(Count("customers"), 3);
    EXPECT_EQ(Count("orders"), 4) << "Replace empties the existing collection";
    EXPECT_EQ(Count("products"), 2);
    EXPECT_EQ(Count("order lines"), 5);
    // MongoDB makes a collection with its first document: the empty table leaves none.
    EXPECT_EQ(CollectionNames(),
              (std::vector<std::string>{"customers", "order lines", "orders", "products"}));
    // Ordered by the table's id, so the first document is order 10. Values are compared with their
    // BSON types, which is why the ids are long and the total is double.
    const std::vector<TStoredDocument> orders = DocumentsWithoutId("orders", "id");
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(
        orders[0],
        (TStoredDocument{{"id", "long:10"}, {"customer_id", "long:1"}, {"total", "double:12.5"}}));

    // View Last: the collection of the table converted last, in the modal query window.
    Click(convert, "btnView");
    // products is the last of the five tables, so its collection is what View shows.
    EXPECT_EQ(m_viewedQueries, std::vector<QString>{"db.products.find()"});
    ASSERT_EQ(m_viewedMemos.size(), 1u);
    EXPECT_EQ(m_viewedMemos[0].count("\"_id\""), 2);
    EXPECT_TRUE(m_viewedMemos[0].contains("\"title\": \"ink\"")) << m_viewedMemos[0].toStdString();
}

// After a run the item map names the collections the run created and what each table came to;
// Append then adds every table's rows once more.
TEST_F(TWizardTest, ItemMapShowsTheRunAndAppendAddsAgain)
{
    RunSql(ShopSchema);
    // This run uses the default Replace without any existing collection, so no confirmation is
    // needed.
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, ShopTables);
    TWizardDlg *target = Page(*wizard, "DestMongoCollectionListDlg");
    Click(target, "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    Click(itemMap, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    // Without the tables' unique keys as indexes, so that Append adds the same rows again.
    Child<QCheckBox>(summary, "chkCreateIndexes")->setChecked(false);
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // Back twice brings the wizard to the item map page, which must now show the run's results.
    Click(Page(*wizard, "OutputAllDlg"), "btnBack");
    Click(summary, "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), itemMap);
    QTableView *grid = itemGrid(itemMap);
    // After the run every row names its table's collection, including empty_log, which made no
    // collection.
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::DestColumn),
              QStringList({"customers", "empty_log", "order lines", "orders", "products"}));
    // The result column is shown only once a run has taken place.
    EXPECT_FALSE(grid->isColumnHidden(TItemMapModel::ResultColumn));
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::ResultColumn),
              QStringList({"Success", "Success", "Success", "Success", "Success"}));
    // Row 2 is "order lines": its 5 rows, no failures, and a time starting with "00:00:".
    EXPECT_TRUE(cell(grid, 2, TItemMapModel::RowsColumn).startsWith("5 rows, 0 failed, 00:00:"))
        << cell(grid, 2, TItemMapModel::RowsColumn).toStdString();
    SaveScreenshot(itemMap, "ItemMapDlg_AfterRun");

    Click(itemMap, "btnBack");
    // Append is chosen on the target page. The item map keeps the collections the first run
    // created.
    Child<QRadioButton>(target, "rbAppend")->click();
    Click(target, "btnNext");
    Click(itemMap, "btnNext");
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_EQ(Count("customers"), 6);
    EXPECT_EQ(Count("orders"), 8);
    EXPECT_EQ(Count("order lines"), 10);
}

// What each table's check came to is part of its result: a table whose collection the check
// found differing is no "Success" on the item map. The orders' field map sends customer_id,
// which is no key, to _id: two orders of one customer become one document.
TEST_F(TWizardTest, ItemMapShowsWhatEachTablesCheckCameTo)
{
    RunSql(ShopSchema);
    // Makes "buyers" an existing collection, so orders can be mapped to it.
    InsertDocument("buyers", R"({"_id": 0, "name": "from before"})");
    // Verify=1 turns on the check after the load. customers goes to a collection to be created and
    // orders goes to buyers with Upsert. Upsert matches on _id, so orders with the same
    // customer_id replace one another, and the check finds that buyers differs from the table.
    const std::string file = WriteSession(
        "checked.ula",
        "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\nSourceType=TableSet\r\n"
        "DestType=MongoCollectionSet\r\nSourceSchema=" +
            m_database +
            "\r\nSelectedItems=customers,orders\r\nLoadType=Upsert\r\nVerify=1\r\n"
            "CollectionMaps=-1;customers;To Be Created|-1;orders;buyers\r\n"
            "FieldsMaps=orders=-1;id;id;;0|-1;customer_id;_id;;0|-1;total;total;;0\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenSessionFile(file);
    ASSERT_TRUE(WaitForWizard(*wizard));
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
    const QStringList lines = OutputLines(convert);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        // The check's output line for the orders table ends this way.
        return line.endsWith(".orders: differences found");
    })) << lines.join('\n').toStdString();
    Click(convert, "btnBack");
    Click(summary, "btnBack");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    QTableView *grid = itemGrid(itemMap);
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::DestColumn), QStringList({"customers", "buyers"}));
    // A table whose check found differences reads "Differs" rather than "Success".
    EXPECT_EQ(ColumnTexts(grid, TItemMapModel::ResultColumn), QStringList({"Success", "Differs"}));
    const QModelIndex differs = grid->model()->index(1, TItemMapModel::ResultColumn);
    EXPECT_TRUE(differs.data(Qt::ToolTipRole).toString().contains("the check found"))
        << differs.data(Qt::ToolTipRole).toString().toStdString();
    // The "Differs" cell has a tooltip explaining it and is drawn in dark red.
    EXPECT_EQ(differs.data(Qt::ForegroundRole).value<QColor>(), QColor(190, 0, 0));
}

TEST_F(TWizardTest, TablesToCollectionsSessionRunsFromTheCommandLine)
{
    RunSql(ShopSchema);
    const std::string sessionFile = m_folder + "/whole shop.ula";
    // The documents the window's run made, per collection. The command line's run must give the
    // same ones.
    std::map<std::string, std::vector<TStoredDocument>> fromWindow;
    {
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
        wizard->OpenFirstPage();
        PassSourceSet(*wizard, ShopTables);
        Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnNext");
        Click(Page(*wizard, "ItemMapDlg"), "btnNext");
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
        m_sessionDialogs.SaveAs = sessionFile;
        Click(convert, "btnSaveConfig");
        ASSERT_TRUE(FileExists(sessionFile));
        // A session of this wizard defaults to the extension "ula".
        EXPECT_EQ(m_sessionDialogs.SaveRequests.at(0).DefaultExt, "ula");
        Click(convert, "btnClose");
        // Closing the output page ends the wizard.
        EXPECT_FALSE(wizard->IsOpen());
        for (const char *table : {"customers", "order lines", "orders", "products"})
            fromWindow[table] = DocumentsWithoutId(table, "id");
    }

    // The reopened session restores the item map and the ticks on the source set page: the tables
    // not chosen stay unticked.
    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableSetToMongoCollectionSet");
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    EXPECT_TRUE(NewMessages().isEmpty());
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *itemMap = Page(*reopened, "ItemMapDlg");
    ASSERT_NE(itemMap, nullptr);
    EXPECT_EQ(ColumnTexts(itemGrid(itemMap), TItemMapModel::DestColumn),
              QStringList({"customers", "empty_log", "order lines", "orders", "products"}));
    Click(itemMap, "btnBack");
    Click(Page(*reopened, "DestMongoCollectionListDlg"), "btnBack");
    TWizardDlg *sourceSet = Page(*reopened, "SelectSourceDBSchemaDlg");
    auto *tables = Child<QTableView>(sourceSet, "grdTableList");
    for (const QString &table : {QString("sales_2023"), QString("sales_2024")})
        EXPECT_FALSE(Checked(tables, RowOf(tables, TTableListModel::NameColumn, table)));
    EXPECT_TRUE(Checked(tables, RowOf(tables, TTableListModel::NameColumn, "order lines")));
    Click(sourceSet, "btnCancel");

    // One extra document in each collection. The session's Replace must remove it, so the later
    // comparison only holds if the load replaced the contents.
    for (const char *collection : {"customers", "order lines", "orders", "products"})
        InsertDocument(collection, R"({"stale": true})");
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    for (const auto &[collection, documents] : fromWindow)
        EXPECT_EQ(DocumentsWithoutId(collection, "id"), documents) << collection;
}

TEST_F(TWizardTest, ItemMapRefusesWhatCannotRun)
{
    RunSql(ShopSchema);
    // Makes "orders" an existing collection, which the cases map orders to.
    InsertDocument("orders", R"({"id": 1})");
    struct TCase
    {
        const char *Name;
        const char *Keys;
        // Clicked on the item map page before Next; none when empty.
        const char *Button;
        const char *Message;
    };
    // Each case is a session that opens and then, on Next from the item map, is refused with the
    // given message. Rows and fields are counted from 1, so orders is collection #2 and
    // customer_id is field #2. "btnSelectNone" unticks every row. An empty Button string means no
    // click is made.
    const TCase cases[] = {
        {"a table without collection", "CollectionMaps=-1;customers;customers|-1;orders;\r\n", "",
         "please config dest collection #2"},
        {"no table at all", "CollectionMaps=-1;customers;To Be Created|-1;orders;orders\r\n",
         "btnSelectNone", "please select collections"},
        {"a field map that cannot be read",
         "CollectionMaps=-1;customers;To Be Created|-1;orders;orders\r\n"
         "FieldsMaps=orders=maybe;id;id;;0\r\n",
         "", "please config collection #2 orders fields"},
        {"a field without name",
         "CollectionMaps=-1;customers;To Be Created|-1;orders;orders\r\n"
         "FieldsMaps=orders=-1;id;id;;0|-1;customer_id;;;0|-1;total;total;;0\r\n",
         "", "please config collection #2 orders field #2 customer_id"},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Name);
        const std::string file = WriteSession("refused.ula", shopSession(m_database, entry.Keys));
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
        wizard->OpenSessionFile(file);
        ASSERT_TRUE(WaitForWizard(*wizard));
        EXPECT_TRUE(NewMessages().isEmpty());
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnBack");
        TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
        ASSERT_NE(itemMap, nullptr);
        QTableView *grid = itemGrid(itemMap);
        // The third chosen table is no item of the session: listed, but not converted.
        ASSERT_EQ(ColumnTexts(grid, TItemMapModel::SourceColumn),
                  QStringList({"customers", "orders", "products"}));
        // products is chosen but not in CollectionMaps, so its row stays unticked.
        EXPECT_FALSE(Checked(grid, 2));
        if (*entry.Button)
            Click(itemMap, entry.Button);
        Click(itemMap, "btnNext");
        EXPECT_EQ(NewMessages(), QStringList{entry.Message});
        // A refused Next leaves the wizard on the item map.
        EXPECT_EQ(wizard->CurrentPage(), itemMap) << "the page stays";
        Click(itemMap, "btnCancel");
    }

    // The source set page wants a table.
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    TWizardDlg *sourceSet = Page(*wizard, "SelectSourceDBSchemaDlg");
    Click(sourceSet, "btnSelectNone");
    Click(sourceSet, "btnNext");
    EXPECT_EQ(NewMessages(), QStringList{"Please select items."});
    EXPECT_EQ(wizard->CurrentPage(), sourceSet);
}

TEST_F(TWizardTest, StopEndsTheBatchWithinASecond)
{
    // Three tables of 20000, 200000 and 1000 rows, loaded in that order. Stop is clicked while the
    // second one is loading.
    RunSql(R"SQL(
create table big_a (id int primary key, name varchar(40));
insert into big_a select seq, concat('row ', seq) from seq_1_to_20000;
create table big_b (id int primary key, name varchar(40));
insert into big_b select seq, concat('row ', seq) from seq_1_to_200000;
create table big_c (id int primary key, name varchar(40));
insert into big_c select seq, concat('row ', seq) from seq_1_to_1000;
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, {"big_a", "big_b", "big_c"});
    Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    Click(itemMap, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
    auto *bar = Child<QProgressBar>(convert, "pbConvert");
    auto *message = Child<QLabel>(convert, "lblMessage");
    // The tables are large: their totals are the server's estimates, the second's near its
    // 200,000 rows, the first's near 20,000.
    const QRegularExpression estimate(" / about (\\d+) records");
    // Only big_b's estimate is above 100000. The bar value of at least 2000 means its load has
    // really started.
    const auto secondTableRuns = [&] {
        const QRegularExpressionMatch total = estimate.match(message->text());
        return total.hasMatch() && total.captured(1).toInt() > 100000 && bar->value() >= 2000;
    };
    ASSERT_TRUE(QTest::qWaitFor(secondTableRuns, 60000)) << "the second table is on its way";
    // One table, big_a, is done when Stop is clicked.
    EXPECT_EQ(Child<QProgressBar>(convert, "pbBatch")->value(), 1);
    EXPECT_TRUE(Child<QLabel>(convert, "lblBatchMessage")->text().startsWith("1 table / 3 tables"))
        << Child<QLabel>(convert, "lblBatchMessage")->text().toStdString();
    SaveScreenshot(convert, "OutputAllDlg_Running");
    // Measured from the click until the wizard reports the end of the run. WaitForRunEnd gives up
    // after 5000 ms.
    QElapsedTimer stopping;
    stopping.start();
    Click(convert, "btnStop");
    ASSERT_TRUE(WaitForRunEnd(*wizard, 5000));
    const qint64 stopMilliseconds = stopping.elapsed();
    // Puts the measured time into the test report.
    RecordProperty("StopMilliseconds", int(stopMilliseconds));
    EXPECT_LT(stopMilliseconds, 1000) << "Stop ends the run within a second";
    const QStringList lines = OutputLines(convert);
    EXPECT_EQ(lines.count("Stopped"), 1);
    EXPECT_TRUE(lines.contains(
        "The run was stopped: the load was discarded; the target big_b is unchanged."))
        << lines.join('\n').toStdString();
    // big_a finished. big_b stopped partway and is counted as failed. big_c never started.
    EXPECT_TRUE(lines.contains("Converted 2 tables")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Failed (partly) 1 table"));
    EXPECT_EQ(Count("big_a"), 20000);
    // Replace loads aside: the stopped table's collection keeps what it had, nothing.
    EXPECT_EQ(CollectionNames(), std::vector<std::string>{"big_a"});

    Click(convert, "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), itemMap);
    // The item map shows what each table came to: big_c's result is empty and its collection is
    // still "To Be Created".
    EXPECT_EQ(ColumnTexts(itemGrid(itemMap), TItemMapModel::ResultColumn),
              QStringList({"Success", "Partly", ""}));
    EXPECT_EQ(ColumnTexts(itemGrid(itemMap), TItemMapModel::DestColumn),
              QStringList({"big_a", "big_b", "To Be Created"}));
}

// A table sent into an existing collection gets a field map of its own at once; sent back to
// "To Be Created", it has no fields to map.
TEST_F(TWizardTest, ChosenCollectionGetsAFieldMap)
{
    RunSql(ShopSchema);
    InsertDocument("clients", R"({"id": 0, "name": "old"})");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, {"customers"});
    TWizardDlg *target = Page(*wizard, "DestMongoCollectionListDlg");
    Child<QRadioButton>(target, "rbAppend")->click();
    Click(target, "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    QTableView *grid = itemGrid(itemMap);
    ASSERT_EQ(cell(grid, 0, TItemMapModel::DestColumn), "To Be Created");
    // Opens the destination editor with F2. The list holds "clients" and "To Be Created". The code
    // first selects the neighbouring entry, then moves onto the wanted one with an arrow key, as a
    // user would: for index 0 it sets 1 and presses Up, otherwise it sets index - 1 and presses
    // Down.
    const auto choose = [grid](const QString &collection) {
        const QModelIndex dest = grid->model()->index(0, TItemMapModel::DestColumn);
        grid->setFocus();
        grid->setCurrentIndex(dest);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *list = grid->viewport()->findChild<QComboBox *>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2) << "the collections and \"To Be Created\"";
        const int index = list->findText(collection);
        list->setCurrentIndex(index == 0 ? 1 : index - 1);
        QTest::keyClick(list, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        // The field map of a chosen collection is asked of the servers.
        EXPECT_TRUE(WaitUntilAnswered(grid));
    };
    choose("clients");
    EXPECT_EQ(cell(grid, 0, TItemMapModel::DestColumn), "clients");
    const auto &itemMapOptions =
        dynamic_cast<const TNToNItemMapOptions &>(wizard->Session().ItemMapOptions());
    // The field map is filled in as soon as the collection is chosen: each of the table's three
    // columns goes to a field of the same name.
    EXPECT_EQ(dynamic_cast<const TMongoCollectionItemMapDestColumnOptions &>(
                  itemMapOptions.DestColumns())
                  .FieldsMaps.Values("customers"),
              "-1;id;id;;0|-1;name;name;;0|-1;city;city;;0");
    Click(itemMap, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // 1 existing document + 3 appended customers = 4. No collection named after the table is made.
    EXPECT_EQ(Count("clients"), 4);
    EXPECT_EQ(CollectionNames(), std::vector<std::string>{"clients"});

    Click(Page(*wizard, "OutputAllDlg"), "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnBack");
    // Back on the item map, the row is set to "To Be Created" again. Its Fields cell is then
    // refused as before.
    choose("To Be Created");
    NewMessages();
    grid->setCurrentIndex(grid->model()->index(0, TItemMapModel::FieldsColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(NewMessages(),
              QStringList{"You need choice a destination item before config fields."});
}

// Upsert keeps every table's collection in step with it: a collection to be created gets the
// table's primary key as _id, and a second run replaces the changed rows and adds the new ones.
TEST_F(TWizardTest, UpsertKeepsEveryCollectionInStepWithItsTable)
{
    RunSql(ShopSchema);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, {"customers", "orders"});
    TWizardDlg *target = Page(*wizard, "DestMongoCollectionListDlg");
    auto *upsert = Child<QRadioButton>(target, "rbUpsert");
    EXPECT_EQ(upsert->text(), "&Upsert");
    // The radio button's accessible name leaves out the '&' of the shortcut.
    EXPECT_EQ(upsert->accessibleName(), "Upsert");
    upsert->click();
    Click(target, "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    Click(itemMap, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(Child<QLabel>(summary, "lblLoadType")->text().startsWith("Load Type: Upsert"));
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
    EXPECT_TRUE(OutputLines(convert).contains("Succeeded 2 tables"))
        << OutputLines(convert).join('\n').toStdString();

    // Between the runs one customer's city changes, a customer is added and one order's total
    // changes.
    RunSql("update customers set city = 'Paris' where id = 1;"
           "insert into customers values (4, 'Mary', 'Bath');"
           "update orders set total = 1.00 where id = 13;");
    Click(convert, "btnBack");
    Click(summary, "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), itemMap);
    EXPECT_EQ(ColumnTexts(itemGrid(itemMap), TItemMapModel::DestColumn),
              QStringList({"customers", "orders"}));
    Click(itemMap, "btnNext");
    EXPECT_TRUE(NewMessages().isEmpty());
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));

    // A NULL leaves its field out.
    EXPECT_EQ(
        Documents("customers"),
        (std::vector<TStoredDocument>{
            {{"_id", "long:1"}, {"name", "string:\"Ada\""}, {"city", "string:\"Paris\""}},
            {{"_id", "long:2"}, {"name", "string:\"Grace\""}, {"city", "string:\"New York\""}},
            {{"_id", "long:3"}, {"name", "string:\"Edith\""}},
            {{"_id", "long:4"}, {"name", "string:\"Mary\""}, {"city", "string:\"Bath\""}}}));
    const std::vector<TStoredDocument> orders = Documents("orders");
    // Order 13 was replaced rather than added, so there are still 4 orders, the last with total
    // 1.0.
    ASSERT_EQ(orders.size(), 4u) << "no row twice";
    EXPECT_EQ(
        orders[3],
        (TStoredDocument{{"_id", "long:13"}, {"customer_id", "long:3"}, {"total", "double:1.0"}}));
}

// Upsert into an existing collection needs the table's map to send a column to _id: the item
// map page names the tables whose map does not, and so does the command line's session check.
TEST_F(TWizardTest, UpsertIsRefusedForATableWhoseMapSendsNothingToId)
{
    RunSql(ShopSchema);
    // Makes "orders" an existing collection. Its default map sends id to id, so nothing goes to
    // _id.
    InsertDocument("orders", R"({"_id": 10, "customer_id": 1})");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, {"customers", "orders"});
    TWizardDlg *target = Page(*wizard, "DestMongoCollectionListDlg");
    Child<QRadioButton>(target, "rbUpsert")->click();
    Click(target, "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    // customers goes to a new collection, which gets the primary key as _id, so only orders is
    // named in the refusal.
    EXPECT_EQ(ColumnTexts(itemGrid(itemMap), TItemMapModel::DestColumn),
              QStringList({"To Be Created", "orders"}));
    NewMessages();
    Click(itemMap, "btnNext");
    EXPECT_EQ(NewMessages(),
              QStringList{"Load Type Upsert replaces each document by its _id, but no column of "
                          "these tables goes to the field _id: orders. Map a column to _id with "
                          "Fields..., or choose another Load Type."});
    EXPECT_EQ(wizard->CurrentPage(), itemMap) << "the page stays";
    Click(itemMap, "btnCancel");

    // The same setup as a session: the field map for orders sends no column to _id.
    const std::string file = WriteSession(
        "upsert.ula",
        "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\nSourceType=TableSet\r\n"
        "DestType=MongoCollectionSet\r\nSourceSchema=" +
            m_database +
            "\r\nSelectedItems=customers,orders\r\nLoadType=Upsert\r\n"
            "CollectionMaps=-1;customers;To Be Created|-1;orders;orders\r\n"
            "FieldsMaps=orders=-1;id;id;;0|-1;customer_id;customer_id;;0|-1;total;total;;0\r\n");
    // The command line refuses the session with a nonzero result and logs why.
    EXPECT_NE(RunSession(file, PrefixedLogonParameters()), 0);
    EXPECT_NE(LogText().find("invalid session file: " + file +
                             ": the key LoadType has the value \"Upsert\", but the field map "
                             "(FieldsMaps) of the table(s) orders sends no column to the field "
                             "_id"),
              std::string::npos)
        << LogText();
    // The existing document is the only one, so no load took place.
    EXPECT_EQ(Count("orders"), 1) << "nothing ran";
}
