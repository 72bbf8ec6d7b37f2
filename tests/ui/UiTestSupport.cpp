#include "UiTestSupport.h"

#include "UMongoConnection.h"
#include "UMysqlDBClassInit.h"
#include "UUniConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The factories need the source kind's classes before they are built.
bool registerClasses()
{
    registerMysqlClasses();
    return true;
}

} // namespace

void TRecordingDialogs::ShowError(QWidget *, const QString &text, const QString &)
{
    Shown.push_back({"error", text});
}

void TRecordingDialogs::ShowMessage(QWidget *, const QString &text)
{
    Shown.push_back({"message", text});
}

bool TRecordingDialogs::Confirm(QWidget *, const QString &text)
{
    Shown.push_back({"confirm", text});
    return ConfirmAnswer;
}

int TRecordingDialogs::Choose(QWidget *, const TChoice &choice)
{
    Shown.push_back({"choose", choice.Text});
    Choices.push_back(choice);
    return ChoiceAnswer;
}

QString TRecordingDialogs::ChooseOpenFile(QWidget *, const QString &, const QString &,
                                          const QString &)
{
    return FileAnswer;
}

QString TRecordingDialogs::ChooseSaveFile(QWidget *, const QString &, const QString &,
                                          const QString &, const QString &)
{
    return FileAnswer;
}

bool TRecordingDialogs::OpenExternally(const QUrl &url)
{
    Opened.push_back(url);
    return OpenAnswer;
}

QStringList TRecordingDialogs::Texts(const QString &kind) const
{
    QStringList texts;
    for (const TShown &shown : Shown)
        if (shown.Kind == kind)
            texts.append(shown.Text);
    return texts;
}

TUiTestContext::TUiTestContext()
    : Source((registerClasses(), "Mysql")),
      Context(std::make_unique<TMainContext>(Source, Target, Dialogs, WindowState))
{}

TUiTestContext::~TUiTestContext()
{
    Context.reset();
}

namespace {

std::unique_ptr<TUniConnection> connectMysql(const TTestServer &mysql, const std::string &database)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->Server = mysql.Host;
    connection->Port = mysql.Port;
    connection->Username = mysql.User;
    connection->Password = mysql.Password;
    connection->Database = database;
    connection->SpecificOptions.SetValues("UseUnicode", "True");
    connection->Connect();
    return connection;
}

} // namespace

void RunOnFixtureSchema(const TTestServer &mysql, const std::string &sql)
{
    connectMysql(mysql, UiFixtureDatabase)->ExecSQL(sql);
}

void RunOnFixtureDatabase(const TTestServer &mongo, const std::string &command)
{
    TMongoConnection connection;
    connection.Host = mongo.Host;
    connection.Port = mongo.Port;
    connection.Username = mongo.User;
    connection.Password = mongo.Password;
    connection.AuthDatabase = mongo.AuthDatabase;
    connection.Database = UiFixtureDatabase;
    connection.Connect();
    connection.RunCommand(command);
}

void CreateUiFixture(const TTestServer &mysql, const TTestServer &mongo)
{
    const std::unique_ptr<TUniConnection> connection = connectMysql(mysql, "");
    const std::string schema = UiFixtureDatabase;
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

    RunOnFixtureDatabase(mongo, "{ dropDatabase: 1 }");
    RunOnFixtureDatabase(mongo, "{ insert: \"customers\", documents: [ { \"_id\": 1, "
                                "\"name\": \"Ada Lovelace\" } ] }");
    RunOnFixtureDatabase(mongo, "{ insert: \"orders\", documents: [ { \"_id\": 1, "
                                "\"total\": 12.5 } ] }");
}

void TypeInto(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

namespace {

void typeNumber(QSpinBox *box, int value)
{
    ASSERT_NE(box, nullptr);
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
    if (!button || !status)
        return QString();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([status] { return status->text() != "Connecting ..."; },
                         timeoutMilliseconds))
        ADD_FAILURE() << "still connecting after " << timeoutMilliseconds << " ms";
    return status->text();
}

void WhenReady(std::function<bool()> attempt, int timeoutMilliseconds)
{
    auto *timer = new QTimer;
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
                         if (*waited >= timeoutMilliseconds) {
                             ADD_FAILURE() << "waited " << timeoutMilliseconds << " ms in vain";
                             timer->deleteLater();
                             return;
                         }
                         timer->start();
                     });
    timer->start();
}
