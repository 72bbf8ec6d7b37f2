/*
 * Drives the table-set-to-collection-set wizard to its item map page, opens the data viewer from a
 * table's row and inspects the modal form from inside a WhenModal callback. Values are copied out
 * to locals and checked after the form closes. The test then finishes the run to show the wizard's
 * connection still works.
 */
#include "ScreenshotSupport.h"
#include "UItemMapModel.h"
#include "UViewDataForm.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The "..." of a table on the item map page shows its data, read a part at a time; the
// wizard's connection is free again once the form is closed.
TEST_F(TWizardTest, ViewDataShowsATableInParts)
{
    // 120 rows with long bodies; every tenth remark is NULL, so the row with seq 10, at model row
    // 9, holds one.
    RunSql(R"SQL(
create table notes (id int primary key, body text, remark varchar(20));
insert into notes select seq, repeat(concat('note ', seq, ' '), 30),
    if(seq % 10 = 0, null, 'plain') from seq_1_to_120;
)SQL");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenFirstPage();
    PassSourceSet(*wizard, {"notes"});
    Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnNext");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    ASSERT_NE(itemMap, nullptr);

    int firstRows = 0;
    int rowsAfterNext = 0;
    int currentAfterNext = -1;
    QString count;
    int widest = 0;
    QString nullText;
    // Registered before the click that opens the modal form, so the callback runs while the form
    // is showing.
    WhenModal<TViewDataForm>([&](TViewDataForm *form) {
        // The form shows at once; its first rows come when the source worker has read them.
        EXPECT_TRUE(QTest::qWaitFor([form] { return form->Model().rowCount() > 0; }, 10000));
        EXPECT_EQ(form->windowTitle(), "View Data");
        auto *grid = Child<QTableView>(form, "grdData");
        firstRows = form->Model().rowCount();
        count = Child<QLabel>(form, "txtCount")->text();
        for (int column = 0; column < form->Model().columnCount(); ++column)
            widest = std::max(widest, grid->columnWidth(column));
        // Row 9 is seq 10, whose remark is NULL and should read "(NULL)".
        nullText = form->Model().index(9, 2).data().toString();
        SaveScreenshot(form, "ViewDataForm");
        // btnLast goes to the last row read so far and btnNext moves past it, which makes the form
        // read its next part.
        QTest::mouseClick(Child<QToolButton>(form, "btnLast"), Qt::LeftButton);
        QTest::mouseClick(Child<QToolButton>(form, "btnNext"), Qt::LeftButton);
        (void)QTest::qWaitFor([form] { return form->Model().rowCount() >= 100; }, 5000);
        rowsAfterNext = form->Model().rowCount();
        currentAfterNext = grid->currentIndex().row();
        QTest::mouseClick(Child<QPushButton>(form, "btnClose"), Qt::LeftButton);
    });
    auto *grid = Child<QTableView>(itemMap, "grdTables");
    const QRect cell = grid->visualRect(grid->model()->index(0, TItemMapModel::SourceColumn));
    // Clicks 6 px inside the right edge of the source cell, where the "..." sits.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.right() - 6, cell.center().y()));
    EXPECT_EQ(firstRows, TViewDataForm::FetchRows);
    EXPECT_EQ(count, "120 Records");
    EXPECT_EQ(widest, TViewDataForm::MaxColumnWidth) << "wide columns are narrowed";
    EXPECT_EQ(nullText, "(NULL)");
    EXPECT_GE(rowsAfterNext, 100) << "more rows come as the user moves past the last";
    EXPECT_EQ(currentAfterNext, 50);

    Click(itemMap, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // All 120 rows arrive after the viewer was closed, so its reads did not leave the wizard's
    // connection busy.
    EXPECT_EQ(Count("notes"), 120);
}
