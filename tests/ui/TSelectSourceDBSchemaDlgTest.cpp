#include "ScreenshotSupport.h"
#include "UConvertSession.h"
#include "USourceSetOptions.h"
#include "UTableListModel.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList ticked(QTableView *grid)
{
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (TWizardTest::Checked(grid, row))
            names.append(grid->model()->index(row, TTableListModel::NameColumn).data().toString());
    return names;
}

// A click on the row's tick, with the keys held.
void clickTick(QTableView *grid, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, TTableListModel::IncludeColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys,
                      QPoint(cell.left() + 11, cell.center().y()));
}

void clickName(QTableView *grid, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, TTableListModel::NameColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cell.center());
}

} // namespace

// The tables of the schema, found by a filter and ticked one by one, in ranges or all at once;
// the session hears of the ticks when the page is left.
TEST_F(TWizardTest, SourceSetPageTicksTablesAsAUserExpects)
{
    RunSql(ShopSchema);
    RunSql(R"SQL(
create table audit (id int) engine=MyISAM;
insert into audit select seq from seq_1_to_7;
create view big_orders as select * from orders where total > 10;
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    TWizardDlg *page = Page(*wizard, "SelectSourceDBSchemaDlg");
    ASSERT_NE(page, nullptr);
    auto *grid = Child<QTableView>(page, "grdTableList");
    auto *count = Child<QLabel>(page, "lblTicked");
    const QStringList all = {"audit",  "customers", "empty_log",  "order lines",
                             "orders", "products",  "sales_2023", "sales_2024"};
    EXPECT_EQ(ColumnTexts(grid, TTableListModel::NameColumn), all);
    EXPECT_EQ(ticked(grid), all);
    EXPECT_EQ(count->text(), "8 of 8 ticked");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Rows (approx.)");
    EXPECT_EQ(grid->model()->index(0, TTableListModel::RowsColumn).data().toString(), "7")
        << "the server's count of a MyISAM table";
    SaveScreenshot(page, "SelectSourceDBSchemaDlg");

    // The filter finds tables by part of their name; Select None acts on those shown.
    TypeInto(Child<QLineEdit>(page, "edtFilter"), "SALES");
    EXPECT_EQ(ColumnTexts(grid, TTableListModel::NameColumn),
              QStringList({"sales_2023", "sales_2024"}));
    Click(page, "btnSelectNone");
    TypeInto(Child<QLineEdit>(page, "edtFilter"), "");
    EXPECT_EQ(count->text(), "6 of 8 ticked");
    EXPECT_FALSE(ticked(grid).contains("sales_2023"));

    // A tick with Shift held ticks every row from the one ticked before.
    Click(page, "btnSelectNone");
    clickTick(grid, 1);
    clickTick(grid, 4, Qt::ShiftModifier);
    EXPECT_EQ(ticked(grid), QStringList({"customers", "empty_log", "order lines", "orders"}));
    // A tick on a row of a selection of rows gives them all the same.
    clickName(grid, 5);
    clickName(grid, 7, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ticked(grid).size(), 7) << ticked(grid).join(',').toStdString();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ticked(grid), QStringList({"customers", "empty_log", "order lines", "orders"}));

    // The other pages hear of the ticks only with Next.
    Click(page, "btnNext");
    TSourceSetOptions &sourceSet = wizard->Session().SourceSetOptions();
    EXPECT_EQ(dynamic_cast<TNItemSourceSetOptions &>(sourceSet).ItemNames(),
              (TStringList{"customers", "empty_log", "order lines", "orders"}));
    auto *items =
        Child<QTableView>(static_cast<TNToNWizard &>(*wizard).ItemMapDialog(), "grdTables");
    EXPECT_EQ(items->model()->rowCount(), 4);
    Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnBack");
    ToggleCheck(grid, 0);
    EXPECT_EQ(items->model()->rowCount(), 4);

    // Show Views lists the schema again, views too, every one ticked.
    Child<QCheckBox>(page, "chkShowViews")->click();
    ASSERT_TRUE(WaitUntilAnswered(grid));
    EXPECT_EQ(ColumnTexts(grid, TTableListModel::NameColumn).last(), "big_orders");
    EXPECT_EQ(count->text(), "9 of 9 ticked");
    EXPECT_EQ(grid->model()->index(8, TTableListModel::RowsColumn).data().toString(), "")
        << "a view has no estimate";
}
