/*
 * Drives the MySQL-to-Mongo logon dialog through its widgets as a user would and checks what the
 * forms show, which connections they open, what reaches the log and which dialogs they raise.
 * Tests that need the MariaDB, FerretDB or sshd test servers first obtain them with
 * TARVELOX_REQUIRE_SERVER. Each test makes its own TUiTestContext, whose Dialogs both records
 * every message, error and choice and supplies the answers to them, so answers such as the
 * host-key button must be set before a form connects. TShownLogon shows the dialog and finds its
 * two side forms. The fill helpers and ConnectForm then type into those forms, press Connect and
 * return the status text that the tests compare.
 */
#include "MysqlTestSupport.h"
#include "ScreenshotSupport.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "UDBLogon.h"
#include "UDBToMongoLogonForm.h"
#include "UFileUtils.h"
#include "UHostKeyBridge.h"
#include "ULog.h"
#include "UMongoLogonForm.h"
#include "UMysqlDBLogonOption.h"
#include "UMysqlLogonForm.h"
#include "UUniConnection.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <unistd.h>

namespace {

// A logon dialog shown at the size its pictures have.
struct TShownLogon
{
    // The dialog is built on the context's Context, so the connections it opens are the ones the
    // test later reads through context.Source and context.Target.
    explicit TShownLogon(TUiTestContext &context) : Dialog(*context.Context)
    {
        // The size is set before the window is shown, and the wait for exposure means later
        // clicks, focus checks and pictures act on a window that is mapped at that size.
        Dialog.resize(520, 500);
        Dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        // These raw pointers refer to children of Dialog, so they stay valid only as long as the
        // struct that holds both.
        Source = Child<QWidget>(&Dialog, "MysqlLogonForm");
        Target = Child<QWidget>(&Dialog, "MongoLogonForm");
    }

    TDBToMongoLogonForm Dialog;
    QWidget *Source = nullptr;
    QWidget *Target = nullptr;
};

// The label's whole style sheet is returned, and tests compare it exactly with the connected and
// the failed style strings.
QString statusColour(QWidget *form)
{
    return Child<QLabel>(form, "lblConnect")->styleSheet();
}

QStringList comboItems(QComboBox *combo)
{
    QStringList items;
    for (int index = 0; index < combo->count(); ++index)
        items.append(combo->itemText(index));
    return items;
}

} // namespace

// The cases pin four rules: the server's own schemas are passed over; 'Alpha' is chosen over 'zoo'
// although it is listed later; a list that holds only system schemas still yields one of them
// ('mysql'); and an empty list yields an empty name.
TEST(TMysqlLogonForm, SkipsTheServersOwnSchemas)
{
    const struct
    {
        TStringList Names;
        std::string Expected;
    } cases[] = {
        {{"information_schema", "mysql", "performance_schema", "sys", "shop"}, "shop"},
        {{"zoo", "information_schema", "Alpha"}, "Alpha"},
        {{"mysql", "sys", "performance_schema"}, "mysql"},
        {{}, ""},
    };
    // CommaText puts the input list into the failure message, so a failing case shows which names
    // it had.
    for (const auto &testCase : cases)
        EXPECT_EQ(FirstUserDatabase(testCase.Names), testCase.Expected)
            << testCase.Names.CommaText();
}

// Typed and clicked as a user does: directly, through the tunnel with the account's password
// (the unknown host key accepted once) and with a key file (the key remembered).
TEST(TDBToMongoLogonForm, LogsOnDirectlyAndThroughTheTunnel)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    // HostKeyButton is the index of the button that the recorded host-key question answers with.
    // The case names tie 0 to accepting the key once and 1 to remembering it. The direct case is
    // never asked.
    const struct
    {
        const char *Name;
        bool Tunnel;
        bool Key;
        int HostKeyButton;
    } cases[] = {
        {"direct", false, false, 0},
        {"tunnel with password, key accepted once", true, false, 0},
        {"tunnel with key file, key remembered", true, true, 1},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // Each case gets a fresh context, so the recorded dialogs, connections and tunnel settings
        // of one case do not carry into the next.
        TUiTestContext context;
        // The answer must be in place before Connect is pressed, because the host-key question is
        // asked while ConnectForm runs.
        context.Dialogs.ChoiceAnswer = testCase.HostKeyButton;
        TShownLogon logon(context);
        FillMysqlForm(logon.Source, mysql, QString::fromStdString(mysql.Database));
        if (testCase.Tunnel)
            FillSshPage(logon.Source, ssh, testCase.Key);
        // The recorded error texts are streamed into the message, so a failed connect shows the
        // server's reason.
        EXPECT_EQ(ConnectForm(logon.Source), "Connected.")
            << context.Dialogs.Texts("error").join("; ").toStdString();
        EXPECT_EQ(statusColour(logon.Source), "color: #1e8e3e;");
        TUniConnection &connection = context.Source.GetConnection();
        ASSERT_TRUE(connection.Connected());
        EXPECT_EQ(connection.QueryValue("select database()"), mysql.Database);
        // The tunnel is connected only in the tunnel cases, which shows that the direct case
        // opened no SSH session.
        EXPECT_EQ(context.Source.GetLogon().GetTunnel().Connected(), testCase.Tunnel);
        // Each tunnel case asks the host-key question exactly once, and the direct case never asks
        // it.
        EXPECT_EQ(context.Dialogs.Texts("choose").size(), testCase.Tunnel ? 1 : 0);
        // The known-hosts file holds something only when the key was remembered through the tunnel
        // (button 1). Accepting the key once leaves the file absent or empty.
        const std::string knownHosts =
            context.Source.GetLogon().GetTunnel().EffectiveKnownHostsFile();
        EXPECT_EQ(FileExists(knownHosts) && !ReadFile(knownHosts).empty(),
                  testCase.HostKeyButton == 1 && testCase.Tunnel);

        // The connection is recorded and comes back as the form's first choice.
        const std::string name = context.Source.GetLogon().GetConnectionName();
        // The name of the connection just made must appear among the recent databases.
        EXPECT_TRUE(comboItems(Child<QComboBox>(logon.Source, "cbbRecentDatabases"))
                        .contains(QString::fromStdString(name)));
        // A second form built on the same Context reads back what the logon stored. The key file
        // comes back only in the key-file case, and the server name comes back in every case.
        TMysqlLogonForm again(*context.Context);
        EXPECT_EQ(Child<QLineEdit>(&again, "edSSHKeyFile")->text(),
                  testCase.Key ? QString::fromStdString(ssh.KeyFile) : QString());
        EXPECT_EQ(Child<QLineEdit>(&again, "edServer")->text(),
                  QString::fromStdString(mysql.Host));

        // The Mongo side is connected only in the direct case. btConnect accepts the dialog only
        // after both sides are connected.
        if (!testCase.Tunnel) {
            Child<QTabWidget>(&logon.Dialog, "pgcDB")->setCurrentIndex(1);
            FillMongoForm(logon.Target, mongo, QString::fromStdString(mongo.Database));
            EXPECT_EQ(ConnectForm(logon.Target), "Connected.");
            EXPECT_TRUE(context.Target.GetConnection().IsConnected());
            QTest::mouseClick(Child<QPushButton>(&logon.Dialog, "btConnect"), Qt::LeftButton);
            EXPECT_EQ(logon.Dialog.result(), QDialog::Accepted);
        }
        // The log text gathered over the whole case must hold none of the passwords typed. The SSH
        // password is checked only in the cases that typed it.
        const std::string log = TDebugHelper::GetLogText();
        EXPECT_EQ(log.find(mysql.Password), std::string::npos) << "a password reached the log";
        EXPECT_EQ(log.find(mongo.Password), std::string::npos) << "a password reached the log";
        if (testCase.Tunnel) {
            EXPECT_EQ(log.find(ssh.Password), std::string::npos) << "a password reached the log";
        }
    }
}

TEST(TDBToMongoLogonForm, AWrongPasswordShowsTheServersReasonAndTheDialogStaysOpen)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    TUiTestContext context;
    TShownLogon logon(context);
    // A copy of the working server that differs only in its password, so the failure comes from
    // authentication alone.
    TTestServer wrongMysql = mysql;
    wrongMysql.Password = "not-the-password";
    FillMysqlForm(logon.Source, wrongMysql, "");
    // The failed status and style are checked together with exactly one error, and that error must
    // carry the server's own "Access denied" text.
    EXPECT_EQ(ConnectForm(logon.Source), "Cannot Connect.");
    EXPECT_EQ(statusColour(logon.Source), "color: #d93025;");
    ASSERT_EQ(context.Dialogs.Texts("error").size(), 1);
    EXPECT_TRUE(context.Dialogs.Texts("error")[0].contains("Access denied"))
        << context.Dialogs.Texts("error")[0].toStdString();

    TTestServer wrongMongo = mongo;
    wrongMongo.Password = "not-the-password";
    FillMongoForm(logon.Target, wrongMongo, "tarvelox_test");
    EXPECT_EQ(ConnectForm(logon.Target), "Cannot Connect.");
    // The Mongo failure appends a second error, which is why its text sits at index 1.
    ASSERT_EQ(context.Dialogs.Texts("error").size(), 2);
    EXPECT_TRUE(context.Dialogs.Texts("error")[1].contains("authenticate"))
        << context.Dialogs.Texts("error")[1].toStdString();
    // After both failures the dialog is still open and reports that the two sides are not both
    // connected.
    EXPECT_TRUE(logon.Dialog.isVisible());
    EXPECT_FALSE(logon.Dialog.BothConnected());
}

// Each check names the field, shows its page and connects nothing.
TEST(TDBToMongoLogonForm, InputChecksShowTheFieldAndDoNotConnect)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    // Each case fills the whole SSH page and then blanks one field, so only that field's check can
    // fail.
    const struct
    {
        const char *Field;
        const char *Message;
    } cases[] = {
        {"edSSHHost", "Please input SSH Host Address."},
        {"edSSHUserName", "Please input SSH Username."},
        {"edSSHPassword", "Please input SSH Password."},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Field);
        TUiTestContext context;
        TShownLogon logon(context);
        FillSshPage(logon.Source, ssh, false);
        TypeInto(Child<QLineEdit>(logon.Source, testCase.Field), "");
        // The first tab is brought forward before Connect, so the check itself must bring the SSH
        // page forward again.
        Child<QTabWidget>(logon.Source, "pgc1")->setCurrentIndex(0);
        EXPECT_EQ(ConnectForm(logon.Source), "Not Connected.");
        // Exactly one message is shown, and it names the blank field.
        EXPECT_EQ(context.Dialogs.Texts("message"), QStringList{testCase.Message});
        EXPECT_EQ(Child<QTabWidget>(logon.Source, "pgc1")->currentWidget()->objectName(), "tsSSH");
        EXPECT_TRUE(Child<QLineEdit>(logon.Source, testCase.Field)->hasFocus());
        // A failed check ends before any connection is made.
        EXPECT_FALSE(context.Source.GetConnection().Connected());
    }

    TUiTestContext context;
    TShownLogon logon(context);
    // On the Mongo side a blank server is refused with its own message.
    TypeInto(Child<QLineEdit>(logon.Target, "edServer"), "");
    EXPECT_EQ(ConnectForm(logon.Target), "Not Connected.");
    EXPECT_EQ(context.Dialogs.Texts("message"), QStringList{"Please input Server."});
}

// The zone of the source's wall-clock times is checked before connecting and reaches the
// connection the reader uses.
TEST(TDBToMongoLogonForm, TheSourceTimeZoneIsCheckedAndReachesTheConnection)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TUiTestContext context;
    TShownLogon logon(context);
    FillMysqlForm(logon.Source, mysql, QString::fromStdString(mysql.Database));
    // A name that no zone database knows. The first tab is brought forward so the check has to
    // show the Advanced page itself.
    TypeInto(Child<QLineEdit>(logon.Source, "edSourceTimeZone"), "Mars/Olympus");
    Child<QTabWidget>(logon.Source, "pgc1")->setCurrentIndex(0);
    EXPECT_EQ(ConnectForm(logon.Source), "Not Connected.");
    ASSERT_EQ(context.Dialogs.Texts("message").size(), 1);
    EXPECT_TRUE(context.Dialogs.Texts("message").front().startsWith("'Mars/Olympus' is no time zone"))
        << context.Dialogs.Texts("message").front().toStdString();
    EXPECT_EQ(Child<QTabWidget>(logon.Source, "pgc1")->currentWidget()->objectName(),
              "tsAdvanced");
    EXPECT_TRUE(Child<QLineEdit>(logon.Source, "edSourceTimeZone")->hasFocus());
    EXPECT_FALSE(context.Source.GetConnection().Connected());

    // Once a valid zone is typed the form connects, and the zone arrives unchanged on the
    // connection's SourceTimeZone.
    TypeInto(Child<QLineEdit>(logon.Source, "edSourceTimeZone"), "Europe/Berlin");
    ASSERT_EQ(ConnectForm(logon.Source), "Connected.");
    EXPECT_EQ(context.Source.GetConnection().SourceTimeZone, "Europe/Berlin");
}

TEST(TDBToMongoLogonForm, OkWithASideMissingShowsThatSidesPage)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    // Page is the tab that OK must bring forward, and a null Message marks the only case in which
    // OK closes the dialog (Page -1).
    const struct
    {
        bool Source;
        bool Target;
        int Page;
        const char *Message;
    } cases[] = {
        {false, false, 0, "Please log on to source MySQL"},
        {false, true, 0, "Please log on to source MySQL"},
        {true, false, 1, "Please log on to MongoDB"},
        {true, true, -1, nullptr},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.Source) + std::to_string(testCase.Target));
        TUiTestContext context;
        TShownLogon logon(context);
        auto *pages = Child<QTabWidget>(&logon.Dialog, "pgcDB");
        if (testCase.Source) {
            FillMysqlForm(logon.Source, mysql, QString::fromStdString(mysql.Database));
            ASSERT_EQ(ConnectForm(logon.Source), "Connected.");
        }
        if (testCase.Target) {
            FillMongoForm(logon.Target, mongo, QString::fromStdString(mongo.Database));
            ASSERT_EQ(ConnectForm(logon.Target), "Connected.");
        }
        // The other page is put in front first, so that the expected page can only be the result
        // of OK. For example, the case (true, false, 1) shows page 0, and OK must switch to page
        // 1.
        pages->setCurrentIndex(testCase.Page == 0 ? 1 : 0);
        QTest::mouseClick(Child<QPushButton>(&logon.Dialog, "btConnect"), Qt::LeftButton);
        // With both sides connected, OK hides the dialog and accepts it.
        if (!testCase.Message) {
            EXPECT_FALSE(logon.Dialog.isVisible());
            EXPECT_EQ(logon.Dialog.result(), QDialog::Accepted);
            continue;
        }
        EXPECT_TRUE(logon.Dialog.isVisible());
        EXPECT_EQ(pages->currentIndex(), testCase.Page);
        EXPECT_EQ(context.Dialogs.Texts("message"), QStringList{testCase.Message});
    }
}

TEST(TDBToMongoLogonForm, DatabaseListsAreReadOncePerTypedChange)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    TUiTestContext context;
    TShownLogon logon(context);
    FillMysqlForm(logon.Source, mysql, QString::fromStdString(mysql.Database));
    FillMongoForm(logon.Target, mongo, "admin");
    const struct
    {
        QWidget *Form;
        const char *Signal;
        const char *Listed;
    } cases[] = {
        {logon.Source, SIGNAL(DatabaseListStarted()), "information_schema"},
        {logon.Target, SIGNAL(DatabaseListStarted()), "admin"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Form->objectName().toStdString());
        // The form's tab is brought forward so its combo can take focus and open its popup.
        Child<QTabWidget>(&logon.Dialog, "pgcDB")
            ->setCurrentIndex(testCase.Form == logon.Source ? 0 : 1);
        auto *combo = Child<QComboBox>(testCase.Form, "cbbDatabase");
        QSignalSpy listed(testCase.Form, testCase.Signal);
        const QString typed = combo->currentText();
        combo->setFocus();
        // Opening the popup starts the read of the list. The wait (up to 20 s) ends once the combo
        // is enabled again and holds items.
        combo->showPopup();
        ASSERT_TRUE(
            QTest::qWaitFor([combo] { return combo->isEnabled() && combo->count() > 0; }, 20000));
        EXPECT_TRUE(comboItems(combo).contains(testCase.Listed));
        // A typed name that is in the list is kept as the current text.
        EXPECT_EQ(combo->currentText(), typed) << "the typed name is in the list";
        // Opening and closing the popup again without typing reads nothing new, so the spy still
        // counts one read.
        combo->hidePopup();
        combo->showPopup();
        combo->hidePopup();
        EXPECT_EQ(listed.count(), 1);
        // A newly typed name makes the next popup read the list a second time, and a name missing
        // from the list is replaced by the first item.
        TypeInto(combo->lineEdit(), "no_such_database");
        combo->showPopup();
        ASSERT_TRUE(QTest::qWaitFor(
            [&listed, combo] { return listed.count() == 2 && combo->isEnabled(); }, 20000));
        combo->hidePopup();
        EXPECT_EQ(combo->currentText(), combo->itemText(0))
            << "an unknown name gives way to the first";
    }
    EXPECT_TRUE(context.Dialogs.Texts("error").isEmpty())
        << context.Dialogs.Texts("error").join("; ").toStdString();
    // Listing must leave no connection behind: the MySQL side is not connected and the Mongo side
    // has no wire.
    EXPECT_FALSE(context.Source.GetConnection().Connected())
        << "listing leaves no connection open";
    EXPECT_FALSE(context.Target.GetConnection().Wire());
}

TEST(TDBToMongoLogonForm, ALogonWithoutDatabaseStartsInTheFirstUserDatabase)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    // An account that sees one database besides the system's own, so that which one comes
    // first does not depend on what else the server holds.
    TUniConnection admin;
    // The test account creates and later drops the narrow account used by this test.
    ConfigureTestConnection(admin, mysql);
    admin.Connect();
    TTestServer narrow = mysql;
    narrow.User = "tarvelox_one_db";
    // A password of its own: statements are traced, and the test account's must never show.
    narrow.Password = "one-db-pw";
    // Dropping first lets the create succeed even when an earlier run left the user behind.
    admin.ExecSQL("drop user if exists '" + narrow.User + "'@'%'");
    admin.ExecSQL("create user '" + narrow.User + "'@'%' identified by '" + narrow.Password + "'");
    // The grant covers only the test database, so it is the single user database the account sees.
    admin.ExecSQL("grant all on `" + mysql.Database + "`.* to '" + narrow.User + "'@'%'");
    // The destructor drops the user when the scope ends, including when an ASSERT returns early.
    // It is declared after admin, so it runs while that connection still exists.
    struct TDropUser
    {
        TUniConnection &Admin;
        std::string User;
        ~TDropUser() { Admin.ExecSQL("drop user if exists '" + User + "'@'%'"); }
    } dropUser{admin, narrow.User};

    TUiTestContext context;
    TShownLogon logon(context);
    // No database is given, so the form itself has to choose one when it connects.
    FillMysqlForm(logon.Source, narrow, "");
    ASSERT_EQ(ConnectForm(logon.Source), "Connected.");
    const QString picked = Child<QComboBox>(logon.Source, "cbbDatabase")->currentText();
    EXPECT_EQ(picked.toStdString(), mysql.Database);
    EXPECT_EQ(context.Source.GetConnection().QueryValue("select database()"), mysql.Database);
}

// A server that takes the connection and never answers: the window goes on, the logon fails
// within the connect time-out.
TEST(TDBToMongoLogonForm, AServerThatDoesNotAnswerFailsWithinTheTimeOut)
{
    // The system completes connections to it and nobody says a word.
    const TLoopbackListener silent;
    // The listener accepts the connection and never answers, so only the time-out can end the
    // attempt.
    ASSERT_TRUE(silent.Listening());
    TUiTestContext context;
    // The logon's options carry the time-out onto the connection at every connect.
    auto *option = dynamic_cast<TMysqlDBLogonOption *>(&context.Source.GetLogon().GetLogonOption());
    ASSERT_NE(option, nullptr);
    option->ConnectTimeout = 2;
    TShownLogon logon(context);
    TTestServer nowhere;
    nowhere.Host = "127.0.0.1";
    nowhere.Port = silent.Port();
    nowhere.User = "user";
    nowhere.Password = "password";
    FillMysqlForm(logon.Source, nowhere, "");
    // The timer ticks every 50 ms on the event loop. More than 10 ticks means the loop kept
    // running for at least about half a second while the connect waited.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    // ConnectForm waits at most 10000 ms, but the test also requires the failure to arrive in
    // under 8000 ms.
    EXPECT_EQ(ConnectForm(logon.Source, 10000), "Cannot Connect.");
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_GT(ticks, 10) << "the window kept running while it waited";
    EXPECT_EQ(context.Dialogs.Texts("error").size(), 1);
}

TEST(TDBToMongoLogonForm, UseModesSetTheButtonStatusAndCaption)
{
    // Only the config mode labels the button "Test Connection" and leaves the status empty, and
    // only the switch mode hides the button.
    const struct
    {
        TFormUseMode Mode;
        const char *Button;
        const char *Status;
        bool Visible;
    } cases[] = {
        {TFormUseMode::fumConfig, "Test Connection", "", true},
        {TFormUseMode::fumSingleLogon, "Connect", "Not Connected.", true},
        {TFormUseMode::fumMultiLogon, "Connect", "Not Connected.", true},
        {TFormUseMode::fumSwitchLogon, "Connect", "Not Connected.", false},
    };
    TUiTestContext context;
    for (const auto &testCase : cases) {
        // A new form for each case, so one mode's settings cannot carry into the next case.
        TMongoLogonForm form(*context.Context);
        form.SetUseMode(testCase.Mode);
        form.show();
        EXPECT_EQ(Child<QPushButton>(&form, "btnConnect")->text(), testCase.Button);
        EXPECT_EQ(Child<QLabel>(&form, "lblConnect")->text(), testCase.Status);
        EXPECT_EQ(Child<QPushButton>(&form, "btnConnect")->isVisible(), testCase.Visible);
        // Only the single-logon mode sets the window title that is compared here.
        EXPECT_EQ(form.windowTitle() == "Logon - Tarvelox",
                  testCase.Mode == TFormUseMode::fumSingleLogon);
    }
}

TEST(TDBToMongoLogonForm, HelpOpensThePageOfTheSideInFront)
{
    TUiTestContext context;
    TShownLogon logon(context);
    // The spy's first argument of each emission is the help topic.
    QSignalSpy help(&logon.Dialog, &TDBToMongoLogonForm::HelpRequested);
    auto *pages = Child<QTabWidget>(&logon.Dialog, "pgcDB");
    EXPECT_EQ(pages->tabText(0), "MySQL (Source)");
    EXPECT_EQ(pages->tabText(1), "Mongo (Target)");
    // The first click comes while page 0, the MySQL side, is in front. The second comes after the
    // Mongo page has been brought forward.
    QTest::mouseClick(Child<QPushButton>(&logon.Dialog, "btnHelp"), Qt::LeftButton);
    pages->setCurrentIndex(1);
    QTest::mouseClick(Child<QPushButton>(&logon.Dialog, "btnHelp"), Qt::LeftButton);
    ASSERT_EQ(help.count(), 2);
    EXPECT_EQ(help[0][0].toString(), "logon/mysql_logon");
    EXPECT_EQ(help[1][0].toString(), "logon/mongo_logon");
    // The source form's own Help button is hidden, so the dialog's button is the only one the user
    // sees.
    EXPECT_FALSE(Child<QPushButton>(logon.Source, "btnHelp")->isVisible())
        << "one Help button in the dialog";
}

// The pictures of the dialog's three pages after a logon, and of the host-key question.
TEST(TDBToMongoLogonForm, Screenshots)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TUiTestContext context;
    // A known-hosts file of its own: the question is asked whatever ran before.
    context.Source.GetLogon().GetTunnel().KnownHostsFile = MakeTempFolder("ssh") + "/known_hosts";
    TShownLogon logon(context);
    FillMysqlForm(logon.Source, mysql, QString::fromStdString(mysql.Database));
    FillSshPage(logon.Source, ssh, true);
    ASSERT_EQ(ConnectForm(logon.Source), "Connected.");
    // Exactly one choice is recorded, and it is the host-key question read further down.
    ASSERT_EQ(context.Dialogs.Choices.size(), 1u);
    auto *pages = Child<QTabWidget>(logon.Source, "pgc1");
    pages->setCurrentIndex(0);
    SaveScreenshot(&logon.Dialog, "DBToMongoLogonForm_MySQL");
    pages->setCurrentIndex(1);
    SaveScreenshot(&logon.Dialog, "DBToMongoLogonForm_SSH");
    pages->setCurrentWidget(Child<QWidget>(logon.Source, "tsAdvanced"));
    TypeInto(Child<QLineEdit>(logon.Source, "edSourceTimeZone"), "Europe/Berlin");
    SaveScreenshot(&logon.Dialog, "DBToMongoLogonForm_MySQLAdvanced");
    Child<QTabWidget>(&logon.Dialog, "pgcDB")->setCurrentIndex(1);
    FillMongoForm(logon.Target, mongo, QString::fromStdString(mongo.Database));
    ASSERT_EQ(ConnectForm(logon.Target), "Connected.");
    SaveScreenshot(&logon.Dialog, "DBToMongoLogonForm_MongoDB");

    const TChoice &question = context.Dialogs.Choices[0];
    EXPECT_TRUE(question.Details.contains("Key type: ssh-ed25519"));
    EXPECT_EQ(question.Buttons.size(), 3);
    // The cancel button maps to Reject, and the default button is the cancel button, so Enter
    // never trusts a key.
    EXPECT_EQ(HostKeyAnswerOf(question.CancelIndex), THostKeyAnswer::Reject);
    EXPECT_EQ(question.DefaultIndex, question.CancelIndex) << "Enter does not trust a key";
    // A message box is built from the recorded choice so that the question can be pictured.
    const std::unique_ptr<QMessageBox> box = CreateChoiceBox(nullptr, question);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    SaveScreenshot(box.get(), "HostKeyQuestion");
}
