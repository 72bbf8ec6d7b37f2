// A keyboard user of the wizards: the pages keep taking keys while they wait for a server, and
// only the navigation waits with them.

#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UServerWorker.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>

namespace {

constexpr const char *DepartmentTables = R"SQL(
create table departments (dept_no char(4) primary key, dept_name varchar(40));
insert into departments values ('d001', 'Marketing'), ('d002', 'Finance');
create table dept_manager (emp_no int, dept_no char(4), from_date date, to_date date,
    primary key (emp_no, dept_no));
insert into dept_manager values (110022, 'd001', '1985-01-01', '1991-10-01'),
    (110039, 'd001', '1991-10-01', '9999-01-01'), (110085, 'd002', '1985-01-01', '1989-12-17');
)SQL";

// Holds a worker's thread until released (or the test ends), so that whatever the wizard asks
// of the worker meanwhile waits behind it, as it would behind a slow server.
class TWorkerGate
{
public:
    explicit TWorkerGate(TServerWorker &worker) : m_released(m_release.get_future().share())
    {
        std::shared_future<void> released = m_released;
        worker.Post(
            &m_receiver, [released] { released.wait_for(std::chrono::seconds(60)); },
            [](const TServerJobResult &) {});
    }
    ~TWorkerGate() { Release(); }

    void Release()
    {
        if (!m_done) {
            m_done = true;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    QObject m_receiver;
    bool m_done = false;
};

QStringList headerTexts(QTableView *grid)
{
    QStringList texts;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        texts << grid->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

// The controls of a page a user types in, clicks or ticks, beside its navigation: whether each
// takes input now.
std::map<QWidget *, bool> inputControls(TWizardDlg &page)
{
    std::map<QWidget *, bool> controls;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        const bool input =
            qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QCheckBox *>(widget) ||
            qobject_cast<QRadioButton *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
            qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QPushButton *>(widget);
        if (input && !page.NavigationRow()->isAncestorOf(widget))
            controls[widget] = widget->isEnabled();
    }
    return controls;
}

} // namespace

// Typing "dept_manager" into the table box picks "departments" at the first letter, whose rows
// the page starts to read; the rest of the name is typed while they are read. The box keeps
// the keys, the grid shows the wait, and the page ends on dept_manager with its rows: the rows
// of departments, asked for a choice already left, are never shown.
TEST_F(TWizardTest, TypingATableNameWhileTheFirstLettersRowsLoadEndsOnTheTypedTable)
{
    RunSql(DepartmentTables);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    ASSERT_NE(source, nullptr);
    QApplication::setActiveWindow(source->window());
    auto *tables = Child<QComboBox>(source, "cbbSourceTable");
    auto *sample = Child<QTableView>(source, "grdData");
    auto *next = Child<QPushButton>(source, "btnNext");
    ASSERT_GE(tables->findText("departments"), 0);
    ASSERT_GE(tables->findText("dept_manager"), 0);
    ASSERT_TRUE(next->isEnabled());
    tables->setFocus();

    std::vector<QStringList> shownHeaders;
    auto *model = sample->model();
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, model,
                     [&] { shownHeaders.push_back(headerTexts(sample)); });

    TWorkerGate gate(m_ui->Context->SourceWorker);
    QTest::keyClick(tables, 'd', Qt::NoModifier, 20);
    EXPECT_EQ(tables->currentText(), "departments");
    EXPECT_TRUE(wizard->IsBusy()) << "the rows of departments are asked for";
    EXPECT_EQ(sample->model()->index(0, 0).data().toString(), "Loading...");
    EXPECT_FALSE(next->isEnabled()) << "Next waits for the page";
    EXPECT_TRUE(tables->isEnabled()) << "the box the user types in waits with the page";
    for (const char key : std::string("ept_manager"))
        QTest::keyClick(tables, key, Qt::NoModifier, 20);
    EXPECT_EQ(tables->currentText(), "dept_manager");
    EXPECT_TRUE(tables->hasFocus());
    EXPECT_TRUE(wizard->IsBusy());
    EXPECT_FALSE(next->isEnabled());
    SaveScreenshot(source, "TableWizard_SourceLoading");

    gate.Release();
    ASSERT_TRUE(WaitForWizard(*wizard));
    EXPECT_EQ(tables->currentText(), "dept_manager");
    EXPECT_EQ(headerTexts(sample), QStringList({"emp_no", "dept_no", "from_date", "to_date"}));
    ASSERT_EQ(sample->model()->rowCount(), 3);
    EXPECT_EQ(sample->model()->index(2, 0).data().toString(), "110085");
    for (const QStringList &headers : shownHeaders)
        EXPECT_FALSE(headers.contains("dept_name")) << "the rows of departments were shown";
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(tables->hasFocus());

    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Child<QComboBox>(target, "cbbDestCollection")->currentText(), "dept_manager")
        << "only the last choice reached the other pages";
}

// On every page of every wizard kind, while the wizard waits for a server only the navigation
// row (Back, Next, Cancel and the convert page's buttons there) waits: every control a user
// types in, ticks or clicks keeps taking input, and the navigation comes back after.
TEST_F(TWizardTest, WhileAWizardWaitsOnlyItsNavigationWaits)
{
    RunSql(ShopSchema);
    for (const char *kind : {"TableToMongoCollection", "QueryToMongoCollection",
                             "TableSetToMongoCollection", "TableSetToMongoCollectionSet"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TConvertWizard> wizard = NewWizard(kind);
        wizard->OpenFirstPage();
        ASSERT_TRUE(WaitForWizard(*wizard));
        std::map<TWizardDlg *, std::map<QWidget *, bool>> before;
        for (const std::unique_ptr<TWizardDlg> &page : wizard->Dialogs())
            before[page.get()] = inputControls(*page);

        TWorkerGate gate(m_ui->Context->SourceWorker);
        TWizardDlg *first = wizard->Dialogs().front().get();
        m_environment->Ask(
            first, m_ui->Context->SourceWorker, [] {}, [] {});
        ASSERT_TRUE(wizard->IsBusy());
        for (const std::unique_ptr<TWizardDlg> &page : wizard->Dialogs()) {
            SCOPED_TRACE(page->objectName().toStdString());
            for (const char *button : {"btnBack", "btnNext", "btnCancel"})
                EXPECT_FALSE(Child<QPushButton>(page.get(), button)->isEnabled()) << button;
            EXPECT_EQ(inputControls(*page), before[page.get()]);
        }
        QTest::mouseClick(Child<QPushButton>(first, "btnNext"), Qt::LeftButton);
        EXPECT_EQ(wizard->CurrentPage(), first) << "a click on a waiting Next does nothing";

        gate.Release();
        ASSERT_TRUE(WaitForWizard(*wizard));
        EXPECT_TRUE(Child<QPushButton>(first, "btnNext")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(first, "btnCancel")->isEnabled());
    }
}
