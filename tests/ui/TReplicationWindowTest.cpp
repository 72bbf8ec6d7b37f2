// The window's replication runs (Load Type "Replicate (continuous)" on the summary page):
// against the MariaDB with the binary log on, logged on as the replication user, into the
// in-memory MongoDB server, checked with independent clients (MySQLdb and pymongo).
#include "ReplicationFixture.h"

#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UBatchOptions.h"
#include "UCronJobModel.h"
#include "UDBLogon.h"
#include "UEngineClasses.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoAccessPoints.h"
#include "UMongoDestClasses.h"
#include "UMongoLogon.h"
#include "UNewTaskWizard.h"
#include "USourceAccessPoints.h"
#include "UStringList.h"
#include "UStringUtils.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>

namespace {

QString text(TWizardDlg *page, const char *label)
{
    return Child<QLabel>(page, label)->text();
}

bool anyStartsWith(const QStringList &lines, const QString &start)
{
    for (const QString &line : lines)
        if (line.startsWith(start))
            return true;
    return false;
}

} // namespace

// The window logged on to the replication tests' servers, as TWizardTest is to the others.
class TReplicationWindowTest : public TReplicationTest, protected TWizardWindowFixture
{
protected:
    void SetUp() override
    {
        TReplicationTest::SetUp();
        if (Ready())
            LogOnWindow(LogonParameters());
    }

    void TearDown() override
    {
        LogOffWindow();
        TReplicationTest::TearDown();
    }

    std::unique_ptr<TConvertWizard> NewWizard()
    {
        return CreateConvertWizard(*m_environment, "TableToMongoCollection", nullptr);
    }

    // Through the source and target pages as a user does: the table, its key to _id.
    TWizardDlg *PassToSummary(TConvertWizard &wizard, const QString &table)
    {
        wizard.OpenFirstPage();
        TWizardDlg *source = TWizardTest::Page(wizard, "OpenTableDlg");
        TWizardTest::Choose(Child<QComboBox>(source, "cbbSourceTable"), table);
        TWizardTest::Click(source, "btnNext");
        TWizardDlg *target = TWizardTest::Page(wizard, "SetMongoCollectionDlg");
        TWizardTest::Click(target, "btnKeyToId");
        TWizardTest::Click(target, "btnNext");
        return TWizardTest::Page(wizard, "SimpleSummaryDlg");
    }

};

// A one-table session chosen "Replicate (continuous)" on the summary page: the window copies
// the table, then the panel counts each change made on the source as it arrives; Stop ends the
// run at a checkpoint, which the saved session's next run continues from without a snapshot.
TEST_F(TReplicationWindowTest, AWindowRunCopiesTheTableFollowsItsChangesAndStopsAtACheckpoint)
{
    if (!Ready())
        return;
    RunSql("create table items (id int primary key, name varchar(40));"
           "insert into items values (1, 'one'), (2, 'two'), (3, 'three');");
    std::unique_ptr<TConvertWizard> wizard = NewWizard();
    TWizardDlg *summary = PassToSummary(*wizard, "items");
    ASSERT_NE(summary, nullptr);
    auto *loadType = Child<QComboBox>(summary, "cbbSummaryLoadType");
    ASSERT_TRUE(loadType->isVisible());
    EXPECT_EQ(loadType->currentText(), "Append");
    TWizardTest::Choose(loadType, "Replicate (continuous)");
    EXPECT_TRUE(text(summary, "lblLoadType").startsWith("Load Type: Replicate (continuous"))
        << text(summary, "lblLoadType").toStdString();
    SaveScreenshot(summary, "TableWizard_SummaryReplicate");

    TWizardTest::Click(summary, "btnNext");
    TWizardDlg *convert = TWizardTest::Page(*wizard, "OutputDlg");
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(Child<QWidget>(convert, "grpReplication")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationState"), QString("streaming"), 60000);
    EXPECT_EQ(Count("items"), 3);
    EXPECT_TRUE(anyStartsWith(TWizardTest::OutputLines(convert), "Snapshot at the binary log"))
        << TWizardTest::OutputLines(convert).join('\n').toStdString();

    RunSql("insert into items values (4, 'four');"
           "update items set name = 'one, renamed' where id = 1;"
           "delete from items where id = 2;");
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationDeletes"), QString("1"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationInserts"), QString("1"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationUpdates"), QString("1"), 30000);
    EXPECT_EQ(Child<QLabel>(convert, "lblReplicationUpdates")->accessibleDescription(), "1");
    EXPECT_EQ(TableDifferences("items", "items"), "");
    EXPECT_EQ(text(convert, "lblReplicationError"), "none");
    EXPECT_TRUE(text(convert, "lblReplicationPosition").contains(":"))
        << text(convert, "lblReplicationPosition").toStdString();
    SaveScreenshot(convert, "TableWizard_ReplicationStreaming");

    // Until Run has returned (which the window hears of only from its events), it is stopping.
    QTest::mouseClick(Child<QPushButton>(convert, "btnStopReplication"), Qt::LeftButton);
    EXPECT_EQ(text(convert, "lblReplicationState"), "stopping");
    ASSERT_TRUE(TWizardTest::WaitForRunEnd(*wizard, 60000));
    EXPECT_EQ(text(convert, "lblReplicationState"), "ended");
    EXPECT_FALSE(Child<QPushButton>(convert, "btnStopReplication")->isEnabled());
    EXPECT_EQ(Count("tarvelox_replication"), 1);

    // Saved, the session holds the Load Type; loaded again, the summary page shows it.
    m_sessionDialogs.SaveAs = Folder() + "/items.uld";
    TWizardTest::Click(convert, "btnSaveConfig");
    EXPECT_NE(ReadFile(Folder() + "/items.uld").find("LoadType=Replicate"), std::string::npos)
        << ReadFile(Folder() + "/items.uld");
    std::unique_ptr<TConvertWizard> again = NewWizard();
    again->OpenSessionFile(Folder() + "/items.uld");
    TWizardDlg *loaded = TWizardTest::Page(*again, "SimpleSummaryDlg");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Child<QComboBox>(loaded, "cbbSummaryLoadType")->currentText(),
              "Replicate (continuous)");

    // A change made while no run was there arrives with the next run, which continues from
    // the checkpoint: no snapshot.
    RunSql("insert into items values (5, 'five');");
    TWizardTest::Click(loaded, "btnNext");
    TWizardDlg *running = TWizardTest::Page(*again, "OutputDlg");
    QTRY_COMPARE_WITH_TIMEOUT(text(running, "lblReplicationInserts"), QString("1"), 60000);
    EXPECT_EQ(TableDifferences("items", "items"), "");
    EXPECT_FALSE(anyStartsWith(TWizardTest::OutputLines(running), "Snapshot at the binary log"))
        << TWizardTest::OutputLines(running).join('\n').toStdString();
    TWizardTest::Click(running, "btnStop");
    ASSERT_TRUE(TWizardTest::WaitForRunEnd(*again, 60000));
    EXPECT_EQ(text(running, "lblReplicationState"), "ended");
}

// Tables into collections replicate too, each table into its collection, the panel on the
// page of several tables.
TEST_F(TReplicationWindowTest, TablesIntoCollectionsReplicateFromTheWindow)
{
    if (!Ready())
        return;
    RunSql("create table items (id int primary key, name varchar(40));"
           "insert into items values (1, 'one'), (2, 'two');"
           "create table notes (id int primary key, body text);"
           "insert into notes values (10, 'ten');");
    std::unique_ptr<TConvertWizard> wizard =
        CreateConvertWizard(*m_environment, "TableSetToMongoCollectionSet", nullptr);
    wizard->OpenFirstPage();
    TWizardTest::PassSourceSet(*wizard, {"items", "notes"});
    TWizardDlg *target = TWizardTest::Page(*wizard, "DestMongoCollectionListDlg");
    ASSERT_NE(target, nullptr);
    // Upsert sends each new collection's key to _id, which a replication run needs.
    Child<QRadioButton>(target, "rbUpsert")->click();
    TWizardTest::Click(target, "btnNext");
    TWizardTest::Click(TWizardTest::Page(*wizard, "ItemMapDlg"), "btnNext");
    TWizardDlg *summary = TWizardTest::Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    auto *loadType = Child<QComboBox>(summary, "cbbSummaryLoadType");
    ASSERT_TRUE(loadType->isVisible());
    EXPECT_EQ(loadType->currentText(), "Upsert");
    TWizardTest::Choose(loadType, "Replicate (continuous)");
    TWizardTest::Click(summary, "btnNext");
    TWizardDlg *convert = TWizardTest::Page(*wizard, "OutputAllDlg");
    ASSERT_NE(convert, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationState"), QString("streaming"), 60000);
    RunSql("insert into notes values (11, 'eleven'); delete from items where id = 1;");
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationDeletes"), QString("1"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(text(convert, "lblReplicationInserts"), QString("1"), 30000);
    EXPECT_EQ(TableDifferences("items", "items"), "");
    EXPECT_EQ(TableDifferences("notes", "notes"), "");
    TWizardTest::Click(convert, "btnStop");
    ASSERT_TRUE(TWizardTest::WaitForRunEnd(*wizard, 60000));
    EXPECT_EQ(text(convert, "lblReplicationState"), "ended");
}

// Verify cannot go with Replicate: the run is refused with the session check's own words, as
// the command line refuses the session, and nothing is copied.
TEST_F(TReplicationWindowTest, ARunThatCannotReplicateIsRefusedWithTheSessionChecksText)
{
    if (!Ready())
        return;
    RunSql("create table items (id int primary key, name varchar(40));"
           "insert into items values (1, 'one');");
    std::unique_ptr<TConvertWizard> wizard = NewWizard();
    TWizardDlg *summary = PassToSummary(*wizard, "items");
    ASSERT_NE(summary, nullptr);
    TWizardTest::Choose(Child<QComboBox>(summary, "cbbSummaryLoadType"), "Replicate (continuous)");
    Child<QCheckBox>(summary, "chkVerify")->setChecked(true);
    TWizardTest::Click(summary, "btnNext");
    TWizardDlg *convert = TWizardTest::Page(*wizard, "OutputDlg");
    ASSERT_TRUE(TWizardTest::WaitForRunEnd(*wizard));
    const QStringList errors = m_ui->Dialogs.Texts("error");
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(errors[0], "The session cannot replicate: the key LoadType has the value "
                         "\"Replicate\", but the key Verify has the value \"1\": a replication "
                         "run's collections follow their tables, so there is no finished copy "
                         "to check; remove the key");
    EXPECT_EQ(text(convert, "lblReplicationState"), "failed");
    EXPECT_EQ(Count("items"), 0);
}

// A replicating session's task runs until it is stopped: the list says so, and a new task for
// it starts it once, at the system's start, with the script Create Batch File writes (the
// session and the log file only: no until=).
TEST(TCronJobModel, AReplicatingSessionsTaskIsShownAsContinuous)
{
    const std::string folder = MakeTempFolder("task-replicate");
    const std::string session = folder + "/orders.uld";
    WriteFile(session,
              "[Convert]\r\nConvertType=TableToMongoCollection\r\nLoadType=Replicate\r\n");
    TBatchOptions batch;
    batch.ProgramFile = "/opt/tarvelox/bin/tarvelox";
    batch.SetSessionFile(session);
    batch.CreateBatchFile();
    const std::string script = ReadFile(batch.BatchFile);
    EXPECT_EQ(ShellWords(script.substr(script.find('\n') + 1)),
              (std::vector<std::string>{"exec", batch.ProgramFile, "session=" + session,
                                        "logfile=" + folder + "/orders.log"}));

    TNewTaskWizard wizard(QString::fromStdString(batch.BatchFile));
    EXPECT_EQ(Child<QComboBox>(&wizard, "cbbSchedule")->currentText(), "Cron expression");
    EXPECT_EQ(Child<QLineEdit>(&wizard, "edtExpression")->text(), "@reboot");
    EXPECT_EQ(Child<QLabel>(&wizard, "lblSession")->text(), "Load Type: Replicate (continuous)");

    const std::string copy = folder + "/copy.uld";
    WriteFile(copy, "[Convert]\r\nConvertType=TableToMongoCollection\r\nLoadType=Upsert\r\n");
    TCronJobModel model;
    model.SetJobs(
        {TCronJob{"orders", TCronSchedule::FromExpression("@reboot"),
                  CronCommandForProgram(batch.BatchFile)},
         TCronJob{"copy", TCronSchedule::Daily(2, 30), "tarvelox session=" + ShellQuote(copy)}},
        QDateTime::currentDateTime());
    EXPECT_EQ(model.data(model.index(0, TCronJobModel::ColumnSchedule)).toString(),
              "Continuous (starts: At system start-up)");
    EXPECT_EQ(model.data(model.index(0, TCronJobModel::ColumnSession)).toString(),
              "Load Type: Replicate (continuous)");
    EXPECT_EQ(model.data(model.index(1, TCronJobModel::ColumnSchedule)).toString(),
              "Every day at 02:30");
}
