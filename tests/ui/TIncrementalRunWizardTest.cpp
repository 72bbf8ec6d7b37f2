// The window's runs of an incremental session (an IncrementalColumn with Load Type Upsert): each
// run reads the rows from the mark of the last successful run on and, when it succeeds, stores
// the next mark, as the command line does: in the window for a session never saved, in the
// session's state file once it is, so that a window run and a command-line run continue each
// other.
#include "TestSupport.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char *ChangesTable = R"SQL(
create table changes (id int primary key, name varchar(40), changed datetime not null);
insert into changes values (1, 'one', '2024-01-01 10:00:00'), (2, 'two', '2024-01-01 11:00:00'),
    (3, 'three', '2024-01-01 12:00:00');
)SQL";

// The output's accounting line of the run's only item.
QString accounting(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.startsWith("Rows read: "))
            return line;
    return QString();
}

QString rowsRead(int rows)
{
    return QString("Rows read: %1 = written %1 + rejected 0 + outcome unknown 0 + skipped 0")
        .arg(rows);
}

} // namespace

// A session never saved: the window keeps the mark of its last successful run, and the next
// run reads only the rows at or above it.
TEST_F(TWizardTest, AWindowRunStoresItsMarkAndTheNextRunReadsOnlyTheRowsFromIt)
{
    RunSql(ChangesTable);
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "changes");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    Choose(Child<QComboBox>(target, "cbbLoadType"), "Upsert");
    Click(target, "btnKeyToId");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(WaitForWizard(*wizard));
    Choose(Child<QComboBox>(summary, "cbbIncrementalColumn"), "changed");
    Click(summary, "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    QStringList lines = OutputLines(convert);
    EXPECT_TRUE(lines.contains("Incremental column changed: no mark in this window, every row "
                               "is read"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Incremental column changed: mark stored 2024-01-01 12:00:00"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(accounting(lines), rowsRead(3));
    EXPECT_EQ(Count("changes"), 3);

    // A new row and a changed one above the mark; the rows below it stay unread.
    RunSql("insert into changes values (4, 'four', '2024-01-02 09:00:00');"
           "update changes set name = 'one, renamed', changed = '2024-01-03 08:00:00'"
           " where id = 1;");
    Click(convert, "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    lines = OutputLines(convert);
    EXPECT_TRUE(lines.contains("Incremental column changed: mark read 2024-01-01 12:00:00, rows "
                               "with changed >= 2024-01-01 12:00:00 are read"))
        << lines.join('\n').toStdString();
    // Rows 1 and 4, and row 3 at the mark.
    EXPECT_EQ(accounting(lines), rowsRead(3)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Incremental column changed: mark stored 2024-01-03 08:00:00"))
        << lines.join('\n').toStdString();
    const std::vector<TStoredDocument> documents = Documents("changes");
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0].at("name"), "string:\"one, renamed\"");
    EXPECT_EQ(documents[3].at("name"), "string:\"four\"");
}

// A saved session keeps its mark in its state file: the command line reads on from the
// window's mark, and the window from the command line's.
TEST_F(TWizardTest, AWindowRunAndACommandLineRunOfASavedSessionContinueEachOther)
{
    RunSql(ChangesTable);
    const std::string sessionFile =
        WriteSession("changes.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                                    "SourceType=Table\r\nDestType=MongoCollection\r\n"
                                    "SourceSchema=" +
                                        m_database +
                                        "\r\nSourceTable=changes\r\nCollection=changes\r\n"
                                        "DestFields=_id|name|changed\r\nLoadType=Upsert\r\n"
                                        "LoadRowsType=All\r\nIncrementalColumn=changed\r\n");
    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenSessionFile(sessionFile);
    ASSERT_TRUE(WaitForWizard(*wizard));
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    QStringList lines = OutputLines(convert);
    EXPECT_TRUE(lines.contains(QString::fromStdString("Incremental column changed: no mark in " +
                                                      sessionFile + ".state, every row is read")))
        << lines.join('\n').toStdString();
    EXPECT_NE(ReadFile(sessionFile + ".state").find("Mark=2024-01-01 12:00:00"), std::string::npos)
        << ReadFile(sessionFile + ".state");

    RunSql("insert into changes values (4, 'four', '2024-01-02 09:00:00');");
    ASSERT_EQ(RunSession(sessionFile, PrefixedLogonParameters()), 0) << LogText();
    EXPECT_NE(LogText().find("Incremental column changed: mark read 2024-01-01 12:00:00"),
              std::string::npos)
        << LogText();
    EXPECT_NE(LogText().find("Rows read: 2 = written 2"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("Incremental column changed: mark stored 2024-01-02 09:00:00"),
              std::string::npos)
        << LogText();

    RunSql("insert into changes values (5, 'five', '2024-01-02 10:00:00');");
    Click(convert, "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    lines = OutputLines(convert);
    EXPECT_TRUE(lines.contains("Incremental column changed: mark read 2024-01-02 09:00:00, rows "
                               "with changed >= 2024-01-02 09:00:00 are read"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(accounting(lines), rowsRead(2)) << lines.join('\n').toStdString();
    EXPECT_EQ(Count("changes"), 5);
}
