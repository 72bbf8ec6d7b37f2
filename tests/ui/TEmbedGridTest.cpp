// The target page's Embed grid: embeddings built by ticks, a field map of an embedded table
// and a join by hand, run in the wizard, saved, run again from the command line and reopened;
// what arrived read back with pymongo.
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UConvertSessionControllers.h"
#include "UEmbedGridModel.h"
#include "UEmbedJoinDlg.h"
#include "UFieldMapModel.h"
#include "UFieldsMapper.h"
#include "UFileUtils.h"
#include "UItemMapModel.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Order 2 has no customer and no lines; notes join orders by hand (no foreign key).
constexpr const char *OrderTables = R"SQL(
create table customers (id int primary key, name varchar(20), city varchar(20));
create table orders (id int primary key, customer_id int null, placed varchar(10),
                     foreign key (customer_id) references customers (id));
create table order_lines (order_id int not null, line_no int not null, sku varchar(10),
                          qty int, primary key (order_id, line_no),
                          constraint lines_of_order foreign key (order_id) references orders (id));
create table notes (note_id int primary key, order_ref int, body text, key (order_ref));
insert into customers values (10, 'Ada', 'Paris'), (11, 'Bob', null);
insert into orders values (1, 10, 'mon'), (2, null, 'tue'), (3, 11, 'wed');
insert into order_lines values (1, 1, 'A-1', 2), (1, 2, 'B-2', null), (3, 1, 'C-3', 5);
insert into notes values (1, 1, 'first'), (2, 3, 'second');
)SQL";

// Finds the Embed grid by its object name; both the single-table target page and the item map page
// use this name for it.
QTableView *embedGrid(TWizardDlg *page)
{
    return Child<QTableView>(page, "grdEmbed");
}

// Rows are found by the table name they show and not by position, because a join added by hand
// appends a row after the candidates.
int embedRow(QTableView *grid, const QString &table)
{
    return TWizardTest::RowOf(grid, TEmbedGridModel::TableColumn, table);
}

// Types into a cell of the grid through its line editor and commits it with Enter.
void typeCell(QTableView *grid, int row, int column, const QString &text)
{
    // The grid is waited on before and after the edit, so that editing starts on a settled grid
    // and the caller then reads the model after the commit.
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    // The open editor is taken as the viewport's first QLineEdit child, so this helper only fits
    // columns edited through a line editor; the Kind column opens a combo box instead.
    grid->edit(cell);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    TypeInto(editor, text);
    // Enter commits the text to the model, and the wait then checks that the editor has closed
    // within two seconds.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [grid] { return grid->viewport()->findChild<QLineEdit *>() == nullptr; }, 2000));
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(grid));
}

const std::vector<TStoredDocument> &expectedOrders()
{
    static const std::vector<TStoredDocument> documents{
        {{"id", "long:1"},
         {"customer_id", "long:10"},
         {"placed", "string:\"mon\""},
         {"order_lines", "array:[{\"line\": 1, \"sku\": \"A-1\", \"qty\": 2}, "
                         "{\"line\": 2, \"sku\": \"B-2\"}]"},
         {"customer", "object:{\"id\": 10, \"name\": \"Ada\", \"city\": \"Paris\"}"},
         {"notes", "array:[{\"note_id\": 1, \"order_ref\": 1, \"body\": \"first\"}]"}},
        {{"id", "long:2"},
         {"placed", "string:\"tue\""},
         {"order_lines", "array:[]"},
         {"notes", "array:[]"}},
        {{"id", "long:3"},
         {"customer_id", "long:11"},
         {"placed", "string:\"wed\""},
         {"order_lines", "array:[{\"line\": 1, \"sku\": \"C-3\", \"qty\": 5}]"},
         {"customer", "object:{\"id\": 11, \"name\": \"Bob\"}"},
         {"notes", "array:[{\"note_id\": 2, \"order_ref\": 3, \"body\": \"second\"}]"}},
    };
    return documents;
}

// Integers arrive as 32 or 64 bits depending on how the column is read.
std::vector<TStoredDocument> longIntegers(std::vector<TStoredDocument> documents)
{
    // Only top-level values with the "int:" prefix are rewritten, keeping their digits, so
    // "int:10" becomes "long:10". Numbers inside the array and object strings are left as they
    // are.
    for (TStoredDocument &document : documents)
        for (auto &[field, value] : document)
            if (value.rfind("int:", 0) == 0)
                value = "long:" + value.substr(4);
    return documents;
}

} // namespace

TEST_F(TWizardTest, EmbedGridBuildsOrdersWithLinesAndCustomerByTicksAndTheSessionRunsAgain)
{
    // The tables are created and filled before the wizard opens, so that the source page can list
    // them.
    RunSql(OrderTables);
    const std::string sessionFile = m_folder + "/embedded orders.uld";
    {
        // This block destroys the first wizard before the saved session is run from the command
        // line and reopened.
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), "orders");
        Click(source, "btnNext");
        TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
        ASSERT_NE(target, nullptr);
        // Each run is made with the Replace load type, and the later reads expect only the three
        // orders rather than the documents of several runs.
        Choose(Child<QComboBox>(target, "cbbLoadType"), "Replace");

        // The foreign keys both ways, none ticked: the order refers to its customer, the lines
        // refer to the order.
        QTableView *embeds = embedGrid(target);
        ASSERT_TRUE(embeds->isVisible());
        // One row is listed for each foreign key touching orders, in either direction. The order's
        // own key gives a sub-document of the customer. The lines' key to orders gives an array.
        // The Join column reads "orders column = embedded column", and each field starts out named
        // after its table.
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::TableColumn),
                  QStringList({"customers", "order_lines"}));
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::JoinColumn),
                  QStringList({"customer_id = id", "id = order_id"}));
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::KindColumn),
                  QStringList({"sub-document", "array"}));
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::FieldColumn),
                  QStringList({"customers", "order_lines"}));
        EXPECT_FALSE(Checked(embeds, 0));
        EXPECT_FALSE(Checked(embeds, 1));
        // Column 0 holds the tick, and its accessible text reports the tick's state for a screen
        // reader.
        EXPECT_EQ(embeds->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                  "Embed: not ticked");

        // The kind is chosen from a drop-down list of the two.
        const QModelIndex kind =
            embeds->model()->index(embedRow(embeds, "customers"), TEmbedGridModel::KindColumn);
        embeds->setCurrentIndex(kind);
        embeds->edit(kind);
        // Editing the Kind cell opens a combo box that holds both kinds and starts on the row's
        // current kind; Escape closes it without a change.
        auto *kinds = embeds->viewport()->findChild<QComboBox *>();
        ASSERT_NE(kinds, nullptr);
        EXPECT_EQ(kinds->count(), 2);
        EXPECT_EQ(kinds->currentText(), "sub-document");
        QTest::keyClick(kinds, Qt::Key_Escape);

        // The lines are ticked before the customers, yet the field map below lists customer before
        // order_lines, which is the order of the grid's rows.
        ToggleCheck(embeds, embedRow(embeds, "order_lines"));
        ToggleCheck(embeds, embedRow(embeds, "customers"));
        // The new field name "customer" is what names the sub-document both in the field map and
        // in the stored documents.
        typeCell(embeds, embedRow(embeds, "customers"), TEmbedGridModel::FieldColumn, "customer");
        // Each embedded field is a column of the field map after the table's own.
        QTableView *fields = Child<QTableView>(target, "grdFields");
        EXPECT_EQ(ColumnTexts(fields, TFieldMapModel::SourceColumn),
                  QStringList({"id", "customer_id", "placed", "customer", "order_lines"}));
        EXPECT_EQ(ColumnTexts(fields, TFieldMapModel::DestColumn),
                  QStringList({"id", "customer_id", "placed", "customer", "order_lines"}));

        // The lines' own map: the order's id is left out, line_no becomes "line".
        WhenModal<TMapFieldsDlg>([](TMapFieldsDlg *dialog) {
            auto *grid = Child<QTableView>(dialog, "grdFields");
            EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::SourceColumn),
                      QStringList({"order_id", "line_no", "sku", "qty"}));
            // Unticking order_id drops it from each embedded line. Setting the destination cell
            // through the model renames line_no to "line", which matches the expected documents.
            ToggleCheck(grid, RowOf(grid, TFieldMapModel::SourceColumn, "order_id"));
            const QModelIndex cell = grid->model()->index(
                RowOf(grid, TFieldMapModel::SourceColumn, "line_no"), TFieldMapModel::DestColumn);
            grid->model()->setData(cell, "line", Qt::EditRole);
            QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        });
        // The Embed fields button acts on the grid's current row, so the lines' row is made
        // current first; the handler above is already waiting for the modal dialog the click
        // opens.
        embeds->setCurrentIndex(embeds->model()->index(embedRow(embeds, "order_lines"), 1));
        Click(target, "btnEmbedFields");

        // Notes join the orders over columns no foreign key declares.
        WhenModal<TEmbedJoinDlg>([](TEmbedJoinDlg *dialog) {
            // The join is typed in the same "orders column = embedded column" form that the Join
            // column shows: the order's id against the notes' order_ref.
            TypeInto(Child<QLineEdit>(dialog, "edtEmbedTable"), "notes");
            TypeInto(Child<QLineEdit>(dialog, "edtEmbedJoin"), "id = order_ref");
            auto *buttons = Child<QDialogButtonBox>(dialog, "bbxEmbedJoin");
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        Click(target, "btnEmbedJoinByHand");
        // A hand join appends its row after the foreign-key candidates, already ticked, with its
        // field named after the table.
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::FieldColumn),
                  QStringList({"customer", "order_lines", "notes"}));
        EXPECT_TRUE(Checked(embeds, embedRow(embeds, "notes")));
        SaveScreenshot(target, "TableWizard_TargetEmbed");

        // A field named like a column of the table is refused on Next.
        typeCell(embeds, embedRow(embeds, "notes"), TEmbedGridModel::FieldColumn, "placed");
        // The pending messages are read first and thrown away, so that the check after Next sees
        // only the message that Next causes.
        NewMessages();
        Click(target, "btnNext");
        QStringList messages = NewMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("named like a column")) << messages[0].toStdString();
        // A refused Next leaves the wizard on the target page. The field is renamed back to
        // "notes" so that the next Next can go on.
        EXPECT_EQ(wizard->CurrentPage(), target);
        typeCell(embeds, embedRow(embeds, "notes"), TEmbedGridModel::FieldColumn, "notes");

        Click(target, "btnNext");
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        // The stored orders are compared after integers are widened, so a column read as 32 bits
        // still matches.
        EXPECT_EQ(longIntegers(DocumentsWithoutId("orders", "id")), expectedOrders());
        TWizardDlg *convert = Page(*wizard, "OutputDlg");
        // The save path is set before the click, so that saving writes this file.
        m_sessionDialogs.SaveAs = sessionFile;
        Click(convert, "btnSaveConfig");
        ASSERT_TRUE(FileExists(sessionFile));
        Click(convert, "btnClose");
        EXPECT_FALSE(wizard->IsOpen());
    }

    // The notes are emptied before the command-line run, which shows that the saved session reads
    // the tables again: orders 1 and 3 then carry empty notes arrays.
    RunSql("delete from notes");
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    std::vector<TStoredDocument> withoutNotes = expectedOrders();
    // The chained assignment empties the notes of both order 1 and order 3, the two orders that
    // had notes.
    withoutNotes[0]["notes"] = withoutNotes[2]["notes"] = "array:[]";
    EXPECT_EQ(longIntegers(DocumentsWithoutId("orders", "id")), withoutNotes);

    // The reopened session ticks its embeddings, in their order, with their fields.
    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableToMongoCollection");
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    EXPECT_TRUE(NewMessages().isEmpty());
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *target = Page(*reopened, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    QTableView *embeds = embedGrid(target);
    EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::TableColumn),
              QStringList({"customers", "order_lines", "notes"}));
    EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::FieldColumn),
              QStringList({"customer", "order_lines", "notes"}));
    // All three rows, including the hand join, come back ticked.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Checked(embeds, row)) << row;
    EXPECT_EQ(ColumnTexts(Child<QTableView>(target, "grdFields"), TFieldMapModel::SourceColumn),
              QStringList({"id", "customer_id", "placed", "customer", "order_lines", "notes"}));
    // Unticking the notes drops their field from the map and from the documents.
    ToggleCheck(embeds, embedRow(embeds, "notes"));
    EXPECT_EQ(ColumnTexts(Child<QTableView>(target, "grdFields"), TFieldMapModel::SourceColumn),
              QStringList({"id", "customer_id", "placed", "customer", "order_lines"}));
    Click(target, "btnNext");
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*reopened));
    // An unticked embedding leaves no notes field at all, not even an empty array, so the field is
    // erased from each expected document.
    std::vector<TStoredDocument> noNotes = expectedOrders();
    for (TStoredDocument &document : noNotes)
        document.erase("notes");
    EXPECT_EQ(longIntegers(DocumentsWithoutId("orders", "id")), noNotes);
    // YesNoAnswer is set to false before the reopened wizard is closed, so any yes/no question the
    // close raises is answered no.
    m_sessionDialogs.YesNoAnswer = false;
    Click(Page(*reopened, "OutputDlg"), "btnClose");
}

// Tables into collections: the orders embed their lines and customer; the lines are left out
// as a collection of their own, the customers stay one too.
TEST_F(TWizardTest, ItemMapEmbedsIntoTheSelectedTableAndLeavesTheEmbeddedTableOut)
{
    RunSql(OrderTables);
    const std::string sessionFile = m_folder + "/embedded shop.ula";
    // The lines keep all their columns under their own names.
    std::vector<TStoredDocument> expected = expectedOrders();
    // This wizard leaves the customers' field under its table name and has no notes. The expected
    // orders are therefore derived from the first test's by dropping notes and renaming customer.
    // The count check keeps operator[] from adding an empty customers field to order 2, which has
    // no customer.
    for (TStoredDocument &document : expected) {
        document.erase("notes");
        if (document.count("customer"))
            document["customers"] = document["customer"];
        document.erase("customer");
    }
    expected[0]["order_lines"] =
        "array:[{\"order_id\": 1, \"line_no\": 1, \"sku\": \"A-1\", \"qty\": 2}, "
        "{\"order_id\": 1, \"line_no\": 2, \"sku\": \"B-2\"}]";
    expected[2]["order_lines"] =
        "array:[{\"order_id\": 3, \"line_no\": 1, \"sku\": \"C-3\", \"qty\": 5}]";
    {
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
        wizard->OpenFirstPage();
        PassSourceSet(*wizard, {"customers", "order_lines", "orders"});
        Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnNext");
        TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
        ASSERT_NE(itemMap, nullptr);
        auto *tables = Child<QTableView>(itemMap, "grdTables");
        QTableView *embeds = embedGrid(itemMap);
        // The Embed grid follows the selected row of the tables grid, so it is empty before any
        // row is selected.
        EXPECT_EQ(embeds->model()->rowCount(), 0) << "no table is selected yet";
        const int orders = RowOf(tables, TItemMapModel::SourceColumn, "orders");
        ASSERT_GE(orders, 0);
        tables->setCurrentIndex(tables->model()->index(orders, TItemMapModel::SourceColumn));
        ASSERT_TRUE(WaitUntilAnswered(tables));
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::TableColumn),
                  QStringList({"customers", "order_lines"}));
        ToggleCheck(embeds, embedRow(embeds, "customers"));
        ToggleCheck(embeds, embedRow(embeds, "order_lines"));
        // Choosing a row lists its table's candidates first, as a user sees.
        const int lines = RowOf(tables, TItemMapModel::SourceColumn, "order_lines");
        tables->setCurrentIndex(tables->model()->index(lines, TItemMapModel::IncludeColumn));
        ASSERT_TRUE(WaitUntilAnswered(tables));
        // Unticking Include for order_lines keeps the lines from becoming a collection of their
        // own; they then exist only inside the orders, as the count of zero checks.
        ToggleCheck(tables, lines, TItemMapModel::IncludeColumn);
        EXPECT_FALSE(Checked(tables, RowOf(tables, TItemMapModel::SourceColumn, "order_lines"),
                             TItemMapModel::IncludeColumn));
        // Another table shows its own candidates, none ticked; the orders keep theirs.
        tables->setCurrentIndex(tables->model()->index(
            RowOf(tables, TItemMapModel::SourceColumn, "customers"), TItemMapModel::SourceColumn));
        ASSERT_TRUE(WaitUntilAnswered(tables));
        // From customers, only orders refer to them, so that is the single candidate, and it is
        // unticked. Ticks belong to the table they were made for, as going back to orders shows.
        EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::TableColumn), QStringList({"orders"}));
        EXPECT_FALSE(Checked(embeds, 0));
        tables->setCurrentIndex(tables->model()->index(orders, TItemMapModel::SourceColumn));
        ASSERT_TRUE(WaitUntilAnswered(tables));
        EXPECT_TRUE(Checked(embeds, 0));
        EXPECT_TRUE(Checked(embeds, 1));
        SaveScreenshot(itemMap, "ItemMapDlg_Embed");

        Click(itemMap, "btnNext");
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        EXPECT_EQ(longIntegers(DocumentsWithoutId("orders", "id")), expected);
        // The customers are still written as a collection of their own, one document for each of
        // the two rows.
        EXPECT_EQ(Count("customers"), 2);
        EXPECT_EQ(Count("order_lines"), 0) << "the lines live only inside their orders";
        TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
        m_sessionDialogs.SaveAs = sessionFile;
        Click(convert, "btnSaveConfig");
        ASSERT_TRUE(FileExists(sessionFile));
        Click(convert, "btnClose");
    }

    // Order 2 is changed before the saved session runs, which shows the rerun reads the source
    // again and replaces the earlier documents.
    RunSql("update orders set placed = 'sun' where id = 2");
    expected[1]["placed"] = "string:\"sun\"";
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    EXPECT_EQ(longIntegers(DocumentsWithoutId("orders", "id")), expected);
    EXPECT_EQ(Count("order_lines"), 0);

    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableSetToMongoCollectionSet");
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *itemMap = Page(*reopened, "ItemMapDlg");
    ASSERT_NE(itemMap, nullptr);
    auto *tables = Child<QTableView>(itemMap, "grdTables");
    // The reopened session keeps order_lines excluded, and it keeps both of the orders' embeddings
    // ticked.
    EXPECT_FALSE(Checked(tables, RowOf(tables, TItemMapModel::SourceColumn, "order_lines"),
                         TItemMapModel::IncludeColumn));
    tables->setCurrentIndex(tables->model()->index(
        RowOf(tables, TItemMapModel::SourceColumn, "orders"), TItemMapModel::SourceColumn));
    ASSERT_TRUE(WaitUntilAnswered(tables));
    QTableView *embeds = embedGrid(itemMap);
    EXPECT_EQ(ColumnTexts(embeds, TEmbedGridModel::TableColumn),
              QStringList({"customers", "order_lines"}));
    EXPECT_TRUE(Checked(embeds, 0));
    EXPECT_TRUE(Checked(embeds, 1));
    // Cancel leaves the reopened wizard without running it again.
    Click(itemMap, "btnCancel");
}
