/*
 * A UI test that opens a session mapping the orders table onto an existing collection with a
 * stored field map, then steps back from the summary page to the item map page. There it opens the
 * Map Fields dialog on the orders row twice: once to tick and fill a field and press OK, and once
 * to clear the ticks and press Cancel. It checks the dialog's contents and the stored map after
 * each visit. Finally it runs the conversion and checks the written documents. Each dialog handler
 * is registered with WhenModal before clickFields opens the modal dialog.
 */
#include "ScreenshotSupport.h"
#include "UConvertSession.h"
#include "UFieldMapModel.h"
#include "UFieldsMapper.h"
#include "UItemMapModel.h"
#include "UItemMapOptions.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::string storedMap(TConvertWizard &wizard, const std::string &table)
{
    // Reference dynamic_casts throw std::bad_cast if the session holds other option types, so a
    // wrong convert type fails loudly rather than reading a wrong map.
    auto &itemMap = dynamic_cast<TNToNItemMapOptions &>(wizard.Session().ItemMapOptions());
    return dynamic_cast<TMongoCollectionItemMapDestColumnOptions &>(itemMap.DestColumns())
        .FieldsMaps.Values(table);
}

void clickFields(TWizardDlg *itemMap, int row)
{
    auto *grid = Child<QTableView>(itemMap, "grdTables");
    // The click lands at the centre of the Fields column cell of the given row, as a mouse user
    // would.
    const QRect cell = grid->visualRect(grid->model()->index(row, TItemMapModel::FieldsColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The dialog opens once the session stands on the row's table and collection.
    ASSERT_TRUE(TWizardTest::WaitUntilAnswered(itemMap));
}

// Chooses the field in the row's list of collection fields, as a user does with the keyboard.
void chooseField(QTableView *grid, int row, const QString &field)
{
    const QModelIndex cell = grid->model()->index(row, TFieldMapModel::DestColumn);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *list = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable()) << "the dialog's fields are chosen, not typed";
    const int index = list->findText(field);
    // Index must be above 0 so that the step back below still names a valid entry.
    ASSERT_GT(index, 0);
    // Selecting the entry above and pressing Down makes the combo commit the choice through the
    // keyboard path.
    list->setCurrentIndex(index - 1);
    QTest::keyClick(list, Qt::Key_Down);
}

} // namespace

// A table whose collection exists keeps its field map in the session; the "Map Fields" dialog
// shows it, OK stores the edited map (Cancel does not) and the run converts by it.
TEST_F(TWizardTest, MapFieldsEditsTheStoredMapOfATable)
{
    RunSql(ShopSchema);
    // Seeding a document makes the orders collection exist, so the row maps to it instead of a new
    // one.
    InsertDocument("orders", R"({"key": 0, "amount": 1.5, "note": "old"})");
    // Entries are split by "|" and fields by ";"; the dialog shows -1 as ticked and 0 as unticked,
    // so customer_id starts unticked with no destination.
    const std::string stored = "-1;id;key;;0|0;customer_id;;;0|-1;total;amount;;0";
    const std::string file =
        WriteSession("orders.ula", "[Convert]\r\n"
                                   "ConvertType=TableSetToMongoCollectionSet\r\n"
                                   "SourceType=TableSet\r\n"
                                   "DestType=MongoCollectionSet\r\n"
                                   "SourceSchema=" +
                                       m_database +
                                       "\r\n"
                                       "SelectedItems=customers,orders\r\n"
                                       "LoadType=Replace\r\n"
                                       "CollectionMaps=-1;customers;To Be Created|"
                                       "-1;orders;orders\r\n"
                                       "FieldsMaps=orders=" +
                                       stored + "\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
    wizard->OpenSessionFile(file);
    ASSERT_TRUE(WaitForWizard(*wizard));
    // The session opens on the summary page; Back returns to the item map page that holds the map.
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *itemMap = Page(*wizard, "ItemMapDlg");
    ASSERT_NE(itemMap, nullptr);
    EXPECT_EQ(storedMap(*wizard, "orders"), stored);

    QStringList shownFields;
    QStringList refusals;
    WhenModal<TMapFieldsDlg>([&](TMapFieldsDlg *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Map Fields");
        auto *grid = Child<QTableView>(dialog, "grdFields");
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Source Field");
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Destination Field");
        shownFields = ColumnTexts(grid, TFieldMapModel::DestColumn);
        EXPECT_TRUE(Checked(grid, 0));
        EXPECT_FALSE(Checked(grid, 1));
        SaveScreenshot(dialog, "MapFieldsDlg");
        // Ticked without a field: OK refuses.
        ToggleCheck(grid, 1);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        refusals = NewMessages();
        EXPECT_TRUE(dialog->isVisible());
        chooseField(grid, 1, "note");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    // Row 1 is orders, the second of the selected items.
    clickFields(itemMap, 1);
    EXPECT_EQ(shownFields, QStringList({"key", "", "amount"}));
    EXPECT_EQ(refusals, QStringList{"please config field #2"});
    // Ticking customer_id and choosing note turns its entry from 0;customer_id;; into
    // -1;customer_id;note;.
    const std::string edited = "-1;id;key;;0|-1;customer_id;note;;0|-1;total;amount;;0";
    EXPECT_EQ(storedMap(*wizard, "orders"), edited);

    // Cancel leaves the stored map alone.
    WhenModal<TMapFieldsDlg>([](TMapFieldsDlg *dialog) {
        auto *grid = Child<QTableView>(dialog, "grdFields");
        EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::DestColumn),
                  QStringList({"key", "note", "amount"}));
        // Unticking every row before Cancel shows that nothing edited in the dialog reaches the
        // session.
        QTest::mouseClick(Child<QPushButton>(dialog, "btnSelectNone"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    clickFields(itemMap, 1);
    EXPECT_EQ(storedMap(*wizard, "orders"), edited);

    Click(itemMap, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const std::vector<TStoredDocument> orders = DocumentsWithoutId("orders", "key");
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[0], (TStoredDocument{
                             {"key", "long:10"}, {"note", "long:1"}, {"amount", "double:12.5"}}));
    EXPECT_EQ(Count("customers"), 3) << "the table to be created took its own name";
}
