/*
 * Supports the UI tests. TRecordingDialogs records each dialog request and answers with preset
 * values instead of showing a window. TUiTestContext registers the source kind's classes and
 * builds the main context over its source, target, dialogs and window state. The free functions
 * connect to the test MySQL and MongoDB servers, lay down the fixture schema and collections, and
 * drive logon forms key by key as a user would. LogOnMainForm combines these steps in the order
 * the logon dialog needs: the source form first, then the MongoDB tab, then the dialog's connect
 * button.
 */
#include "UiTestSupport.h"

#include "UDBObjectView.h"
#include "UDBToMongoLogonForm.h"
#include "UMainForm.h"
#include "UMongoConnection.h"
#include "UMongoObjectView.h"
#include "UMysqlDBClassInit.h"
#include "UTableCreateClasses.h"
#include "UUniConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The factories need the source kind's classes before they are built, the table commands its
// table creator.
bool registerClasses()
{
    // Returns true only so it can run inside the comma expression of TUiTestContext's initializer
    // list, before Source is built.
    registerMysqlClasses();
    registerTableCreateClasses();
    return true;
}

} // namespace

void TRecordingDialogs::ShowError(QWidget *parent, const QString &text, const QString &)
{
    // Records the kind, text and parent; the third argument is ignored.
    Shown.push_back({"error", text, parent});
}

void TRecordingDialogs::ShowMessage(QWidget *parent, const QString &text)
{
    Shown.push_back({"message", text, parent});
}

bool TRecordingDialogs::Confirm(QWidget *, const QString &text)
{
    // Records the text and returns the preset answer; the parent is not kept.
    Shown.push_back({"confirm", text});
    return ConfirmAnswer;
}

int TRecordingDialogs::Choose(QWidget *, const TChoice &choice)
{
    Shown.push_back({"choose", choice.Text});
    // The whole choice is kept, so tests can check its options beyond the text.
    Choices.push_back(choice);
    return ChoiceAnswer;
}

QString TRecordingDialogs::ChooseOpenFile(QWidget *, const QString &, const QString &,
                                          const QString &)
{
    // Returns the preset FileAnswer without recording the request; the save-file variant below
    // does the same.
    return FileAnswer;
}

QString TRecordingDialogs::ChooseSaveFile(QWidget *, const QString &, const QString &,
                                          const QString &, const QString &)
{
    return FileAnswer;
}

std::optional<QString> TRecordingDialogs::AskText(QWidget *, const QString &caption,
                                                  const QString &prompt)
{
    Shown.push_back({"ask", prompt});
    AskCaptions.append(caption);
    // Answers are consumed in order. Once they run out, each further request gets nullopt, as a
    // cancelled prompt would.
    if (TextAnswers.isEmpty())
        return std::nullopt;
    return TextAnswers.takeFirst();
}

std::optional<QFont> TRecordingDialogs::ChooseFont(QWidget *, const QFont &)
{
    return FontAnswer;
}

bool TRecordingDialogs::OpenExternally(const QUrl &url)
{
    Opened.push_back(url);
    return OpenAnswer;
}

// Filters the recorded requests by kind, in the order shown. The kinds recorded above are error,
// message, confirm, choose and ask.
QStringList TRecordingDialogs::Texts(const QString &kind) const
{
    QStringList texts;
    for (const TShown &shown : Shown)
        if (shown.Kind == kind)
            texts.append(shown.Text);
    return texts;
}

// The comma operator runs registerClasses before Source is built from "Mysql". Context takes
// references to the other members, so they must be initialized before it.
TUiTestContext::TUiTestContext()
    : Source((registerClasses(), "Mysql")),
      Context(std::make_unique<TMainContext>(Source, Target, Dialogs, WindowState))
{}

TUiTestContext::~TUiTestContext()
{
    // Reset in the body, so Context is destroyed while the members it refers to are still alive,
    // whatever their declaration order.
    Context.reset();
}

std::unique_ptr<TUniConnection> ConnectMysql(const TTestServer &mysql, const std::string &database)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->Server = mysql.Host;
    connection->Port = mysql.Port;
    connection->Username = mysql.User;
    connection->Password = mysql.Password;
    connection->Database = database;
    // Set before Connect so the option applies to this session.
    connection->SpecificOptions.SetValues("UseUnicode", "True");
    connection->Connect();
    return connection;
}

void RunOnFixtureSchema(const TTestServer &mysql, const std::string &sql)
{
    // The connection is a temporary, destroyed once the statement has run.
    ConnectMysql(mysql, UiFixtureDatabase)->ExecSQL(sql);
}

std::unique_ptr<TMongoConnection> ConnectToDatabase(const TTestServer &mongo,
                                                    const std::string &database)
{
    auto connection = std::make_unique<TMongoConnection>();
    connection->Host = mongo.Host;
    connection->Port = mongo.Port;
    connection->Username = mongo.User;
    connection->Password = mongo.Password;
    connection->AuthDatabase = mongo.AuthDatabase;
    connection->Database = database;
    connection->Connect();
    return connection;
}

std::string RunOnDatabase(const TTestServer &mongo, const std::string &database,
                          const std::string &command)
{
    // Returns the server's reply text and destroys the connection afterwards.
    return ConnectToDatabase(mongo, database)->RunCommand(command);
}

void RunOnFixtureDatabase(const TTestServer &mongo, const std::string &command)
{
    RunOnDatabase(mongo, UiFixtureDatabase, command);
}

void CreateUiFixture(const TTestServer &mysql, const TTestServer &mongo)
{
    // Connects with no database, since the fixture schema may not exist yet. The "use" statement
    // then selects it for the statements that follow.
    const std::unique_ptr<TUniConnection> connection = ConnectMysql(mysql, "");
    const std::string schema = UiFixtureDatabase;
    // Drops and recreates the schema so every run starts from the same rows. The view comes after
    // orders, the table it selects from.
    for (const std::string &sql : {
             "drop database if exists `" + schema + "`",
             "create database `" + schema + "` character set utf8mb4",
             "use `" + schema + "`",
             std::string("create table customers (id int primary key, name varchar(100), "
                         "city varchar(60))"),
             std::string("insert into customers values (1, 'Ada Lovelace', 'London'), "
                         "(2, 'Grace Hopper', 'New York')"),
             std::string("create table orders (id int primary key, customer_id int, "
                         "total decimal(10,2), placed datetime)"),
             std::string("create table products (id int primary key, title varchar(100))"),
             std::string("create view open_orders as select id, total from orders"),
         })
        connection->ExecSQL(sql);

    // The MongoDB fixture database is dropped and refilled with one document in each of two
    // collections.
    RunOnFixtureDatabase(mongo, "{ dropDatabase: 1 }");
    RunOnFixtureDatabase(mongo, "{ insert: \"customers\", documents: [ { \"_id\": 1, "
                                "\"name\": \"Ada Lovelace\" } ] }");
    RunOnFixtureDatabase(mongo, "{ insert: \"orders\", documents: [ { \"_id\": 1, "
                                "\"total\": 12.5 } ] }");
}

void TypeInto(QLineEdit *edit, const QString &text)
{
    // ASSERT_ macros return only from this helper; after a failure the caller keeps running.
    ASSERT_NE(edit, nullptr);
    // A field its window disables while it waits for a server (a logon form connecting) takes
    // no input: each key waits as a user would.
    const auto takesInput = [edit] {
        return QTest::qWaitFor([edit] { return edit->isEnabled(); }, 30000);
    };
    ASSERT_TRUE(takesInput());
    edit->setFocus();
    // selectAll makes the first key replace the old text. An empty text is typed as Delete, which
    // clears the selection.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    // Types one character at a time and waits up to 30 s before each one for the field to be
    // enabled.
    for (const QChar character : text) {
        ASSERT_TRUE(takesInput());
        QTest::keyClicks(edit, QString(character));
    }
    ASSERT_TRUE(takesInput());
}

namespace {

void typeNumber(QSpinBox *box, int value)
{
    ASSERT_NE(box, nullptr);
    // Types into the spin box's inner line edit. interpretText then commits the text to the value
    // without waiting for focus to leave.
    TypeInto(box->findChild<QLineEdit *>(), QString::number(value));
    box->interpretText();
}

} // namespace

void FillMysqlForm(QWidget *form, const TTestServer &mysql, const QString &database)
{
    TypeInto(Child<QLineEdit>(form, "edUsername"), QString::fromStdString(mysql.User));
    TypeInto(Child<QLineEdit>(form, "edPassword"), QString::fromStdString(mysql.Password));
    TypeInto(Child<QLineEdit>(form, "edServer"), QString::fromStdString(mysql.Host));
    typeNumber(Child<QSpinBox>(form, "edPort"), mysql.Port);
    TypeInto(Child<QComboBox>(form, "cbbDatabase")->lineEdit(), database);
    auto *useSsh = Child<QCheckBox>(form, "chkUseSSH");
    // SSH is unticked when found ticked, so the logon goes direct.
    if (useSsh->isChecked())
        useSsh->click();
}

void FillSshPage(QWidget *form, const TTestServer &ssh, bool withKey)
{
    Child<QTabWidget>(form, "pgc1")->setCurrentIndex(1);
    auto *useSsh = Child<QCheckBox>(form, "chkUseSSH");
    if (!useSsh->isChecked())
        QTest::mouseClick(useSsh, Qt::LeftButton, {}, QPoint(4, useSsh->height() / 2));
    TypeInto(Child<QLineEdit>(form, "edSSHHost"), QString::fromStdString(ssh.Host));
    typeNumber(Child<QSpinBox>(form, "seSSHPort"), ssh.Port);
    TypeInto(Child<QLineEdit>(form, "edSSHUserName"), QString::fromStdString(ssh.User));
    // With a key, the password is cleared and the key file typed, and without a key the reverse,
    // so the form never holds both.
    TypeInto(Child<QLineEdit>(form, "edSSHPassword"),
             withKey ? QString() : QString::fromStdString(ssh.Password));
    TypeInto(Child<QLineEdit>(form, "edSSHKeyFile"),
             withKey ? QString::fromStdString(ssh.KeyFile) : QString());
}

void FillMongoForm(QWidget *form, const TTestServer &mongo, const QString &database)
{
    TypeInto(Child<QLineEdit>(form, "edUsername"), QString::fromStdString(mongo.User));
    TypeInto(Child<QLineEdit>(form, "edPassword"), QString::fromStdString(mongo.Password));
    TypeInto(Child<QLineEdit>(form, "edServer"), QString::fromStdString(mongo.Host));
    typeNumber(Child<QSpinBox>(form, "edtPort"), mongo.Port);
    TypeInto(Child<QComboBox>(form, "cbbDatabase")->lineEdit(), database);
    TypeInto(Child<QLineEdit>(form, "edAuthDatabase"), QString::fromStdString(mongo.AuthDatabase));
}

QString ConnectForm(QWidget *form, int timeoutMilliseconds)
{
    auto *button = Child<QPushButton>(form, "btnConnect");
    auto *status = Child<QLabel>(form, "lblConnect");
    // Returns an empty string when the form lacks either control.
    if (!button || !status)
        return QString();
    QTest::mouseClick(button, Qt::LeftButton);
    // On timeout a failure is recorded, but the current text is still returned, so the caller's
    // comparison shows it.
    if (!QTest::qWaitFor([status] { return status->text() != "Connecting ..."; },
                         timeoutMilliseconds))
        ADD_FAILURE() << "still connecting after " << timeoutMilliseconds << " ms";
    return status->text();
}

void WhenReady(std::function<bool()> attempt, int timeoutMilliseconds)
{
    // Polls attempt every 20 ms from the event loop instead of blocking, so WhenReady returns at
    // once. The timer deletes itself with deleteLater on success or timeout.
    auto *timer = new QTimer;
    // Shared so the count survives between calls of the lambda, which captures by value and is not
    // mutable.
    auto waited = std::make_shared<int>(0);
    constexpr int interval = 20;
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waited, attempt, timeoutMilliseconds] {
                         // Stopped first: the attempt may run a nested event loop of its own.
                         timer->stop();
                         if (attempt()) {
                             timer->deleteLater();
                             return;
                         }
                         *waited += interval;
                         // A 100 ms timeout allows five attempts: after the fifth, waited reaches
                         // 100 and the failure is reported.
                         if (*waited >= timeoutMilliseconds) {
                             ADD_FAILURE() << "waited " << timeoutMilliseconds << " ms in vain";
                             timer->deleteLater();
                             return;
                         }
                         timer->start();
                     });
    timer->start();
}

void ShowMainForm(TMainForm &form, bool pictureSize)
{
    // A fixed 1100 × 720 only when a picture is to be taken, so screenshots always have the same
    // size.
    if (pictureSize)
        form.resize(1100, 720);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The logon dialog is expected to appear within 2 s of showing the form.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.LogonDialog().isVisible(); }, 2000));
}

void LogOnMainForm(TMainForm &form, const TTestServer &mysql, const TTestServer &mongo)
{
    constexpr int waitMilliseconds = 30000;
    // Spies are attached before logging on, so a Refreshed emitted during logon is counted. The
    // last checks accept an already counted signal or wait up to 30 s for one.
    QSignalSpy sourceFilled(&form.SourceView(), &TDBObjectView::Refreshed);
    QSignalSpy targetFilled(&form.TargetView(), &TMongoObjectView::Refreshed);
    TDBToMongoLogonForm &dialog = form.LogonDialog();
    QWidget *source = Child<QWidget>(&dialog, "MysqlLogonForm");
    QWidget *target = Child<QWidget>(&dialog, "MongoLogonForm");
    FillMysqlForm(source, mysql, UiFixtureDatabase);
    ASSERT_EQ(ConnectForm(source), "Connected.");
    // Switches to the MongoDB tab before filling its form, as a user would.
    Child<QTabWidget>(&dialog, "pgcDB")->setCurrentIndex(1);
    FillMongoForm(target, mongo, UiFixtureDatabase);
    ASSERT_EQ(ConnectForm(target), "Connected.");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btConnect"), Qt::LeftButton);
    ASSERT_TRUE(form.IsLoggedOn());
    ASSERT_TRUE(sourceFilled.count() > 0 || sourceFilled.wait(waitMilliseconds));
    ASSERT_TRUE(targetFilled.count() > 0 || targetFilled.wait(waitMilliseconds));
}
