// The MongoDB query window against the test server, driven by its controls: results, status
// texts, confirmations, query files, stop, "load more" and the modal window.

#include "ScreenshotSupport.h"
#include "UCodeEditor.h"
#include "UMongoAccessPoints.h"
#include "UMongoConnection.h"
#include "UMongoLogonOption.h"
#include "UMongoQueryForm.h"
#include "UMongoWire.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each SetUp drops and refills this database, and it is also the database the form logs on to, so
// the form and the fixture's direct commands see the same collections.
constexpr const char *QueryDatabase = "tarvelox_query_ui";
// Upper bound for one run to send RunFinished. The modal test's fallback timer waits twice this
// long.
constexpr int WaitMilliseconds = 30000;

// "First " (or not), the count, the seconds as a decimal number and what follows.
QRegularExpression statusPattern(const QString &first, int count, const QString &rest = {})
{
    // Both texts are escaped; only the count and the time vary. Example: statusPattern("First ",
    // 2) matches "First 2 records in 0.013 seconds. " including the trailing space, because `rest`
    // follows ". " and the pattern is anchored with $. With an empty `first` the text must start
    // with the digits, so "First 20 records ..." does not match statusPattern("", 20).
    return QRegularExpression("^" + QRegularExpression::escape(first) + QString::number(count) +
                              " records in \\d+\\.\\d{3} seconds\\. " +
                              QRegularExpression::escape(rest) + "$");
}

// Each test gets a fresh fixture. All forms made in one test share m_context, so whatever one form
// leaves in Target, Dialogs or WindowState is seen by the forms made after it.
class TMongoQueryFormTest : public testing::Test
{
protected:
    // Copies the test server's logon details into the target's logon option, which every form
    // built by newForm then uses. It then resets the data to three orders: _id 1 and 3 with status
    // "A" (totals 12.5 and 30), and _id 2 with status "B".
    void SetUp() override
    {
        TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
        m_mongo = mongo;
        TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
        option.Host = m_mongo.Host;
        option.Port = m_mongo.Port;
        option.Username = m_mongo.User;
        option.Password = m_mongo.Password;
        option.AuthDatabase = m_mongo.AuthDatabase;
        option.Database = QueryDatabase;
        // Dropping first removes collections that other tests create ("numbers", "typed", "big").
        // It also prevents the insert below from failing on duplicate _id values 1 to 3.
        command("{dropDatabase: 1}");
        command("{insert: \"orders\", documents: [{_id: 1, status: \"A\", total: 12.5}, "
                "{_id: 2, status: \"B\", total: 8}, {_id: 3, status: \"A\", total: 30}]}");
    }

    std::string command(const std::string &json)
    {
        // Runs the JSON command outside any form and returns the server's reply as text.
        return RunOnDatabase(m_mongo, QueryDatabase, json);
    }

    // Documents {_id: i, n: i, text: padding} for i below count.
    void insertNumbers(const std::string &collection, int count, int padding = 0)
    {
        const std::string text(static_cast<size_t>(padding), 'x');
        // Sends at most 5000 documents per insert command. For example, 30000 documents take six
        // commands and 1500 take one. The padding makes every document carry `padding` copies of
        // 'x'.
        for (int start = 0; start < count; start += 5000) {
            std::string documents;
            for (int i = start; i < std::min(count, start + 5000); ++i)
                documents += (documents.empty() ? "" : ",") + std::string("{_id: ") +
                             std::to_string(i) + ", n: " + std::to_string(i) + ", text: \"" +
                             text + "\"}";
            command("{insert: \"" + collection + "\", documents: [" + documents + "]}");
        }
    }

    std::string countOf(const std::string &collection)
    {
        // Returns the digits of the reply's "n" field, for example "3" for the fixture's orders.
        // When the reply has no "n", the whole reply is returned, so a failed comparison prints
        // the server's answer.
        const std::string reply = command("{count: \"" + collection + "\"}");
        const QRegularExpressionMatch match =
            QRegularExpression("\"n\"\\s*:\\s*(\\d+)").match(QString::fromStdString(reply));
        return match.hasMatch() ? match.captured(1).toStdString() : reply;
    }

    std::unique_ptr<TMongoQueryForm> newForm()
    {
        // The form works on the fixture's Target, Dialogs and WindowState. Dialogs records and
        // answers the confirmations, messages and file choices the tests check.
        auto form = std::make_unique<TMongoQueryForm>(m_context.Target, m_context.Dialogs,
                                                      m_context.WindowState);
        form->resize(900, 620);
        form->show();
        // Keys and clicks are sent only once the window is exposed, so they reach visible widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // Types the text as a user does and runs it with the key.
    void run(TMongoQueryForm &form, const QString &text, Qt::Key key = Qt::Key_F8)
    {
        TCodeEditor *editor = Child<TCodeEditor>(&form, "edtQuery");
        editor->setText(text);
        editor->setFocus();
        // The spy exists before the key press, so a run that finishes inside keyClick is still
        // counted.
        QSignalSpy finished(&form, &TMongoQueryForm::RunFinished);
        QTest::keyClick(editor, key);
        // A text the window cannot read starts nothing.
        if (finished.count() == 0 && !form.IsRunning())
            return;
        // The first operand covers a run that already finished. Otherwise the call waits up to
        // WaitMilliseconds and reports the query text on timeout.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(WaitMilliseconds)) << text.toStdString();
    }

    static QString memo(const TMongoQueryForm &form)
    {
        // The read-only result pane. It holds "Empty" when a find returns nothing.
        return Child<TCodeEditor>(&form, "memJson")->text();
    }

    // Results that are documents (a command's reply is one as well).
    static qsizetype documentsIn(const TMongoQueryForm &form)
    {
        // Counts lines that are exactly "{". Each document shown as a result starts such a line,
        // so the fixture's three orders give 3.
        return memo(form).count(QRegularExpression("^\\{$", QRegularExpression::MultilineOption));
    }

    TTestServer m_mongo;
    TUiTestContext m_context;
};

// A getMore on a cursor the server no longer has fails with "not found".
bool serverHasCursor(const TTestServer &mongo, const std::string &collection, qint64 cursorID)
{
    // Uses a connection of its own, so the form's connection and cursor state are left alone.
    const std::unique_ptr<TMongoConnection> connection = ConnectToDatabase(mongo, QueryDatabase);
    const PBSONDocument command = NewBSONDocument();
    command->SetElement("getMore", TVariant::FromInt64(cursorID));
    command->SetElement("collection", TVariant::FromString(collection));
    // Asks for at most one document. The call is only needed to learn whether the cursor still
    // exists.
    command->SetElement("batchSize", TVariant::FromInt32(1));
    try {
        // An answer means the cursor is still open. A command error is expected to say "not
        // found"; any other exception type propagates to the test.
        connection->Wire()->Command(command);
        return true;
    } catch (const EMongoCommandError &error) {
        EXPECT_NE(error.Message().find("not found"), std::string::npos) << error.Message();
        return false;
    }
}

} // namespace

TEST_F(TMongoQueryFormTest, FindsCommandsAndErrorsShowTheirResultsAndStatus)
{
    // Sixty documents with n from 0 to 59, so limits of 20 and 50 can each be checked against a
    // larger collection.
    insertNumbers("numbers", 60);
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    // The cases run one after another in the same form. Each checks the result pane, the number of
    // documents shown and the status text. A limit of 20 on 60 documents reports "First 20". A
    // filter matching exactly 50 documents with limit(50) reports "50 records" without "First ".
    // count and distinct show their value with zero documents. db.stats shows one reply document.
    // The mapReduce text is refused before any run, and the $where find ends in a server error
    // with no status.
    EXPECT_EQ(form->windowTitle(), "Query");
    EXPECT_TRUE(Child<TCodeEditor>(form.get(), "memJson")->isReadOnly());
    const struct
    {
        const char *Text;
        const char *MemoHas; // nullptr: the memo is "Empty"
        int Documents;
        QRegularExpression Status; // empty pattern: no status
        const char *Screenshot;
    } cases[] = {
        {"db.orders.find({status: \"A\"}, {status: 1, total: 1})", "\"total\": 30", 2,
         statusPattern("First ", 2), "MongoQueryForm_Find"},
        {"db.orders.find({status: \"Z\"})", nullptr, 0, statusPattern("First ", 0), nullptr},
        {"db.numbers.find().limit(20)", "\"n\": 19", 20, statusPattern("First ", 20), nullptr},
        {"db.numbers.find({n: {$lt: 50}}).limit(50)", "\"n\": 49", 50, statusPattern("", 50),
         nullptr},
        {"db.orders.count()", "3", 0, statusPattern("First ", 0), nullptr},
        {"db.orders.distinct(\"status\")", "[\"A\", \"B\"]", 0, statusPattern("First ", 0),
         nullptr},
        {"db.stats()", "\"db\": \"tarvelox_query_ui\"", 1, statusPattern("First ", 0),
         "MongoQueryForm_Command"},
        {"db.orders.mapReduce(function () {}, function () {})", "Cannot run the query text: ", 0,
         QRegularExpression(), nullptr},
        {"db.orders.find({$where: \"this.total > 10\"})", "$where", 0, QRegularExpression(),
         "MongoQueryForm_Error"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        QSignalSpy finished(form.get(), &TMongoQueryForm::RunFinished);
        run(*form, testCase.Text);
        // A text the window cannot read goes nowhere: no run starts.
        const bool unread = QString(testCase.MemoHas).startsWith("Cannot run the query text");
        EXPECT_EQ(finished.count(), unread ? 0 : 1);
        if (testCase.MemoHas)
            EXPECT_TRUE(memo(*form).contains(testCase.MemoHas)) << memo(*form).toStdString();
        else
            EXPECT_EQ(memo(*form), "Empty");
        EXPECT_EQ(documentsIn(*form), testCase.Documents);
        if (testCase.Status.pattern().isEmpty())
            EXPECT_EQ(form->StatusText(), "");
        else
            EXPECT_TRUE(testCase.Status.match(form->StatusText()).hasMatch())
                << form->StatusText().toStdString();
        // Whatever the outcome, once a run ends Run is enabled again and Stop is disabled.
        EXPECT_TRUE(Child<QAction>(form.get(), "actRunQuery")->isEnabled());
        EXPECT_FALSE(Child<QAction>(form.get(), "actStopExecute")->isEnabled());
        if (testCase.Screenshot)
            SaveScreenshot(form.get(), testCase.Screenshot);
    }
    // Nothing in the cases above writes data, so no dialog may have been shown.
    EXPECT_TRUE(m_context.Dialogs.Shown.empty()) << "reads ask nothing";

    // F5 runs the selection alone.
    TCodeEditor *editor = Child<TCodeEditor>(form.get(), "edtQuery");
    // "db.orders.count()" is 17 characters long, so the newline sits at index 17 and the selection
    // runs from 18 to the end, which is the find alone.
    const QString text = "db.orders.count()\ndb.orders.find({status: \"B\"})";
    editor->setText(text);
    editor->setSelectionRange(static_cast<int>(text.indexOf('\n')) + 1,
                              static_cast<int>(text.size()));
    QSignalSpy finished(form.get(), &TMongoQueryForm::RunFinished);
    QTest::keyClick(editor, Qt::Key_F5);
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    // Running count() would show no documents. One document with status "B" shows that only the
    // selected find ran.
    EXPECT_EQ(documentsIn(*form), 1);
    EXPECT_TRUE(memo(*form).contains("\"status\": \"B\""));
}

TEST_F(TMongoQueryFormTest, ResultsShowBsonTypesAsRelaxedOrCanonicalExtendedJson)
{
    {
        // Written through the window, whose shell notation has the BSON types.
        const std::unique_ptr<TMongoQueryForm> form = newForm();
        // The insert is a write, so the form asks first. The recorded answer "yes" lets it run.
        m_context.Dialogs.ConfirmAnswer = true;
        run(*form, "db.typed.insertOne({_id: ObjectId(\"5f1d7a3b9c8e4a0012345678\"), "
                   "at: ISODate(\"1985-01-01T00:00:00Z\"), count: NumberLong(7), ratio: 1.5, "
                   "small: 3, tags: [\"a\", \"b\"]})");
        // Checked through a direct count, not through the form. The closing brace of the block
        // destroys this form before the mode cases create new ones.
        ASSERT_EQ(countOf("typed"), "1") << memo(*form).toStdString();
    }
    const struct
    {
        int Mode;
        QStringList MemoHas;
        const char *Screenshot;
    } cases[] = {
        {0,
         {R"("_id": {"$oid": "5f1d7a3b9c8e4a0012345678"})",
          R"("at": {"$date": "1985-01-01T00:00:00.000Z"})", R"("count": 7)", R"("ratio": 1.5)",
          R"("small": 3)", R"("tags": ["a", "b"])"},
         "MongoQueryForm_RelaxedJson"},
        {1,
         {R"("_id": {"$oid": "5f1d7a3b9c8e4a0012345678"})",
          R"("at": {"$date": {"$numberLong": "473385600000"}})",
          R"("count": {"$numberLong": "7"})", R"("ratio": {"$numberDouble": "1.5"})",
          R"("small": {"$numberInt": "3"})", R"("tags": ["a", "b"])"},
         "MongoQueryForm_CanonicalJson"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Mode);
        {
            const std::unique_ptr<TMongoQueryForm> form = newForm();
            auto *mode = Child<QComboBox>(form.get(), "cbbJsonMode");
            mode->setCurrentIndex(testCase.Mode);
            // CanonicalJson follows the combo box, and is true only for index 1.
            EXPECT_EQ(form->CanonicalJson(), testCase.Mode == 1);
            run(*form, "db.typed.find()");
            for (const QString &expected : testCase.MemoHas)
                EXPECT_TRUE(memo(*form).contains(expected)) << expected.toStdString() << "\n"
                                                            << memo(*form).toStdString();
            // Results are Extended JSON only, never the shell notation used in the query text.
            EXPECT_FALSE(memo(*form).contains("ObjectID(")) << memo(*form).toStdString();
            SaveScreenshot(form.get(), testCase.Screenshot);
        }
        // A new window starts with the choice the user made last.
        const std::unique_ptr<TMongoQueryForm> reopened = newForm();
        EXPECT_EQ(Child<QComboBox>(reopened.get(), "cbbJsonMode")->currentIndex(), testCase.Mode);
    }
    // Ends with index 0 chosen, so the mode remembered after this test is relaxed.
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    Child<QComboBox>(form.get(), "cbbJsonMode")->setCurrentIndex(0);
}

TEST_F(TMongoQueryFormTest, WritesAndDropsRunOnlyAfterTheUserSaidYes)
{
    // One form runs all the cases in order, and each count depends on the cases before it: 3
    // before the first insert, 4 after the accepted insert of _id 9, 2 after deleteMany removes
    // _id 1 and 3, and "0" once the collection is dropped.
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    const struct
    {
        const char *Text;
        bool Answer;
        const char *Question;
        const char *CountAfter; // of "orders"; "0" once dropped
    } cases[] = {
        {"db.orders.insertOne({_id: 9, status: \"C\"})", false,
         "Run insertOne into the collection \"orders\"?", "3"},
        {"db.orders.insertOne({_id: 9, status: \"C\"})", true,
         "Run insertOne into the collection \"orders\"?", "4"},
        {"db.orders.deleteMany({status: \"A\"})", false,
         "Run deleteMany on the collection \"orders\" with the filter {\"status\":\"A\"}?", "4"},
        {"db.orders.deleteMany({status: \"A\"})", true,
         "Run deleteMany on the collection \"orders\" with the filter {\"status\":\"A\"}?", "2"},
        {"db.orders.drop()", false, "Drop collection orders?", "2"},
        {"db.orders.drop()", true, "Drop collection orders?", "0"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        // Only this case's question should be found by Texts("confirm").
        m_context.Dialogs.Shown.clear();
        m_context.Dialogs.ConfirmAnswer = testCase.Answer;
        // Lets a declined case show that the result pane was left unchanged.
        const QString before = memo(*form);
        if (testCase.Answer) {
            run(*form, testCase.Text);
            EXPECT_TRUE(memo(*form).contains("\"ok\": 1")) << memo(*form).toStdString();
            EXPECT_TRUE(statusPattern("First ", 0).match(form->StatusText()).hasMatch());
        } else {
            // A declined write starts no run and sends no RunFinished. The Run button is clicked
            // directly and nothing is awaited.
            Child<TCodeEditor>(form.get(), "edtQuery")->setText(testCase.Text);
            Child<QToolButton>(form.get(), "tbRun")->click();
            EXPECT_FALSE(form->IsRunning()) << "nothing starts";
            EXPECT_EQ(memo(*form), before);
            EXPECT_EQ(form->StatusText(), "Cancelled: nothing was sent to the server.");
        }
        // The question names the operation and the collection. For deleteMany it also gives the
        // filter as compact JSON.
        EXPECT_EQ(m_context.Dialogs.Texts("confirm"), QStringList{testCase.Question});
        EXPECT_EQ(countOf("orders"), testCase.CountAfter);
    }
}

TEST_F(TMongoQueryFormTest, QueryFilesAreSavedAndLoadedAndTheEditorWraps)
{
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    TCodeEditor *editor = Child<TCodeEditor>(form.get(), "edtQuery");
    QTemporaryDir folder;
    const QString fileName = folder.filePath("orders.mq");
    // The file dialog's answer is used by both Save and Load below.
    m_context.Dialogs.FileAnswer = fileName;

    // An empty editor has nothing to save.
    Child<QToolButton>(form.get(), "tbSave")->click();
    // Saving an empty editor writes no file and shows no dialog, not even the save dialog.
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_TRUE(m_context.Dialogs.Shown.empty());

    // The non-ASCII characters in the line comment check that the file is written and read back as
    // UTF-8.
    const QString text = "db.orders.find({status: \"A\"})\n  .sort({total: -1}) // größte zuerst";
    editor->setText(text);
    Child<QToolButton>(form.get(), "tbSave")->click();
    QFile saved(fileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), text);
    EXPECT_EQ(m_context.Dialogs.Texts("message"),
              QStringList{"Mongo Query File \"" + fileName + "\" Saved"});

    // Clear empties the editor, so the loaded text must come from the file.
    Child<QToolButton>(form.get(), "tbClear")->click();
    EXPECT_TRUE(editor->isEmpty());
    Child<QToolButton>(form.get(), "tbLoad")->click();
    EXPECT_EQ(editor->text(), text);

    m_context.Dialogs.FileAnswer = folder.filePath("missing.mq");
    Child<QToolButton>(form.get(), "tbLoad")->click();
    ASSERT_EQ(m_context.Dialogs.Texts("error").size(), 1);
    // A failed load reports the path and keeps the editor's text as it was.
    EXPECT_TRUE(m_context.Dialogs.Texts("error")[0].startsWith("Cannot open " +
                                                               folder.filePath("missing.mq")));
    EXPECT_EQ(editor->text(), text);

    auto *wrap = Child<QToolButton>(form.get(), "btnWrap");
    EXPECT_FALSE(editor->wordWrap());
    wrap->click();
    EXPECT_TRUE(editor->wordWrap());
    wrap->click();
    EXPECT_FALSE(editor->wordWrap());
}

TEST_F(TMongoQueryFormTest, StopEndsALongFindReleasesItsCursorAndTheWindowStaysResponsive)
{
    constexpr int Count = 30000;
    // 30000 documents, each padded with 400 characters, so the find still has batches to fetch
    // when Stop is clicked.
    insertNumbers("big", Count, 400);
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    int ticks = 0;
    // Ticks every 5 ms on the GUI thread. The count can only rise while the event loop runs.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    TCodeEditor *editor = Child<TCodeEditor>(form.get(), "edtQuery");
    editor->setText(QString("db.big.find().limit(%1)").arg(Count));
    QSignalSpy finished(form.get(), &TMongoQueryForm::RunFinished);
    Child<QToolButton>(form.get(), "tbRun")->click();
    ASSERT_TRUE(form->IsRunning());
    // Reset after the click, so only ticks that come during the run are counted.
    ticks = 0;
    EXPECT_EQ(form->StatusText(), "Running ...");
    // A nonzero ID means the first batch has arrived and the server holds a cursor with more to
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OpenCursorID() != 0; }, WaitMilliseconds));
    const qint64 cursorID = form->OpenCursorID();
    auto *stop = Child<QToolButton>(form.get(), "tbBreak");
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(form.get(), "tbRun")->isEnabled());
    const int ticksBefore = ticks;
    stop->click();
    // Stop may end the run at once or a little later, which is why both cases are accepted.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(WaitMilliseconds));
    EXPECT_GT(ticksBefore, 0) << "the GUI thread is free while the find runs";

    const qsizetype shown = documentsIn(*form);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, Count);
    // The status gives the number of documents actually shown, followed by the stop note.
    EXPECT_TRUE(statusPattern("First ", static_cast<int>(shown), "Stopped: the rest was not read.")
                    .match(form->StatusText())
                    .hasMatch())
        << form->StatusText().toStdString();
    EXPECT_EQ(form->OpenCursorID(), 0);
    // The form's cursor must be gone on the server too, not just forgotten by the form.
    EXPECT_FALSE(serverHasCursor(m_mongo, "big", cursorID));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(form.get(), "btnLoadMore")->isVisible());

    // The window goes on: the next run works on the same connection.
    run(*form, "db.big.find({n: 7}, {n: 1})");
    EXPECT_EQ(documentsIn(*form), 1);
}

TEST_F(TMongoQueryFormTest, AFindWithoutALimitShowsAThousandAndLoadsMoreOnRequest)
{
    // 1500 documents: more than the 1000 a find without a limit shows at first.
    insertNumbers("numbers", 1500);
    const std::unique_ptr<TMongoQueryForm> form = newForm();
    run(*form, "db.numbers.find().sort({n: 1})");
    EXPECT_EQ(documentsIn(*form), 1000);
    EXPECT_TRUE(
        statusPattern("First ", 1000, "More documents may follow: Load More reads the next 1000.")
            .match(form->StatusText())
            .hasMatch())
        << form->StatusText().toStdString();
    auto *loadMore = Child<QToolButton>(form.get(), "btnLoadMore");
    ASSERT_TRUE(loadMore->isVisible());
    ASSERT_TRUE(loadMore->isEnabled());
    const qint64 cursorID = form->OpenCursorID();
    EXPECT_NE(cursorID, 0);

    QSignalSpy finished(form.get(), &TMongoQueryForm::RunFinished);
    loadMore->click();
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    // The next batch is appended to the first: 1000 + 500 = 1500, ending with n 1499 because of
    // the sort.
    EXPECT_EQ(documentsIn(*form), 1500);
    EXPECT_TRUE(memo(*form).contains("\"n\": 1499"));
    // With no "First " and the cursor ID at 0, the cursor has been read to the end and closed on
    // the server.
    EXPECT_TRUE(statusPattern("", 1500).match(form->StatusText()).hasMatch())
        << form->StatusText().toStdString();
    EXPECT_FALSE(loadMore->isVisible());
    EXPECT_EQ(form->OpenCursorID(), 0);
    EXPECT_FALSE(serverHasCursor(m_mongo, "numbers", cursorID));

    // A next page that fails keeps the pages shown and says why.
    run(*form, "db.numbers.find()");
    ASSERT_TRUE(loadMore->isVisible());
    // Kills the form's open cursor from a second connection, so the next Load More fails.
    const PBSONDocument kill = NewBSONDocument();
    auto cursors = TVariantArray::Create(varInt64, 1);
    cursors->Items()[0].SetInt64(form->OpenCursorID());
    kill->SetElement("killCursors", TVariant::FromString("numbers"));
    kill->SetElement("cursors", TVariant::FromArray(std::move(cursors)));
    ConnectToDatabase(m_mongo, QueryDatabase)->Wire()->Command(kill);
    loadMore->click();
    ASSERT_TRUE(finished.wait(WaitMilliseconds));
    // The failed page adds nothing: the first 1000 documents stay, and the button is hidden.
    EXPECT_EQ(documentsIn(*form), 1000);
    EXPECT_TRUE(form->StatusText().startsWith("Load More failed: "))
        << form->StatusText().toStdString();
    EXPECT_FALSE(loadMore->isVisible());
}

TEST_F(TMongoQueryFormTest, TheModalWindowRunsItsTextUntilTheUserClosesIt)
{
    QString title;
    QString shownMemo;
    QString status;
    // Looks at the window while it is shown, then closes it as a user does.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = QApplication::activeModalWidget();
                return dialog && dialog->objectName() == "MongoQueryModal";
            },
            5000);
        ASSERT_TRUE(shown) << "no modal query window";
        auto *form = Child<TMongoQueryForm>(dialog, "MongoQueryForm");
        // The form is embedded in the dialog as a child widget, not a window of its own.
        EXPECT_TRUE(form && !form->isWindow()) << "a part of the dialog";
        if (form && QTest::qWaitFor([&] { return !form->IsRunning(); }, WaitMilliseconds)) {
            title = dialog->windowTitle();
            shownMemo = memo(*form);
            status = form->StatusText();
            SaveScreenshot(dialog, "MongoQueryModal");
        }
        Child<QDialogButtonBox>(dialog, "bbxQuery")->button(QDialogButtonBox::Close)->click();
    });
    // Whatever fails above, the modal loop ends.
    QTimer::singleShot(2 * WaitMilliseconds, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    // The modal window builds its connection from this global factory. Pointing it at the test
    // target makes the window use the test server, and the previous value is put back afterwards.
    TMongoObjectFactory *previous = TMongoAccessPoints::MongoObjectFactory;
    TMongoAccessPoints::MongoObjectFactory = &m_context.Target;
    ShowQueryModal(nullptr, "db.orders.find()");
    TMongoAccessPoints::MongoObjectFactory = previous;
    EXPECT_EQ(title, "Query");
    // Each of the three orders contributes one "_id" to the shown text.
    EXPECT_EQ(shownMemo.count("\"_id\""), 3);
    EXPECT_TRUE(statusPattern("First ", 3).match(status).hasMatch()) << status.toStdString();
    // No modal dialog may be left open after ShowQueryModal returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TMongoQueryFormTest, TheSplitterBetweenTextAndResultsIsRemembered)
{
    QList<int> sizes;
    {
        const std::unique_ptr<TMongoQueryForm> form = newForm();
        auto *splitter = Child<QSplitter>(form.get(), "splQuery");
        // The splitter may adjust the requested sizes. Reading them back gives the values the
        // reopened window must match.
        splitter->setSizes({150, 420});
        sizes = splitter->sizes();
        // The sizes are expected to be stored by the time this window closes.
        form->close();
    }
    const std::unique_ptr<TMongoQueryForm> reopened = newForm();
    EXPECT_EQ(Child<QSplitter>(reopened.get(), "splQuery")->sizes(), sizes);
}
