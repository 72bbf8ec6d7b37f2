// The wizard's side of a session as a sync job: Load Type Upsert, which needs a column going
// to _id, the rows page's word on a table whose rows have no key to be ordered by, and its
// choice of an incremental column.
#include "TestSupport.h"
#include "UConvertSession.h"
#include "UConvertSessionControllers.h"
#include "UFieldMapController.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Two tables that differ in their keys. customers has a primary key on id and visits has no key at
// all, and the row-order test depends on that difference. customers has three rows for the upsert
// to write.
constexpr const char *Tables = R"SQL(
create table customers (id int primary key, name varchar(60));
insert into customers values (1, 'Ada Lovelace'), (2, 'Grace Hopper'), (3, 'Édith Piaf');
create table visits (name varchar(60), seen date);
insert into visits values ('Ada', '2024-01-01'), ('Grace', '2024-01-02');
)SQL";

} // namespace

TEST_F(TWizardTest, UpsertIsChosenOnTheTargetPageAndNeedsAColumnGoingToId)
{
    RunSql(Tables);
    // A document with _id 2 is already in the collection, and it has a field "gone" that no source
    // row has. This lets the test tell a full replacement from a merge.
    InsertDocument("customers", R"({"_id": 2, "name": "old name", "gone": true})");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "customers");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    auto *loadType = Child<QComboBox>(target, "cbbLoadType");
    // findText returns -1 when the item is missing, so this checks that Upsert is offered once a
    // table is the source.
    ASSERT_NE(loadType->findText("Upsert"), -1);
    Choose(loadType, "Upsert");

    // The columns keep their names: none goes to _id, so the page stays.
    NewMessages();
    // The NewMessages call before this click throws away earlier messages, so refusal holds only
    // what this click produced.
    Click(target, "btnNext");
    const QStringList refusal = NewMessages();
    ASSERT_EQ(refusal.size(), 1);
    EXPECT_EQ(refusal[0], "Load Type Upsert replaces each document by its _id, but no column of "
                          "the collection customers goes to the field _id. Map a column to "
                          "_id, or choose another Load Type.");
    // After the refusal the wizard stays on the target page and does not move on.
    EXPECT_EQ(wizard->CurrentPage(), target);

    // Each entry is separated by | and its parts by ;. The third part names the target field, so
    // id goes to _id and name stays name.
    wizard->Controllers().FieldMap().MapFromText("-1;id;_id;;0|-1;name;name;;0");
    Click(target, "btnNext");
    EXPECT_TRUE(NewMessages().isEmpty());
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(Child<QLabel>(summary, "lblLoadType")->text().startsWith("Load Type: Upsert"))
        << Child<QLabel>(summary, "lblLoadType")->text().toStdString();
    // customers has a primary key, so the row-order notice stays hidden.
    EXPECT_FALSE(Child<QLabel>(summary, "lblRowOrder")->isVisible());

    Click(summary, "btnNext");
    // The run must finish before the collection is read back.
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const std::vector<TStoredDocument> documents = Documents("customers");
    // Three source rows give three documents. The existing _id 2 document was replaced in place
    // and did not become a fourth.
    ASSERT_EQ(documents.size(), 3u);
    // The _id is copied from the stored document, so only the other fields are compared. The
    // missing "gone" field shows that the whole document was replaced.
    EXPECT_EQ(documents[1], (TStoredDocument{{"_id", documents[1].at("_id")},
                                             {"name", "string:\"Grace Hopper\""}}))
        << "the document of _id 2 was replaced";
}

TEST_F(TWizardTest, ARowWindowOverATableWithoutKeySaysItsOrderIsTheServers)
{
    RunSql(Tables);
    // Each case pairs a table with whether a partial row window should show the notice: visits has
    // no key and customers has a primary key.
    struct TCase
    {
        const char *Table;
        bool Notice;
    };
    for (const TCase &tableCase : {TCase{"visits", true}, TCase{"customers", false}}) {
        SCOPED_TRACE(tableCase.Table);
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
        wizard->OpenFirstPage();
        TWizardDlg *source = Page(*wizard, "OpenTableDlg");
        Choose(Child<QComboBox>(source, "cbbSourceTable"), tableCase.Table);
        Click(source, "btnNext");
        // The target page is passed with its default settings.
        Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
        TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
        ASSERT_NE(summary, nullptr);
        auto *notice = Child<QLabel>(summary, "lblRowOrder");
        EXPECT_EQ(notice->accessibleName(), "Row order notice");
        EXPECT_FALSE(notice->isVisible()) << "all rows: no window to speak of";

        // Choosing Part opens a row window, and the notice appears only for a table with no
        // primary or unique key.
        Choose(Child<QComboBox>(summary, "cbbConvertRows"), "Part");
        EXPECT_EQ(notice->isVisible(), tableCase.Notice);
        if (tableCase.Notice) {
            EXPECT_TRUE(notice->text().startsWith("This table has no primary key or unique key"))
                << notice->text().toStdString();
        }
        // Going back to All hides the notice again, so it follows the combo box both ways.
        Choose(Child<QComboBox>(summary, "cbbConvertRows"), "All");
        EXPECT_FALSE(notice->isVisible());
    }
}

TEST_F(TWizardTest, TheRowsPageOffersDateTimeAndIntegerKeyColumnsAsTheIncrementalColumn)
{
    // One table holds one column of each kind to test: a primary-key int, a plain int, a varchar,
    // a datetime and a date.
    RunSql("create table changes (id int primary key, code int, label varchar(20),"
           " changed datetime, day date);"
           "insert into changes values (1, 7, 'one', '2024-01-01 10:00:00', '2024-01-01');");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "changes");
    Click(source, "btnNext");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    auto *column = Child<QComboBox>(summary, "cbbIncrementalColumn");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->accessibleName(), "Incremental column");
    // The offered items are read only after WaitForWizard succeeds, so items added while the
    // wizard settles are counted.
    ASSERT_TRUE(WaitForWizard(*wizard));
    QStringList offered;
    for (int index = 0; index < column->count(); ++index)
        offered << column->itemText(index);
    // code is an integer of no key, label no date-time.
    EXPECT_EQ(offered, (QStringList{"(none)", "id", "changed", "day"}));
    // (none) is selected by default, so no incremental column is used unless one is chosen.
    EXPECT_EQ(column->currentIndex(), 0);

    Choose(column, "changed");
    // SaveAll runs before SaveAs so that the column chosen in the combo box is part of what gets
    // written.
    wizard->Controllers().SaveAll();
    const std::string file = m_folder + "/changes.uld";
    wizard->Session().SaveAs(file);
    // The session file uses CRLF line ends, and the key is searched for together with them.
    EXPECT_NE(ReadFile(file).find("IncrementalColumn=changed\r\n"), std::string::npos)
        << ReadFile(file);
}
