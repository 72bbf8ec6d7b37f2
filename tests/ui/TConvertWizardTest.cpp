#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UCodeEditor.h"
#include "UConvertMiscController.h"
#include "UConvertSession.h"
#include "UConvertSessionExecuteController.h"
#include "UConvertSessionViewConfiguration.h"
#include "UFieldMapModel.h"
#include "UFileNameEdit.h"
#include "UFileUtils.h"
#include "UWizardDlg.h"
#include "WizardTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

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
    return Child<QTableView>(page, "grdFields");
}

int rowOf(QTableView *grid, const QString &sourceColumn)
{
    const QStringList columns = TWizardTest::ColumnTexts(grid, TFieldMapModel::SourceColumn);
    return int(columns.indexOf(sourceColumn));
}

// Space on the Include cell of the row, as a user toggles it.
void toggleInclude(QTableView *grid, int row)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, TFieldMapModel::IncludeColumn));
    QTest::keyClick(grid, Qt::Key_Space);
}

bool included(QTableView *grid, int row)
{
    return grid->model()->index(row, TFieldMapModel::IncludeColumn).data(Qt::CheckStateRole) ==
           Qt::Checked;
}

// Types a field name into the row's field cell through its editor and commits it with Enter.
void typeField(QTableView *grid, int row, const QString &name)
{
    const QModelIndex cell = grid->model()->index(row, TFieldMapModel::DestColumn);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(editor, nullptr);
    TypeInto(editor->lineEdit(), name);
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
}

} // namespace

TEST_F(TWizardTest, TableWizardConvertsATableIntoACollection)
{
    RunSql(CustomersTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();

    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->windowTitle(), "Source");
    EXPECT_FALSE(Child<QPushButton>(source, "btnBack")->isVisible());
    QListWidget *steps = Child<QListWidget>(source, "wimg1");
    ASSERT_EQ(steps->count(), 4);
    EXPECT_EQ(steps->item(0)->text(), "Source\nConfig Source");
    EXPECT_TRUE(steps->item(0)->font().bold());
    EXPECT_EQ(steps->item(3)->text(), "Convert\nConvert Data");
    EXPECT_EQ(Child<QComboBox>(source, "cbbSourceSchema")->currentText(),
              QString::fromStdString(m_database));
    auto *tables = Child<QComboBox>(source, "cbbSourceTable");
    EXPECT_EQ(tables->currentIndex(), -1) << "no table is chosen for the user";
    Choose(tables, "customers");
    auto *sample = Child<QTableView>(source, "grdData");
    ASSERT_EQ(sample->model()->rowCount(), 3);
    EXPECT_EQ(sample->model()->headerData(1, Qt::Horizontal).toString(), "name");
    EXPECT_EQ(sample->model()->headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(sample->model()->index(2, 1).data().toString(), "Édith Piaf");
    SaveScreenshot(source, "TableWizard_Source");

    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->windowTitle(), "Target");
    EXPECT_FALSE(source->isVisible());
    EXPECT_EQ(Child<QComboBox>(target, "cbbDestCollection")->currentText(), "customers")
        << "the table's name is proposed";
    EXPECT_EQ(Child<QComboBox>(target, "cbbLoadType")->currentText(), "Append");
    QTableView *grid = fieldGrid(target);
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::SourceColumn),
              QStringList({"id", "name", "city", "joined", "credit"}));
    EXPECT_EQ(ColumnTexts(grid, TFieldMapModel::DestColumn),
              QStringList({"id", "name", "city", "joined", "credit"}));
    EXPECT_TRUE(grid->isColumnHidden(TFieldMapModel::FormatColumn));
    EXPECT_TRUE(grid->isColumnHidden(TFieldMapModel::NullIfColumn));
    toggleInclude(grid, rowOf(grid, "city"));
    EXPECT_FALSE(included(grid, rowOf(grid, "city")));
    typeField(grid, rowOf(grid, "name"), "full/name");
    EXPECT_EQ(
        grid->model()->index(rowOf(grid, "name"), TFieldMapModel::DestColumn).data().toString(),
        "full_name");
    SaveScreenshot(target, "TableWizard_Target");

    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    const QString description = Child<QPlainTextEdit>(summary, "memSummary")->toPlainText();
    EXPECT_TRUE(description.startsWith("From : DB: ")) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QString::fromStdString(", Table: " + m_database +
                                                            ".customers\nTo : Collection: "
                                                            "customers")))
        << description.toStdString();
    EXPECT_EQ(Child<QComboBox>(summary, "cbbConvertRows")->currentText(), "All");
    EXPECT_FALSE(Child<QSpinBox>(summary, "edtConvertRows")->isVisible());
    EXPECT_EQ(Child<QSpinBox>(summary, "edtErrorsToAllow")->value(), 50);
    EXPECT_EQ(Child<TFileNameEdit>(summary, "edtLogFile")->FileName(),
              TConvertMiscController::DefaultLogFile());
    SaveScreenshot(summary, "TableWizard_Summary");

    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    const QStringList lines = OutputLines(convert);
    EXPECT_EQ(lines.first(), "Converting...");
    EXPECT_TRUE(lines.contains("Start Convert"));
    EXPECT_TRUE(lines.contains("Total Convert Records: 3"));
    EXPECT_EQ(lines.last(), "End Convert");
    EXPECT_TRUE(Child<QLabel>(convert, "lblMessage")->text().startsWith("3 records,    Elapsed: "));
    EXPECT_EQ(Child<QLabel>(convert, "lblMessage")->toolTip(),
              Child<QLabel>(convert, "lblMessage")->text());
    EXPECT_EQ(Child<QLabel>(convert, "lblPercent")->text(), "100 %");
    EXPECT_EQ(Child<QProgressBar>(convert, "pbConvert")->value(), 3);
    EXPECT_TRUE(Child<QLabel>(convert, "lblNotify")->text().isEmpty());
    SaveScreenshot(convert, "TableWizard_Convert");

    const std::vector<TStoredDocument> documents = Documents("customers", "id");
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].at("id"), "long:1");
    EXPECT_EQ(documents[0].at("full_name"), "string:\"Ada Lovelace\"");
    EXPECT_EQ(documents[0].at("joined"), "date:2021-03-04T05:06:07.000");
    EXPECT_EQ(documents[0].at("credit"), "double:12.5");
    EXPECT_EQ(documents[0].count("city"), 0u) << "the unticked column is not converted";
    EXPECT_EQ(documents[0].count("name"), 0u);
    EXPECT_EQ(documents[2].at("full_name"), "string:\"Édith Piaf\"");

    // A new session is not saved yet: Close asks, and No closes the wizard.
    Click(convert, "btnClose");
    ASSERT_EQ(m_sessionDialogs.Questions.size(), 1u);
    EXPECT_EQ(m_sessionDialogs.Questions[0].rfind("Save changed session now?\r\nFrom : ", 0), 0u)
        << m_sessionDialogs.Questions[0];
    EXPECT_FALSE(wizard->IsOpen());
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
}
