/*
 * Walks the wizard that loads a set of tables into one MongoDB collection, page by page: choose
 * the tables, name the collection and pick a load type, read the summary, run. The documents are
 * then checked on the server. Going back and choosing Append loads the same rows again, and the
 * saved session repeats the load both from the command line and when reopened in the window. Each
 * of these runs adds the two tables' 5 rows, so the count grows 5, 10, 15, 20.
 */
#include "TestSupport.h"
#include "UFieldMapModel.h"
#include "UFileUtils.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Two similar tables into one collection, replaced and then appended to; the saved session
// does the same from the command line.
TEST_F(TWizardTest, SimilarTablesGoIntoOneCollection)
{
    RunSql(ShopSchema);
    UseRealQueryWindow();
    const std::string sessionFile = m_folder + "/sales.uls";
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *sourceSet = Page(*wizard, "SelectSourceDBSchemaDlg");
    ASSERT_NE(sourceSet, nullptr);
    QListWidget *steps = Child<QListWidget>(sourceSet, "wimg1");
    // This wizard has four steps. The first two are named here.
    ASSERT_EQ(steps->count(), 4);
    EXPECT_EQ(steps->item(0)->text(), "Open Source\nOpen Source Set");
    EXPECT_EQ(steps->item(1)->text(), "Target\nSet Target");
    // With no table ticked, Next is refused with a message.
    Click(sourceSet, "btnSelectNone");
    Click(sourceSet, "btnNext");
    EXPECT_EQ(NewMessages(), QStringList{"Please select items."});
    PassSourceSet(*wizard, {"sales_2023", "sales_2024"});

    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    auto *collection = Child<QComboBox>(target, "cbbDestCollection");
    // The collection name defaults to the first chosen table's name until the user types another.
    EXPECT_EQ(collection->currentText(), "sales_2023") << "the first table's name is proposed";
    EXPECT_EQ(ColumnTexts(Child<QTableView>(target, "grdFields"), TFieldMapModel::SourceColumn),
              QStringList({"id", "region", "amount"}));
    // Typing "sales" names a collection that does not exist yet. It is created by the run.
    TypeInto(collection->lineEdit(), "sales");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Replace");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Child<QPlainTextEdit>(summary, "memSummary")->toPlainText(),
              QString::fromStdString("From : " + m_database + "\nTo : Collection: sales"));
    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // Both tables together give 5 rows, one document each.
    EXPECT_TRUE(OutputLines(convert).contains("Total Convert Records: 5"));
    EXPECT_TRUE(Child<QLabel>(convert, "lblBatchMessage")->text().endsWith("Total Records: 5"));
    EXPECT_EQ(Child<QPushButton>(convert, "btnView")->text(), "&View");
    const std::vector<TStoredDocument> sales = DocumentsWithoutId("sales", "amount");
    ASSERT_EQ(sales.size(), 5u);
    EXPECT_EQ(sales[0],
              (TStoredDocument{
                  {"id", "long:1"}, {"region", "string:\"north\""}, {"amount", "long:10"}}));
    EXPECT_EQ(sales[4].at("region"), "string:\"east\"");
    // Only the typed name becomes a collection. Neither table's name does.
    EXPECT_EQ(CollectionNames(), std::vector<std::string>{"sales"});
    Click(convert, "btnView");
    ASSERT_EQ(m_viewedMemos.size(), 1u);
    EXPECT_EQ(m_viewedMemos[0].count("\"_id\""), 5);

    // Append: the two tables once more.
    Click(convert, "btnBack");
    Click(summary, "btnBack");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Append");
    Click(target, "btnNext");
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    // Append adds the same 5 rows again: 5 + 5 = 10.
    EXPECT_EQ(Count("sales"), 10);

    // Saved as it stands (Append); the command line appends the same rows again.
    m_sessionDialogs.SaveAs = sessionFile;
    Click(convert, "btnSaveConfig");
    ASSERT_TRUE(FileExists(sessionFile));
    EXPECT_EQ(m_sessionDialogs.SaveRequests.at(0).DefaultExt, "uls");
    Click(convert, "btnClose");
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    EXPECT_EQ(Count("sales"), 15);

    // Reopened, it runs again from the window with every page as saved.
    std::unique_ptr<TConvertWizard> reopened = NewWizard("TableSetToMongoCollection");
    reopened->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*reopened));
    EXPECT_TRUE(NewMessages().isEmpty());
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnBack");
    TWizardDlg *reopenedTarget = Page(*reopened, "SetMongoCollectionDlg");
    EXPECT_EQ(Child<QComboBox>(reopenedTarget, "cbbDestCollection")->currentText(), "sales");
    EXPECT_EQ(Child<QComboBox>(reopenedTarget, "cbbLoadType")->currentText(), "Append");
    Click(reopenedTarget, "btnNext");
    Click(Page(*reopened, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*reopened));
    EXPECT_EQ(Count("sales"), 20);
}
