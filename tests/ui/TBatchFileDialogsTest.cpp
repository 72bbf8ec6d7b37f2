// The save-session dialog and the batch-file dialog, driven by objectName as a user drives
// them; the scripts they make are run against the test servers.
#include "CronTestSupport.h"
#include "ScreenshotSupport.h"
#include "TestLogonOptions.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "UCronTable.h"
#include "UFileUtils.h"
#include "ULogonBatchFileCreateDlg.h"
#include "ULogonOption.h"
#include "UMyIniFile.h"
#include "UNewTaskWizard.h"
#include "UQtLogonBatchFileCreator.h"
#include "UQtSessionDialogs.h"
#include "USessionSaveDlg.h"
#include "UTaskListForm.h"
#include "UTaskSession.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Turns a std::string into a QString, so std::string paths and server settings can be compared
// with the text the dialogs show.
QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

// Finds the button by objectName through Child and clicks it with the left mouse button, so the
// dialog's own click handling runs as it would for a user.
void click(QWidget *parent, const char *name)
{
    QTest::mouseClick(Child<QPushButton>(parent, name), Qt::LeftButton);
}

// A QLineEdit of that name is tried first; if there is none, the name is looked up as a QLabel
// through Child, so one helper reads both edit fields and labels.
QString textOf(QWidget *parent, const char *name)
{
    if (auto *edit = parent->findChild<QLineEdit *>(name))
        return edit->text();
    return Child<QLabel>(parent, name)->text();
}

// Answers the objectName of the widget that has focus inside the dialog, or an empty string when
// none has it, so tests can compare it with a field's name.
QString focusName(QWidget *dialog)
{
    return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
}

// A session that writes one section and has nothing else to tell.
class TFileSession : public TTaskSession
{
public:
    // Gives the session its file setting, whose "uld" extension the save dialog appends and whose
    // description text the save question and the save dialog show.
    TFileSession()
    {
        ApplyFileSetting({"TableToCollectionSessions", "Table To Collection Session(*.uld)|*.uld",
                          "uld", "Convert"});
    }
    void SaveAs(const std::string &fileName) override
    {
        // The base SaveAs runs first, then the section is written, so the file exists on disk once
        // SaveWithDialog has chosen a name.
        TTaskSession::SaveAs(fileName);
        SaveToFile(fileName);
    }
    bool SameAs(const TTaskSession &) const override { return false; }
    void SaveToFile(const std::string &fileName) override
    {
        // Only a [Convert] section with CRLF line ends is written, so a later check can tell that
        // no SourceDB section was added.
        WriteFile(fileName, "[Convert]\r\nConvertType=TableToMongoCollection\r\n");
    }
    bool IsBlank() const override { return false; }
    std::unique_ptr<TTaskSession> Clone() const override
    {
        return std::make_unique<TFileSession>();
    }
    std::string Describe() const override { return "From : DB: shop, Table: orders"; }

protected:
    // Loading has nothing to read, because the test only saves this session.
    void LoadContent(const std::string &) override {}
};

// The logons the dialogs write: the test servers' accounts, as the logon dialogs fill them.
struct TLogons
{
    TMysqlDBLogonOption Source;
    TMongoLogonOption Target;

    // Both logons are filled from the running test servers and the fixture database, so the batch
    // dialog writes real accounts into the session and the script it makes can connect.
    TLogons(const TTestServer &mysql, const TTestServer &mongo, const std::string &database)
    {
        FillLogonOptions(mysql, mongo, database, Source, Target);
    }
};

// The documents of a collection, counted by pymongo.
long long countDocuments(const TTestServer &mongo, const std::string &collection)
{
    // The script is passed inline with -c and takes its arguments in this order: host, port, user,
    // password, auth database, database, collection. An empty user connects without credentials,
    // and an empty auth database falls back to admin.
    const char *script = R"PYTHON(
import sys, pymongo
host, port, user, password, auth, database, collection = sys.argv[1:8]
options = {"username": user, "password": password, "authSource": auth or "admin"} if user else {}
client = pymongo.MongoClient(host, int(port), serverSelectionTimeoutMS=10000, **options)
print(client[database][collection].count_documents({}))
)PYTHON";
    QProcess python;
    python.start(qt(TestPython()),
                 {"-c", script, qt(mongo.Host), QString::number(mongo.Port), qt(mongo.User),
                  qt(mongo.Password), qt(mongo.AuthDatabase), UiFixtureDatabase, qt(collection)});
    // Waits at most 30 seconds. The trimmed output is parsed as a number, so a failed run answers
    // 0 alongside the failed exit-code expectation, which prints stderr.
    python.waitForFinished(30000);
    const QString output = python.readAllStandardOutput().trimmed();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return output.toLongLong();
}

// Runs the script as cron would start it; answers its exit code. The environment entries are
// added to the inherited ones.
int runScript(const QString &script, QString &output,
              const std::vector<std::pair<QString, QString>> &environment = {})
{
    QProcess process;
    // Starts from the inherited environment and inserts each given entry, replacing an inherited
    // value of the same name; this is how a test supplies or overrides passwords.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        variables.insert(name, value);
    process.setProcessEnvironment(variables);
    // Merged channels put stdout and stderr into one output, in the order they came.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The working directory is "/", so the script cannot rely on the folder it was started from.
    process.setWorkingDirectory("/");
    process.start(script, {});
    // A run longer than 60 seconds answers -1 and leaves output untouched.
    if (!process.waitForFinished(60000))
        return -1;
    output = QString::fromUtf8(process.readAll());
    // A crash also answers -1, so it cannot be mistaken for an exit code the script chose.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Each test gets checked servers, the fixture data, a fresh temporary folder holding a
// hand-written session, and a batch dialog that reports to recording dialogs and points at the
// test servers' logons.
class TBatchFileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::optional<TTestServer> mysql = MysqlTestServer();
        const std::optional<TTestServer> mongo = MongoTestServer();
        // If either server is missing, the test is skipped on a developer machine but fails in CI,
        // where the servers must be present.
        if (!mysql || !mongo) {
            if (RunningInCI())
                FAIL() << "MariaDB or FerretDB test server is not running";
            GTEST_SKIP() << "MariaDB or FerretDB test server is not running";
        }
        m_mysql = *mysql;
        m_mongo = *mongo;
        CreateUiFixture(m_mysql, m_mongo);
        m_logons = std::make_unique<TLogons>(m_mysql, m_mongo, UiFixtureDatabase);
        // The folder name holds a space, an apostrophe and double quotes, so every path the dialog
        // writes into the script has to be quoted correctly.
        m_folder = MakeTempFolder("batch dialog's \"files\"");
        m_session = m_folder + "/nightly customers.uld";
        // The session gets the Convert keys for loading the fixture's customers table into the
        // batch_customers collection, replacing what is there, with all rows.
        WriteFile(m_session,
                  "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
                  "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
                      std::string(UiFixtureDatabase) +
                      "\r\nShowViews=0\r\nSourceTable=customers\r\nCollection=batch_customers\r\n"
                      "DestFields=_id|name|city\r\nLoadType=Replace\r\nLoadRowsType=All\r\n"
                      "ErrorsToAllow=50\r\n");
        m_dialog = std::make_unique<TLogonBatchFileCreateDlg>();
        // With the recorder in place, messages, errors and open requests are captured rather than
        // shown, and answers such as OpenAnswer come from it.
        m_dialog->SetUserDialogs(&m_dialogs);
        // The dialog keeps raw pointers into m_logons. m_dialog is declared after m_logons and
        // m_dialogs, so it is destroyed before them.
        m_dialog->Options().SourceLogonOption = &m_logons->Source;
        m_dialog->Options().DestLogonOption = &m_logons->Target;
        m_dialog->Options().ProgramFile = TARVELOX_EXECUTABLE;
    }

    void show()
    {
        // The logon labels are filled before the dialog is shown. Waiting for the window to be
        // exposed ensures clicks reach widgets on screen; a failed ASSERT here returns from show
        // only, not from the test.
        m_dialog->ShowLogons();
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    TTestServer m_mysql;
    TTestServer m_mongo;
    std::unique_ptr<TLogons> m_logons;
    TRecordingDialogs m_dialogs;
    std::string m_folder;
    std::string m_session;
    std::unique_ptr<TLogonBatchFileCreateDlg> m_dialog;
};

} // namespace

TEST(TSessionSaveDlg, CompletesTheFileNameOrSaysWhyNot)
{
    const std::string sessions = GetDocumentsFolder() + "/Tarvelox";
    const std::string folder = MakeTempFolder("save dialog");
    // Each row gives the text typed, the button clicked, the default extension, the FileName
    // expected afterwards, the message expected (empty means accepted) and whether a batch file is
    // asked for. For example, "my orders" with btnSave and "uld" gives
    // Documents/Tarvelox/my_orders.uld: a bare name goes to that folder with its blank turned into
    // an underscore. A full path keeps its blank, as in "with blanks.uls".
    const struct
    {
        QString Typed;
        const char *Button;
        const char *DefaultExt;
        QString Shown;
        QString Message;
        bool MakeBatchFile;
    } cases[] = {
        {"", "btnSave", "uld", "", "Please choose/enter Sessoin file.", false},
        {"my orders", "btnSave", "uld", qt(sessions + "/my_orders.uld"), "", false},
        {"late query", "btnBatch", "ulq", qt(sessions + "/late_query.ulq"), "", true},
        {qt(folder + "/with blanks"), "btnSave", "uls", qt(folder + "/with blanks.uls"), "",
         false},
        {qt(folder + "/missing/x.ula"), "btnBatch", "ula", qt(folder + "/missing/x.ula"),
         qt("Can not create Session file \"" + folder + "/missing/x.ula\": Cannot open file \"" +
            folder + "/missing/x.ula\": No such file or directory, please select another file."),
         false},
    };
    // A new dialog and recorder for each row, so no row sees another row's messages or confirmed
    // state.
    for (const auto &item : cases) {
        TRecordingDialogs messages;
        TSessionSaveDlg dialog;
        dialog.SetUserDialogs(&messages);
        dialog.SetDefaultExt(item.DefaultExt);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TypeInto(Child<QLineEdit>(&dialog, "edtSessionFile"), item.Typed);
        click(&dialog, item.Button);
        // FileName is set even on the row whose folder is missing: the completed name is kept
        // while the save fails with the operating system's reason.
        EXPECT_EQ(dialog.FileName(), item.Shown) << item.Typed.toStdString();
        // Accepted rows close the dialog and confirm it. Refused rows keep it open and
        // unconfirmed, with the focus back in the file field for another try.
        if (item.Message.isEmpty()) {
            EXPECT_TRUE(messages.Shown.empty())
                << messages.Texts("message").join("\n").toStdString();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_TRUE(dialog.Confirmed());
            EXPECT_EQ(dialog.MakeBatchFile(), item.MakeBatchFile);
        } else {
            EXPECT_EQ(messages.Texts("message"), QStringList{item.Message});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(dialog.Confirmed());
            EXPECT_EQ(focusName(&dialog), "edtSessionFile");
        }
    }
    // Saving bare names has created the Documents/Tarvelox folder.
    EXPECT_TRUE(FolderExists(sessions));

    // Cancel confirms nothing, whatever was clicked before; Browse puts the chosen name in.
    TRecordingDialogs messages;
    TSessionSaveDlg dialog;
    dialog.SetUserDialogs(&messages);
    dialog.SetFilter("Table To Collection Session(*.uld)|*.uld");
    dialog.SetDefaultExt("uld");
    dialog.SetDescription("Save Session (From : DB: tarvelox_ui, Table: customers  To : "
                          "Collection: customers)");
    dialog.resize(620, dialog.sizeHint().height());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // FileAnswer is the name the recorder gives back when Browse asks for a file.
    messages.FileAnswer = qt(folder + "/customers.uld");
    click(&dialog, "btnBrowseSessionFile");
    EXPECT_EQ(textOf(&dialog, "edtSessionFile"), qt(folder + "/customers.uld"));
    // In the button text, "&&" is a literal ampersand and "&B" marks the mnemonic letter.
    EXPECT_EQ(Child<QPushButton>(&dialog, "btnBatch")->text(), "Save && Make &Batch File");
    EXPECT_TRUE(Child<QPushButton>(&dialog, "btnSave")->isDefault());
    SaveScreenshot(&dialog, "SessionSaveDlg");
    click(&dialog, "btnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Confirmed());
    // The "description|pattern" filter becomes Qt's ";;"-separated form, with an All files entry
    // appended.
    EXPECT_EQ(QtFileFilter("Table To Collection Session(*.uld)|*.uld"),
              "Table To Collection Session(*.uld);;All files (*)");
}

TEST_F(TBatchFileDialogTest, SaveAndMakeBatchFileOpensTheBatchDialogWithDerivedNames)
{
    // The session manager takes ownership of its dialogs object. That object and the batch file
    // creator report to the same recorder, so one list collects everything shown on this path.
    auto ownDialogs = std::make_unique<TQtSessionDialogs>();
    ownDialogs->SetUserDialogs(&m_dialogs);
    TSessionManager manager(std::move(ownDialogs));
    TQtLogonBatchFileCreator creator;
    creator.SetUserDialogs(&m_dialogs);
    creator.SourceLogonOption = &m_logons->Source;
    creator.DestLogonOption = &m_logons->Target;
    manager.SetBatchFileCreator(&creator);
    TFileSession session;

    // The question before saving: Yes and No, as the session manager asks it.
    m_dialogs.ChoiceAnswer = 1;
    EXPECT_FALSE(manager.AskToSave(session));
    ASSERT_EQ(m_dialogs.Choices.size(), 1u);
    EXPECT_EQ(m_dialogs.Choices[0].Text,
              "Save changed session now?\r\nFrom : DB: shop, Table: orders");
    EXPECT_EQ(m_dialogs.Choices[0].Buttons, (QStringList{"&Yes", "&No"}));

    QString description;
    QStringList derived;
    QStringList logons;
    // The save dialog's handler is set up before SaveWithDialog opens that dialog. The batch
    // dialog's handler is set up inside it, before btnBatch is clicked, so the batch dialog is
    // read and cancelled while the save dialog's click is still under way.
    WhenModal<TSessionSaveDlg>([&](TSessionSaveDlg *dialog) {
        description = textOf(dialog, "lblSessionDesc");
        TypeInto(Child<QLineEdit>(dialog, "edtSessionFile"), "nightly orders");
        WhenModal<TLogonBatchFileCreateDlg>([&](TLogonBatchFileCreateDlg *batch) {
            for (const char *name : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
                derived << textOf(batch, name);
            for (const char *name : {"lblSourceDBType", "lblSourceDBOptionString", "lblDestDBType",
                                     "lblDestDBOptionString"})
                logons << textOf(batch, name);
            click(batch, "btnCancel");
        });
        click(dialog, "btnBatch");
    });
    EXPECT_TRUE(manager.SaveWithDialog(session));

    // The typed "nightly orders" is saved as Documents/Tarvelox/nightly_orders.uld. The batch
    // dialog derives the .log and .sh names from that stem.
    const QString saved = qt(GetDocumentsFolder() + "/Tarvelox/nightly_orders");
    EXPECT_EQ(description, "Save Session (From : DB: shop, Table: orders)");
    EXPECT_EQ(session.FileName, (saved + ".uld").toStdString());
    EXPECT_TRUE(FileExists(session.FileName));
    EXPECT_EQ(derived, (QStringList{saved + ".uld", saved + ".log", saved + ".sh"}));
    ASSERT_EQ(logons.size(), 4);
    EXPECT_EQ(logons[0], "Mysql (Source DB)");
    // The MySQL logon is shown as quoted key="value" pairs, with the password masked as six
    // asterisks.
    EXPECT_EQ(logons[1],
              qt("mysql_username=\"" + m_mysql.User +
                 "\" mysql_password=\"******\" "
                 "mysql_server=\"" +
                 m_mysql.Host + "\" mysql_database=\"" + UiFixtureDatabase + "\" mysql_port=\"" +
                 std::to_string(m_mysql.Port) + "\" mysql_unicode=\"True\""));
    EXPECT_EQ(logons[2], "Mongo (Target DB)");
    // For Mongo, only the masked password and the absence of the real one are checked.
    EXPECT_TRUE(logons[3].contains("mongo_password=\"******\"")) << logons[3].toStdString();
    EXPECT_FALSE(logons[3].contains(qt(m_mongo.Password))) << logons[3].toStdString();
    // Cancelled: the session has no logon sections and no script was made.
    EXPECT_FALSE(TMyIniFile(session.FileName).SectionExists("SourceDB"));
    EXPECT_FALSE(FileExists((saved + ".sh").toStdString()));
}

TEST_F(TBatchFileDialogTest, OkWritesTheLogonsAndAScriptThatRunsTheSession)
{
    show();
    struct Case
    {
        std::string Session;
        std::string Log;
        std::string Script;
        std::string Username;
        QString Message;
        const char *Focus;
    };
    const std::string script = m_folder + "/nightly customers.sh";
    const std::string log = m_folder + "/nightly customers.log";
    // The checks run in order: username, session name, log name, batch file name, then whether the
    // session file exists. Each row fills just enough to pass the earlier checks. For example, the
    // third row has a session and a script but an empty log, so the log file message is the one
    // shown.
    const Case cases[] = {
        {"", "", "", "", "Please enter Username.", nullptr},
        {"", "", "", m_mysql.User, "Please enter sessoin file name.", "edtSessionFile"},
        {m_session, "", script, m_mysql.User, "Please enter log file name.", "edtLogFile"},
        {m_session, log, "", m_mysql.User, "Please enter batch file name.", "edtBatchFile"},
        {m_folder + "/gone.uld", log, script, m_mysql.User,
         qt("Session file \"" + m_folder + "/gone.uld\" does not exist."), "edtSessionFile"},
    };
    for (const Case &item : cases) {
        // The recorder is cleared so that each row sees only its own message.
        m_dialogs.Shown.clear();
        m_logons->Source.Username = item.Username;
        TypeInto(Child<QLineEdit>(m_dialog.get(), "edtSessionFile"), qt(item.Session));
        TypeInto(Child<QLineEdit>(m_dialog.get(), "edtLogFile"), qt(item.Log));
        TypeInto(Child<QLineEdit>(m_dialog.get(), "edtBatchFile"), qt(item.Script));
        click(m_dialog.get(), "btnOK");
        EXPECT_EQ(m_dialogs.Texts("message"), QStringList{item.Message});
        EXPECT_TRUE(m_dialog->isVisible());
        if (item.Focus) {
            EXPECT_EQ(focusName(m_dialog.get()), item.Focus) << item.Message.toStdString();
        }
    }
    // No refused OK has touched the session or left a file in the folder.
    EXPECT_FALSE(TMyIniFile(m_session).SectionExists("SourceDB"));
    EXPECT_EQ(FileNamesIn(m_folder), std::vector<std::string>{"nightly customers.uld"});

    // A script that cannot be written: the reason is shown, nothing half-written stays.
    m_dialogs.Shown.clear();
    // A directory at the script's path makes writing it fail with "Is a directory".
    fs::create_directory(m_folder + "/taken.sh");
    m_dialog->SetSessionFile(m_session);
    TypeInto(Child<QLineEdit>(m_dialog.get(), "edtBatchFile"), qt(m_folder + "/taken.sh"));
    click(m_dialog.get(), "btnOK");
    EXPECT_EQ(m_dialogs.Texts("error"),
              QStringList{qt("Cannot write file \"" + m_folder + "/taken.sh\": Is a directory")});
    EXPECT_TRUE(m_dialog->isVisible());
    // Only the session and the blocking directory remain: no partial script or log.
    EXPECT_EQ(FileNamesIn(m_folder),
              (std::vector<std::string>{"nightly customers.uld", "taken.sh"}));

    m_dialogs.Shown.clear();
    // Setting the session file again derives the log and batch file names from it, replacing the
    // taken.sh typed above.
    m_dialog->SetSessionFile(m_session);
    EXPECT_EQ(textOf(m_dialog.get(), "edtLogFile"), qt(log));
    EXPECT_EQ(textOf(m_dialog.get(), "edtBatchFile"), qt(script));
    // The height is computed for a 720-pixel width, so the screenshot shows the whole dialog.
    m_dialog->resize(720, m_dialog->heightForWidth(720));
    SaveScreenshot(m_dialog.get(), "LogonBatchFileCreateDlg");
    click(m_dialog.get(), "btnOK");
    EXPECT_EQ(m_dialogs.Texts("message"), QStringList{qt("File " + script + " Created.")});
    EXPECT_TRUE(m_dialogs.Texts("error").isEmpty())
        << m_dialogs.Texts("error").join("\n").toStdString();
    // Opened records each URL the dialog asked to open; after OK there is exactly one, the script.
    ASSERT_EQ(m_dialogs.Opened.size(), 1u);
    EXPECT_EQ(m_dialogs.Opened[0], QUrl::fromLocalFile(qt(script)));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(m_dialog->DialogResult());

    // The session keeps its own keys and carries both logons, passwords scrambled.
    const TMyIniFile ini(m_session);
    EXPECT_EQ(ini.ReadString("Convert", "Collection", ""), "batch_customers");
    EXPECT_EQ(ini.ReadString("SourceDB", "Server", ""), m_mysql.Host);
    EXPECT_EQ(ini.ReadString("SourceDB", "Username", ""), m_mysql.User);
    EXPECT_EQ(ini.ReadString("TargetDB", "Host", ""), m_mongo.Host);
    // For each logon, the stored password differs from the plain one but unscrambles to it. The
    // plain password never appears as the value of any line in the session file.
    for (const auto &[section, password] :
         {std::pair{"SourceDB", m_mysql.Password}, std::pair{"TargetDB", m_mongo.Password}}) {
        const std::string stored = ini.ReadString(section, "Password", "");
        EXPECT_NE(stored, password) << section;
        EXPECT_EQ(UnscramblePassword(stored), password) << section;
        EXPECT_EQ(ReadFile(m_session).find("=" + password + "\r\n"), std::string::npos);
    }

    struct stat status = {};
    ASSERT_EQ(stat(script.c_str(), &status), 0);
    // Masking with 07777 drops the file-type bits, leaving the permissions: read, write and
    // execute for the owner only.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    QString output;
    // The script runs with the inherited environment only. Its log must report "End Convert", and
    // the Replace load must leave two documents in batch_customers.
    EXPECT_EQ(runScript(qt(script), output), 0) << output.toStdString();
    EXPECT_TRUE(qt(ReadFile(log)).contains("End Convert")) << ReadFile(log);
    EXPECT_EQ(countDocuments(m_mongo, "batch_customers"), 2);
}

TEST_F(TBatchFileDialogTest, PasswordsFromTheEnvironmentLeaveNoPasswordInTheFiles)
{
    show();
    m_dialog->SetSessionFile(m_session);
    auto *fromEnvironment = Child<QCheckBox>(m_dialog.get(), "chkPasswordsFromEnvironment");
    // The checkbox starts unchecked, so scrambled passwords are what a user gets without changing
    // anything.
    EXPECT_FALSE(fromEnvironment->isChecked()) << "scrambled passwords stay the default";
    fromEnvironment->click();
    click(m_dialog.get(), "btnOK");
    EXPECT_TRUE(m_dialogs.Texts("error").isEmpty())
        << m_dialogs.Texts("error").join("\n").toStdString();
    EXPECT_TRUE(m_dialog->DialogResult());

    const TMyIniFile ini(m_session);
    // With the box checked, each password key holds an env: reference to a variable name instead
    // of a value.
    EXPECT_EQ(ini.ReadString("SourceDB", "Password", ""), "env:TARVELOX_MYSQL_PASSWORD");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), "env:TARVELOX_MONGO_PASSWORD");
    const std::string script = m_folder + "/nightly customers.sh";
    // Neither the plain nor the scrambled form of either password may appear in the session or in
    // the script.
    for (const std::string &file : {m_session, script}) {
        for (const std::string &password : {m_mysql.Password, m_mongo.Password}) {
            EXPECT_EQ(ReadFile(file).find(password), std::string::npos) << file;
            EXPECT_EQ(ReadFile(file).find(ScramblePassword(password)), std::string::npos) << file;
        }
    }

    // The job's environment carries them (the test servers' settings use the same names, so
    // a wrong value shows that the variable is what the run reads).
    QString output;
    // Only the Mongo variable is overridden, with a wrong value; the run must then exit with 2,
    // which shows the script reads that variable.
    EXPECT_EQ(runScript(qt(script), output, {{"TARVELOX_MONGO_PASSWORD", "wrong"}}), 2)
        << output.toStdString();
    EXPECT_EQ(runScript(qt(script), output,
                        {{"TARVELOX_MYSQL_PASSWORD", qt(m_mysql.Password)},
                         {"TARVELOX_MONGO_PASSWORD", qt(m_mongo.Password)}}),
              0)
        << output.toStdString();
    EXPECT_EQ(countDocuments(m_mongo, "batch_customers"), 2);
    const std::string log = m_folder + "/nightly customers.log";
    EXPECT_NE(ReadFile(log).find("End Convert"), std::string::npos) << ReadFile(log);
}

TEST_F(TBatchFileDialogTest, AScriptNoDesktopProgramOpensIsReportedAsCreated)
{
    show();
    m_dialog->SetSessionFile(m_session);
    // OpenAnswer false makes the recorded open request fail.
    m_dialogs.OpenAnswer = false;
    click(m_dialog.get(), "btnOK");
    const QString script = qt(m_folder + "/nightly customers.sh");
    EXPECT_TRUE(m_dialogs.Texts("error").isEmpty())
        << m_dialogs.Texts("error").join("\n").toStdString();
    // The open is still attempted once, and the failure only adds a hint to the created message;
    // it is not reported as an error, and the dialog still closes with a true result.
    EXPECT_EQ(m_dialogs.Texts("message"),
              QStringList{"File " + script +
                          " Created.\nNo program on this desktop opens it: run it from a "
                          "terminal or schedule it as a task."});
    ASSERT_EQ(m_dialogs.Opened.size(), 1u);
    EXPECT_TRUE(FileExists(script.toStdString()));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(m_dialog->DialogResult());
    // The notice box is built from the recorded message, must use the Information icon, and is
    // shown only for the screenshot.
    const std::unique_ptr<QMessageBox> box =
        CreateNoticeBox(nullptr, m_dialogs.Texts("message").value(0));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    SaveScreenshot(box.get(), "LogonBatchFileCreateDlg_ScriptCreated");
}

TEST_F(TBatchFileDialogTest, CreateAndScheduleTaskHandsTheScriptToTheNewTaskDialog)
{
    // Like the database servers, a missing cron test user skips the test locally and fails it in
    // CI.
    const std::optional<TTestServer> cron = CronTestServer();
    if (!cron) {
        if (RunningInCI())
            FAIL() << "cron test user is missing";
        GTEST_SKIP() << "cron test user is missing";
    }
    TCronTestUser user(cron->User);
    // The task list is pointed at the cron test user's crontab before the dialog is shown, so the
    // scheduling path works on that user's table.
    m_dialog->TaskListForm().SetCrontab(TCrontab(cron->User));
    show();
    m_dialog->SetSessionFile(m_session);
    const std::string script = m_folder + "/nightly customers.sh";

    QString program;
    QString name;
    bool listShown = false;
    // The callback answers false until a visible TNewTaskWizard is found among the task list's
    // children. It then reads the wizard's program and name, cancels the wizard, records whether
    // the list is still visible, and closes the list.
    WhenReady([&] {
        TTaskListForm &list = m_dialog->TaskListForm();
        TNewTaskWizard *wizard = nullptr;
        for (TNewTaskWizard *candidate : list.findChildren<TNewTaskWizard *>())
            if (candidate->isVisible())
                wizard = candidate;
        if (!wizard)
            return false;
        program = textOf(wizard, "edtProgram");
        name = textOf(wizard, "edtName");
        wizard->reject();
        listShown = list.isVisible();
        list.reject();
        return true;
    });
    click(m_dialog.get(), "btnScheduleTask");

    // The wizard's program is the cron command built from the script path, and its name is the
    // script's file name without the extension.
    EXPECT_EQ(program, qt(CronCommandForProgram(script)));
    EXPECT_EQ(name, "nightly customers");
    EXPECT_TRUE(listShown) << "cancelling the new task leaves the list open";
    // With the wizard cancelled, no line was written to the crontab.
    EXPECT_EQ(user.CrontabText(), "");
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(m_dialog->DialogResult());
    EXPECT_TRUE(m_dialogs.Opened.empty()) << "the script is not opened on this path";

    // The script made before the task dialog runs on its own.
    QString output;
    // The script was written before the task dialogs opened, so it runs on its own even though no
    // task was scheduled.
    EXPECT_EQ(runScript(qt(script), output), 0) << output.toStdString();
    EXPECT_EQ(countDocuments(m_mongo, "batch_customers"), 2);
}
