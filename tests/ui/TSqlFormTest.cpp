/*
 * UI tests for the SQL window, run against a live MariaDB test server; one test checks the grid's
 * copy formatting with no server, and the last opens SQL windows from the main form. Each fixture
 * test starts from SetUp: it recreates the schema, points the shared source connection at the
 * server, shows the form, binds it to the schema and waits until the form is no longer busy. Tests
 * type or press keys in the editor, then wait on the form's RunFinished, PostFinished or
 * RowsFetched signals before they check anything. A separate Python client reads back what was
 * written, so a result does not rest only on the form's own connection. TearDown destroys the form
 * and then drops the schema.
 */
#include "ScreenshotSupport.h"
#include "UAppSettings.h"
#include "UCodeEditor.h"
#include "UMDIPager.h"
#include "UMainForm.h"
#include "UMruList.h"
#include "UPanDBGrid.h"
#include "USqlForm.h"
#include "USqlResultModel.h"
#include "UTextViewerForm.h"
#include "UUniConnection.h"
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// Upper bound for every wait on the server: signal spies, qWaitFor polls and the Python process.
constexpr int WaitMilliseconds = 30000;
// Recreated by each SetUp and dropped by TearDown; the same name is also the Python client's
// database and the schema the form is bound to.
constexpr const char *SqlSchema = "tarvelox_sql";
// Matches a status that gives only the elapsed time, such as "0.012 second(s)", with no record
// count; runs that are not counted end with this.
const QRegularExpression SecondsStatus("^\\d+\\.\\d{3} second\\(s\\)$");

// Drops the schema before creating it, so a schema left behind by an aborted run cannot make the
// create fail. The SQL escapes \n and \t store a real newline and tab. Row 3 holds an empty note
// and an empty binary value, row 2 holds NULLs, and numbers gets 2500 rows from a seq_1_to_2500
// sequence table.
void createSqlSchema(const TTestServer &mysql)
{
    // Connects with no default database, because the schema may not exist yet; the "use" statement
    // switches to it once it has been created.
    const std::unique_ptr<TUniConnection> connection = ConnectMysql(mysql, "");
    const std::string schema = SqlSchema;
    // The statements run in order on one connection; the tables land in the new schema only
    // because "use" runs before them.
    for (const std::string &sql : {
             "drop database if exists `" + schema + "`",
             "create database `" + schema + "` character set utf8mb4",
             "use `" + schema + "`",
             std::string("create table customers (id int primary key, name varchar(100), "
                         "city varchar(60), note text, photo varbinary(20))"),
             std::string("insert into customers values (1, 'Ada Lovelace', 'London', "
                         "'first\\nprogrammer', x'cafe'), (2, 'Grace Hopper', 'New York', NULL, "
                         "NULL), (3, 'Tab\\tName', NULL, '', x'')"),
             std::string("create table orders (id int primary key, customer_id int, "
                         "total decimal(30,10), big bigint unsigned)"),
             std::string("insert into orders values (1, 1, 12345678901234567890.0123456789, "
                         "18446744073709551615)"),
             std::string("create table numbers (n int primary key, v int)"),
             std::string("insert into numbers select seq, 0 from seq_1_to_2500"),
             std::string("create table plain (a int, b int)"),
         })
        connection->ExecSQL(sql);
}

// What another client reads: rows of tab-joined values, NULL as "NULL", through the Python
// MySQL client.
QStringList readWithPython(const TTestServer &mysql, const QString &sql)
{
    // Connects with the values from argv and prints each fetched row with its values joined by
    // tabs. A value that itself holds a tab cannot be told apart on read-back, so the tests only
    // read columns without tabs.
    const QString script = "import sys, MySQLdb\n"
                           "c = MySQLdb.connect(host=sys.argv[1], port=int(sys.argv[2]), "
                           "user=sys.argv[3], passwd=sys.argv[4], db=sys.argv[5], "
                           "charset='utf8mb4')\n"
                           "cur = c.cursor()\ncur.execute(sys.argv[6])\n"
                           "for row in cur.fetchall():\n"
                           "    print('\\t'.join('NULL' if v is None else str(v) for v in row))\n";
    // The arguments go to the process as a list, so the SQL text reaches sys.argv[6] whole, with
    // no shell quoting.
    QProcess python;
    python.start(QString::fromStdString(TestPython()),
                 {"-c", script, QString::fromStdString(mysql.Host), QString::number(mysql.Port),
                  QString::fromStdString(mysql.User), QString::fromStdString(mysql.Password),
                  SqlSchema, sql});
    // These are EXPECT and not ASSERT because GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value; on a timeout, whatever output has arrived is still returned.
    EXPECT_TRUE(python.waitForFinished(WaitMilliseconds));
    // Standard error is attached so that a Python traceback appears in the failure message.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // SkipEmptyParts drops the empty piece after the last newline, so an empty result becomes an
    // empty list.
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Every test in this fixture needs the MariaDB server and works against a form that is already
// bound to SqlSchema.
class TSqlFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Server = MysqlTestServer();
        if (!Server) {
            // In CI a missing server is a failure rather than a hidden skip. FAIL() returns from
            // SetUp, so the skip below is not reached.
            if (RunningInCI())
                FAIL() << "MariaDB test server is not running (scripts/test-servers start)";
            GTEST_SKIP() << "MariaDB test server is not running";
        }
        createSqlSchema(*Server);
        // The connection fields are filled in before SetFactory, which is handed this same source.
        TUniConnection &source = Context.Source.GetConnection();
        source.Server = Server->Host;
        source.Port = Server->Port;
        source.Username = Server->User;
        source.Password = Server->Password;
        source.SpecificOptions.SetValues("UseUnicode", "True");
        // The form has to be shown and exposed before QTest sends it mouse and key events.
        Form = std::make_unique<TSqlForm>(Context.Dialogs, Context.WindowState);
        Form->resize(1000, 640);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Makes the window active so that key presses sent to the editor take effect.
        Form->activateWindow();
        Form->SetFactory(Context.Source, Context.Context->SourceWorker, SqlSchema);
        // Binding finishes asynchronously; the tests must not run statements until the form stops
        // being busy.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->IsBusy(); }, WaitMilliseconds));
        // An empty info pane means that binding reported no error.
        ASSERT_EQ(Info(), QString());
    }

    // The schema goes again: other tests see the server's databases.
    void TearDown() override
    {
        // The form goes first, so it is no longer working on the schema while the schema is
        // dropped.
        Form.reset();
        // Server is empty when SetUp skipped the test.
        if (Server)
            ConnectMysql(*Server, "")
                ->ExecSQL(std::string("drop database if exists `") + SqlSchema + "`");
    }

    // Each accessor looks its child up by object name on every call, so it always returns the
    // form's current widget.
    TCodeEditor *Editor() const { return Child<TCodeEditor>(Form.get(), "edtSql"); }
    TPanDBGrid *Grid() const { return Child<TPanDBGrid>(Form.get(), "SqlGrid"); }
    TSqlResultModel &Model() const { return Form->ResultModel(); }
    QString Info() const { return Child<QPlainTextEdit>(Form.get(), "memInfo")->toPlainText(); }
    QAction *Action(const char *name) const { return Child<QAction>(Form.get(), name); }

    // Types nothing but presses F8 in the editor, as a user runs what is there.
    void PressRun()
    {
        // The editor needs focus for the F8 key to run its text, as it does for a user.
        Editor()->setFocus();
        QTest::keyClick(Editor()->textArea(), Qt::Key_F8);
    }

    // The spy is created before the key press, so a RunFinished that fires quickly is still
    // caught. An ASSERT failure here ends only this helper; the calling test keeps going and its
    // own checks then fail.
    void Run(const QString &text)
    {
        Editor()->setText(text);
        QSignalSpy finished(Form.get(), &TSqlForm::RunFinished);
        PressRun();
        ASSERT_TRUE(finished.wait(WaitMilliseconds)) << text.toStdString();
    }

    QRect CellRect(int row, int column) const
    {
        // Returns the cell's rectangle in viewport coordinates, which is what the mouse helpers
        // need.
        return Grid()->visualRect(Model().index(row, column));
    }

    void ClickCell(int row, int column)
    {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
    }

    void DoubleClickCell(int row, int column)
    {
        // A single click first makes the cell current, as happens before a user's double click.
        ClickCell(row, column);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
    }

    // Types into the open cell editor and presses Return, which commits once events run.
    void TypeIntoCell(const QString &text)
    {
        ASSERT_TRUE(Grid()->IsEditing());
        // The focus widget is the open cell editor; the typed text goes there and Return commits
        // it.
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits up to two seconds for editing to end, since the commit happens only once events
        // have been processed.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Grid()->IsEditing(); }, 2000));
    }

    QStringList Read(const QString &sql) const { return readWithPython(*Server, sql); }

    // Left empty when no server was found; TearDown checks it before dropping the schema.
    std::optional<TTestServer> Server;
    TUiTestContext Context;
    // Held as a pointer so that TearDown can destroy the form before the schema is dropped.
    std::unique_ptr<TSqlForm> Form;
};

} // namespace

// Calls GridCopyText directly with two titles and two generated rows, so no server is needed.
TEST(TPanDBGrid, ModesJoinWithTabAndEndLinesWithCrLf)
{
    const QStringList titles = {"id", "name"};
    // Gives the cell text for a position: row 0 yields "1" in column 0 and "n1" in column 1.
    const auto cell = [](int row, int column) {
        return column == 0 ? QString::number(row + 1) : QString("n%1").arg(row + 1);
    };
    // A -1 marks the row or column that a mode does not use.
    const struct
    {
        TGridSelectMode Mode;
        int Column;
        int Row;
        const char *Text;
    } cases[] = {
        {TGridSelectMode::None, 0, 0, ""},
        {TGridSelectMode::Column, 1, -1, "name\r\nn1\r\nn2\r\n"},
        {TGridSelectMode::Column, 5, -1, ""},
        {TGridSelectMode::Row, -1, 1, "2\tn2"},
        {TGridSelectMode::Cell, 1, 0, "n1"},
        {TGridSelectMode::All, -1, -1, "id\tname\r\n1\tn1\r\n2\tn2\r\n"},
    };
    // Column copies include the title and end every line with CRLF, a Row copy is tab-joined with
    // no line ending, and column 5 lies beyond the two titles, which gives empty text.
    for (const auto &item : cases)
        EXPECT_EQ(GridCopyText(item.Mode, titles, 2, cell, item.Column, item.Row), item.Text);
    // With zero rows, All gives empty text, with no title line either.
    EXPECT_EQ(GridCopyText(TGridSelectMode::All, titles, 0, cell, -1, -1), "");
}

TEST_F(TSqlFormTest, RunsTheSelectionOrTheWholeTextWithTheRecordCount)
{
    Editor()->setText("select id from customers;\nselect * from orders");
    const int second = Editor()->positionFromLine(1);
    Editor()->setSelectionRange(second, Editor()->characterCount());
    QSignalSpy finished(Form.get(), &TSqlForm::RunFinished);
    PressRun();
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    // Orders has 4 columns while "select id" would give 1, so a count of 4 shows which statement
    // ran.
    ASSERT_EQ(Model().columnCount(), 4) << "only the selected select ran";
    EXPECT_EQ(Model().rowCount(), 1);
    EXPECT_TRUE(Child<QWidget>(Form.get(), "pnlGrid")->isVisible());
    EXPECT_FALSE(Child<QWidget>(Form.get(), "pnlInfo")->isVisible());
    EXPECT_TRUE(QRegularExpression("^1 record\\(s\\)  \\d+\\.\\d{3} second\\(s\\)$")
                    .match(Form->StatusText())
                    .hasMatch())
        << Form->StatusText().toStdString();
    // Every digit of a wide decimal and of the largest unsigned bigint.
    EXPECT_EQ(Model().CellText(0, 2), "12345678901234567890.0123456789");
    // Both values have more significant digits than a double can hold, so comparing the exact
    // strings shows the values were not passed through floating point.
    EXPECT_EQ(Model().CellText(0, 3), "18446744073709551615");

    // F5 runs as well; a select with a sub-select is no single select and is not counted.
    Editor()->setText("select * from (select 1 as x) t");
    QTest::keyClick(Editor()->textArea(), Qt::Key_F5);
    // The same spy is reused; wait() blocks until a new RunFinished arrives.
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    EXPECT_EQ(Model().CellText(0, 0), "1");
    EXPECT_TRUE(SecondsStatus.match(Form->StatusText()).hasMatch())
        << Form->StatusText().toStdString();

    // Two selects are a script: the last one's rows show.
    Run("select 1 as a; select 2 as b;");
    // Two statements run as a script, and the grid shows the result of the last one, column "b".
    ASSERT_EQ(Model().columnCount(), 1) << Info().toStdString();
    EXPECT_EQ(Model().headerData(0, Qt::Horizontal).toString(), "b");
    EXPECT_EQ(Model().CellText(0, 0), "2");
}

TEST_F(TSqlFormTest, ScriptsCountTheAffectedRows)
{
    Run("update numbers set v = n");
    QStringList lines = Info().split('\n');
    ASSERT_EQ(lines.size(), 2) << Info().toStdString();
    EXPECT_EQ(lines[0], "2500 Affected");
    // The time line ends in a period followed by a trailing space.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3} seconds\\. $").match(lines[1]).hasMatch());
    EXPECT_FALSE(Child<QWidget>(Form.get(), "pnlGrid")->isVisible());

    // One row at a time: the running total shows at each thousand.
    QString script;
    // 2500 one-row updates make a script long enough to report progress while it runs.
    for (int n = 1; n <= 2500; ++n)
        script += QString("update numbers set v = v + 1 where n = %1;\n").arg(n);
    QStringList shown;
    // Records every text the info pane shows, since the final text only holds the total.
    QObject::connect(Child<QPlainTextEdit>(Form.get(), "memInfo"), &QPlainTextEdit::textChanged,
                     Form.get(), [&] { shown << Info(); });
    Run(script);
    // At least one intermediate text must read "Executing... 1000 Affected" or "Executing... 2000
    // Affected".
    EXPECT_TRUE(shown.filter(QRegularExpression("^Executing\\.\\.\\. [12]000 Affected$")).size() >
                0)
        << shown.join(" | ").toStdString();
    EXPECT_EQ(Info().split('\n').value(0), "2500 Affected");
    // The first update set v to n, and each of the 2500 script lines added 1, so sum(v) - sum(n)
    // is 2500.
    EXPECT_EQ(Read("select sum(v) - sum(n) from numbers"), QStringList{"2500"});
}

TEST_F(TSqlFormTest, DefinedValuesAndMacrosArePutIn)
{
    // The scripted answer to the prompt for &city. It includes its own quotes, so it goes into the
    // SQL exactly as typed.
    Context.Dialogs.TextAnswers = {"'London'"};
    // &&t takes the value from the DEFINE line, while &city is asked for through a "Set Value"
    // prompt.
    const QString text = "DEFINE t = customers\nselect name from &&t where city = &city";
    Run(text);
    ASSERT_EQ(Model().rowCount(), 1) << Info().toStdString();
    EXPECT_EQ(Model().CellText(0, 0), "Ada Lovelace");
    EXPECT_EQ(Context.Dialogs.AskCaptions, QStringList{"Set Value"});
    EXPECT_EQ(Context.Dialogs.Texts("ask"), QStringList{"Enter value for \"city\""});
    EXPECT_EQ(Editor()->text(), text) << "the editor keeps what the user wrote";
    // A text that starts with DEFINE runs as a script: no count is asked.
    EXPECT_TRUE(SecondsStatus.match(Form->StatusText()).hasMatch())
        << Form->StatusText().toStdString();
}

TEST_F(TSqlFormTest, AFailingStatementShowsInRedAndEndsTheScript)
{
    // The second statement fails, so the third never runs.
    Run("insert into plain values (1, 1);\nselect * from missing_table;\n"
        "insert into plain values (2, 2)");
    const QStringList lines = Info().split('\n');
    // Info reads: the error, a blank line, "1 Affected" from the first insert, then the time.
    ASSERT_EQ(lines.size(), 4) << Info().toStdString();
    EXPECT_TRUE(lines[0].contains("missing_table' doesn't exist")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "1 Affected");
    const auto *info = Child<QPlainTextEdit>(Form.get(), "memInfo");
    // The error colour; the last line of this test checks that a good run no longer uses it.
    EXPECT_EQ(info->palette().color(QPalette::Text), QColor(0xc6, 0x28, 0x28));
    // Only the first insert's row is there.
    EXPECT_EQ(Read("select a from plain"), QStringList{"1"}) << "the rest did not run";
    // The failing statement's line is marked in the editor.
    const TTextRange line{Editor()->positionFromLine(1), Editor()->positionFromLine(2)};
    EXPECT_EQ(Editor()->errorRange(), line);

    // A failing select, then a good run in black again.
    Run("select nothing from customers");
    // Even a failing select reports "0 Affected" after its error.
    EXPECT_TRUE(Info().startsWith("Unknown column 'nothing'")) << Info().toStdString();
    EXPECT_TRUE(Info().contains("\n0 Affected\n"));
    Run("delete from plain");
    EXPECT_NE(info->palette().color(QPalette::Text), QColor(0xc6, 0x28, 0x28));
}

TEST_F(TSqlFormTest, CopyTakesTheColumnRowCellOrEverything)
{
    // The photo column shows as hexadecimal, so the value x'cafe' copies as "CAFE".
    Run("select id, name, city, photo from customers order by id");
    ASSERT_EQ(Model().rowCount(), 3);
    QClipboard *clipboard = QApplication::clipboard();
    QHeaderView *titles = Grid()->horizontalHeader();
    // A click 5 pixels inside the title of column 1 selects that whole column.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    EXPECT_EQ(Grid()->SelectOptions().Mode, TGridSelectMode::Column);
    Action("actCopyGrid")->trigger();
    // The tab in row 3's name is copied as it is.
    EXPECT_EQ(clipboard->text(), "name\r\nAda Lovelace\r\nGrace Hopper\r\nTab\tName\r\n");

    QHeaderView *numbers = Grid()->verticalHeader();
    // A click on row 0's number selects the row; a row copy has no line ending.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                      QPoint(numbers->width() / 2, numbers->sectionViewportPosition(0) + 3));
    EXPECT_EQ(Grid()->SelectOptions().Mode, TGridSelectMode::Row);
    Action("actCopyGrid")->trigger();
    EXPECT_EQ(clipboard->text(), "1\tAda Lovelace\tLondon\tCAFE");

    ClickCell(1, 2);
    EXPECT_EQ(Grid()->SelectOptions().Mode, TGridSelectMode::Cell);
    Action("actCopyGrid")->trigger();
    EXPECT_EQ(clipboard->text(), "New York");
    ClickCell(2, 2);
    Action("actCopyGrid")->trigger();
    // Row 3 has a NULL city.
    EXPECT_EQ(clipboard->text(), "") << "a NULL cell copies as empty text";

    // The first button child found under the grid is taken as its corner button, which selects
    // everything.
    QAbstractButton *corner = Grid()->findChild<QAbstractButton *>();
    ASSERT_NE(corner, nullptr);
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(Grid()->SelectOptions().Mode, TGridSelectMode::All);
    Action("actCopyGrid")->trigger();
    // Row 2's NULL photo and row 3's empty photo both copy as empty text.
    EXPECT_EQ(clipboard->text(), "id\tname\tcity\tphoto\r\n1\tAda Lovelace\tLondon\tCAFE\r\n"
                                 "2\tGrace Hopper\tNew York\t\r\n3\tTab\tName\t\t\r\n");

    // A binary cell opens the text viewer with its bytes in hexadecimal.
    ClickCell(0, 3);
    // A single click on the binary cell is enough to open the viewer.
    auto *viewer = Form->findChild<TTextViewerForm *>();
    ASSERT_TRUE(viewer && viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Text");
    EXPECT_EQ(Child<QPlainTextEdit>(viewer, "memLog")->toPlainText(), "CAFE");
    EXPECT_EQ(Child<QLabel>(viewer, "lblTextSize")->text(), "2 bytes");
    viewer->close();
}

TEST_F(TSqlFormTest, EditsArePostedInOneTransactionAndReadBackByAnotherClient)
{
    Run("select id, name, city from customers order by id");
    // The select reads one table that has a primary key, so the result can be edited; on failure
    // the model gives its reason.
    ASSERT_TRUE(Model().IsWritable()) << Model().Table().ReadOnlyReason;
    EXPECT_FALSE(Child<QLabel>(Form.get(), "lblReadOnly")->isVisible());
    // Typed into a cell.
    DoubleClickCell(0, 2);
    ASSERT_TRUE(Grid()->IsEditing());
    TypeIntoCell("Paris");
    // Pasted into a row that is not being edited: the paste starts editing it.
    ClickCell(1, 1);
    ASSERT_FALSE(Model().RowChanged(1));
    // The trailing CRLF, as a column copy would produce, does not end up in the cell.
    QApplication::clipboard()->setText("Grace B. Hopper\r\n");
    Action("actPasteGrid")->trigger();
    EXPECT_TRUE(Model().RowChanged(1));
    EXPECT_EQ(Model().CellText(1, 1), "Grace B. Hopper");
    // A new row, and a row deleted.
    Action("nbInsert")->trigger();
    TypeIntoCell("7");
    ASSERT_TRUE(Model().setData(Model().index(3, 1), "New One"));
    ClickCell(2, 0);
    // Deletes row 2, id 3. The fake dialogs answer the confirmation and record its text.
    Action("nbDelete")->trigger();
    EXPECT_EQ(Context.Dialogs.Texts("confirm"), QStringList{"Delete record?"});
    EXPECT_EQ(Read("select name from customers where id = 1"), QStringList{"Ada Lovelace"})
        << "nothing is written before the post";

    // The first argument of PostFinished tells whether the post succeeded.
    QSignalSpy posted(Form.get(), &TSqlForm::PostFinished);
    Action("nbPost")->trigger();
    ASSERT_TRUE(posted.wait(WaitMilliseconds));
    EXPECT_TRUE(posted[0][0].toBool()) << Info().toStdString();
    // Id 3 is gone and id 7 has been added with a NULL city, so the edit, paste, insert and delete
    // were all written.
    EXPECT_EQ(Read("select id, name, city from customers order by id"),
              (QStringList{"1\tAda Lovelace\tParis", "2\tGrace B. Hopper\tNew York",
                           "7\tNew One\tNULL"}));
    // Three rows to start, one inserted and one deleted, leaves 3.
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_FALSE(Model().HasChanges());
    EXPECT_FALSE(Action("nbPost")->isEnabled());

    // A post the server refuses changes nothing and shows why, in red, beside the grid.
    ASSERT_TRUE(Model().setData(Model().index(0, 1), "Ada King"));
    // Id 7 already exists, so the server refuses the post. The rename of id 1, posted with it, is
    // not written either.
    ASSERT_TRUE(Model().setData(Model().index(1, 0), "7"));
    Action("nbPost")->trigger();
    ASSERT_TRUE(posted.wait(WaitMilliseconds));
    EXPECT_FALSE(posted[1][0].toBool());
    EXPECT_TRUE(Info().contains("Duplicate entry '7'")) << Info().toStdString();
    EXPECT_TRUE(Child<QWidget>(Form.get(), "pnlInfo")->isVisible());
    EXPECT_TRUE(Child<QWidget>(Form.get(), "pnlGrid")->isVisible());
    EXPECT_TRUE(Model().HasChanges());
    EXPECT_EQ(Read("select name from customers where id = 1"), QStringList{"Ada Lovelace"});
    // Cancel discards the refused changes and brings back the values that were read.
    Action("nbCancel")->trigger();
    EXPECT_EQ(Model().CellText(0, 1), "Ada Lovelace");
}

TEST_F(TSqlFormTest, RowsNoKeyNamesAreReadOnlyWithANotice)
{
    // Each select gives rows that cannot be written back, each for a different reason in the
    // notice.
    const struct
    {
        const char *Sql;
        const char *Notice;
    } cases[] = {
        {"select c.id, o.total from customers c join orders o on o.customer_id = c.id",
         "the columns come from more than one table"},
        {"select id, upper(name) from customers", "is computed, not read from a table"},
        {"select * from plain", "has no primary key or unique key"},
    };
    // Gives plain a row, so its select has a cell to double-click.
    Run("insert into plain values (1, 2)");
    for (const auto &item : cases) {
        SCOPED_TRACE(item.Sql);
        Run(item.Sql);
        ASSERT_GT(Model().rowCount(), 0);
        auto *notice = Child<QLabel>(Form.get(), "lblReadOnly");
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().startsWith("Read-only: ")) << notice->text().toStdString();
        EXPECT_TRUE(notice->text().contains(item.Notice)) << notice->text().toStdString();
        EXPECT_FALSE(Action("nbInsert")->isEnabled());
        EXPECT_FALSE(Action("actPasteGrid")->isEnabled());
        // Editing is refused both through the grid and through the model.
        DoubleClickCell(0, 1);
        EXPECT_FALSE(Grid()->IsEditing());
        EXPECT_FALSE(Model().setData(Model().index(0, 1), "x"));
    }
}

TEST_F(TSqlFormTest, StopEndsALongStatementOnTheServer)
{
    // The timer fires every 20 ms only while the event loop runs, so the tick count shows the
    // window was not blocked.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    Editor()->setText("select sleep(30)");
    QSignalSpy finished(Form.get(), &TSqlForm::RunFinished);
    PressRun();
    // Gives the statement time to reach the server before Stop is pressed.
    QTest::qWait(500);
    ASSERT_TRUE(Form->IsBusy());
    EXPECT_FALSE(Action("actRunSql")->isEnabled());
    auto *stop = Child<QToolButton>(Form.get(), "tbBreak");
    ASSERT_TRUE(stop->isEnabled());
    const auto stopped = std::chrono::steady_clock::now();
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(5000));
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    // Stop must end the run well within the 30 seconds the statement would sleep.
    EXPECT_LT(seconds, 2.5);
    EXPECT_GT(ticks, 10) << "the window kept working during the statement";
    // The form may stay busy for a moment after RunFinished.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->IsBusy(); }, 3000));
    EXPECT_TRUE(Action("actRunSql")->isEnabled());
    // The window's connection serves the next statement at once.
    Run("select 42");
    EXPECT_EQ(Model().CellText(0, 0), "42");
}

TEST_F(TSqlFormTest, LargeResultsAreReadAsTheGridScrolls)
{
    // Fills a 100000-row table through a separate connection.
    ConnectMysql(*Server, SqlSchema)
        ->ExecSQL("create table big (id int primary key, label varchar(30)) "
                  "select seq as id, concat('row ', seq) as label from seq_1_to_100000");
    Run("select * from big order by id");
    // Checks that the model stays consistent while rows are fetched on demand, and reports
    // failures through QtTest.
    QAbstractItemModelTester tester(&Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // At first only the first chunk is read, even though the status already gives the full count
    // of 100000.
    EXPECT_EQ(Model().rowCount(), TSqlResultModel::FirstChunkRows);
    EXPECT_TRUE(Form->StatusText().startsWith("100000 record(s)  "))
        << Form->StatusText().toStdString();
    QSignalSpy fetched(Form.get(), &TSqlForm::RowsFetched);
    // Each scroll to the bottom fetches more rows; up to 20 tries are made to reach 5000.
    for (int attempt = 0; attempt < 20 && Model().rowCount() < 5000; ++attempt) {
        Grid()->scrollToBottom();
        ASSERT_TRUE(fetched.wait(WaitMilliseconds)) << Model().rowCount();
    }
    const int rows = Model().rowCount();
    EXPECT_GE(rows, 5000);
    EXPECT_LT(rows, 100000) << "only what was scrolled to is read";
    // The id equals row + 1 at the start, across early rows and at the last row fetched.
    for (const int row : {0, 199, 200, rows - 1})
        EXPECT_EQ(Model().CellText(row, 0), QString::number(row + 1));
    // Copying a column takes every row, not only those read so far.
    QHeaderView *titles = Grid()->horizontalHeader();
    // Selects column 0; copying it makes the form read the rest of the result first.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2));
    Action("actCopyGrid")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Model().AtEnd() && !Form->IsBusy(); },
                                WaitMilliseconds));
    const QString copied = QApplication::clipboard()->text();
    // One title line plus 100000 rows, each line ending in CRLF.
    EXPECT_EQ(copied.count("\r\n"), 100001);
    EXPECT_TRUE(copied.endsWith("\r\n99999\r\n100000\r\n"));
    // "Last record" goes to the last row.
    Action("nbLast")->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Model().AtEnd() && !Form->IsBusy(); }, WaitMilliseconds));
    EXPECT_EQ(Model().rowCount(), 100000);
    EXPECT_EQ(Grid()->currentIndex().row(), 99999);
    EXPECT_EQ(Model().CellText(99999, 1), "row 100000");
    EXPECT_TRUE(Form->StatusText().startsWith("100000 record(s)  "));
}

TEST_F(TSqlFormTest, SqlFilesAreSavedAndLoadedAndListed)
{
    // The folder and its files are removed when the test ends.
    QTemporaryDir folder;
    const QString saved = folder.filePath("saved.sql");
    Context.Dialogs.FileAnswer = saved;
    Action("actSave")->trigger();
    // Nothing is shown and nothing is saved while the editor is empty.
    EXPECT_TRUE(Context.Dialogs.Shown.empty()) << "an empty editor is not saved";
    Editor()->setText("select 'ü';\n-- done\n");
    Action("actSave")->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "select 'ü';\n-- done\n");
    EXPECT_EQ(Context.Dialogs.Texts("message"), QStringList{"Sql File \"" + saved + "\" Saved"});

    const QString other = folder.filePath("other.sql");
    QFile write(other);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly));
    write.write("select 2");
    write.close();
    Context.Dialogs.FileAnswer = other;
    Action("actLoad")->trigger();
    EXPECT_EQ(Editor()->text(), "select 2");
    // The recent-file list puts the newest file first; the list may hold more than these two
    // entries.
    const TStringList recent = TMruList(TSqlForm::SqlFileListKey).Items();
    ASSERT_GE(recent.Count(), 2);
    EXPECT_EQ(QString::fromStdString(recent[0]), other);
    EXPECT_EQ(QString::fromStdString(recent[1]), saved);

    Context.Dialogs.FileAnswer = folder.filePath("missing.sql");
    Action("actLoad")->trigger();
    // A file that does not exist gives an error, and the editor keeps its text.
    EXPECT_TRUE(Context.Dialogs.Texts("error").value(0).startsWith("Cannot read \""));
    EXPECT_EQ(Editor()->text(), "select 2");

    Action("actWrap")->trigger();
    EXPECT_TRUE(Editor()->wordWrap());
    // The grid's font is chosen and kept for the next window.
    Context.Dialogs.FontAnswer = QFont("DejaVu Serif", 13);
    Action("Font1")->trigger();
    EXPECT_EQ(Grid()->font().family(), "DejaVu Serif");
    // A second form built from the same context starts with the font that was chosen.
    TSqlForm next(Context.Dialogs, Context.WindowState);
    EXPECT_EQ(Child<TPanDBGrid>(&next, "SqlGrid")->font().pointSize(), 13);
}

TEST(TSqlFormInMainWindow, TreeOpensSqlWindowsThatRunAndCloseWithTheLogoff)
{
    // The test needs both servers and skips or fails without them.
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    CreateUiFixture(mysql, mongo);
    TAppSettings::ShowLaunch = false;
    TUiTestContext context;
    TMainForm form(*context.Context);
    ShowMainForm(form);
    LogOnMainForm(form, mysql, mongo);
    auto *tree = Child<QTreeWidget>(&form, "tvSourceDB");
    // The fixture schema must show exactly one customers item in the tree.
    const QList<QTreeWidgetItem *> found = tree->findItems("customers", Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QRect item = tree->visualItemRect(found.first());
    // A click and then a double click on the table open a SQL window that selects from it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_EQ(form.Pager().PageCount(), 1);
    auto *tabs = Child<QTabBar>(&form, "pgcChild");
    EXPECT_EQ(tabs->tabText(0), "Source MySQL: select * from `tarvelox_ui`.`customers`");
    auto *sql = qobject_cast<TSqlForm *>(form.Pager().PageForm(0));
    ASSERT_NE(sql, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([sql] { return sql->ResultModel().rowCount() == 2; }, WaitMilliseconds));
    EXPECT_TRUE(sql->StatusText().startsWith("2 record(s)  "));
    SaveScreenshot(&form, "SqlForm_Result");

    // A new window from the menu runs in the schema the tree shows.
    Child<QAction>(&form, "actQuerySource")->trigger();
    // The menu action opens a second, empty query window.
    ASSERT_EQ(form.Pager().PageCount(), 2);
    EXPECT_EQ(tabs->tabText(1), "Source MySQL: Query");
    auto *second = qobject_cast<TSqlForm *>(form.Pager().PageForm(1));
    ASSERT_NE(second, nullptr);
    Child<TCodeEditor>(second, "edtSql")
        ->setText("select name, city\n  from customers\n where region = 'North'");
    QSignalSpy finished(second, &TSqlForm::RunFinished);
    second->RunSql();
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    // The info pane must name the column region; the screenshot below records this error view.
    EXPECT_TRUE(Child<QPlainTextEdit>(second, "memInfo")->toPlainText().contains("region"));
    SaveScreenshot(&form, "SqlForm_Error");

    // A SQL file through the open dialog.
    QTemporaryDir folder;
    QFile file(folder.filePath("report.sql"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select count(*) from orders");
    file.close();
    context.Dialogs.FileAnswer = file.fileName();
    // Opening a file through the dialog answer adds a third window named after the file.
    Child<QAction>(&form, "actOpenSql")->trigger();
    ASSERT_EQ(form.Pager().PageCount(), 3);
    EXPECT_EQ(tabs->tabText(2), "Source MySQL: report.sql");
    EXPECT_EQ(Child<TCodeEditor>(form.Pager().PageForm(2), "edtSql")->text(),
              "select count(*) from orders");

    // The tree's pop-up menu.
    auto *menu = Child<QMenu>(&form, "pmDBTree");
    // The menu opens at the item, and the test waits until it is shown before taking the
    // screenshot.
    menu->popup(tree->viewport()->mapToGlobal(item.center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    SaveScreenshot(menu, "DBTreePopup");
    menu->hide();

    // Logoff closes every window at once, but the logged-on state ends only later, so the test
    // waits for it.
    form.Logoff();
    EXPECT_EQ(form.Pager().PageCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.IsLoggedOn(); }, WaitMilliseconds));
}
