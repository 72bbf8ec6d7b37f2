#pragma once

#include "TestServers.h"
#include "UDBObjectFactory.h"
#include "UMainContext.h"
#include "UMongoObjectFactory.h"
#include "UUserDialogs.h"
#include "UWindowState.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class QLineEdit;
class TMongoConnection;
class TUniConnection;
class TMainForm;

// Test messages show texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Answers the windows' dialogs without showing one and records what they were asked.
class TRecordingDialogs : public IUserDialogs
{
public:
    struct TShown
    {
        QString Kind; // "error", "message", "confirm", "choose" or "ask"
        QString Text;
        // The window the box would stand on (errors and messages); null when gone.
        QPointer<QWidget> Parent = nullptr;
    };

    void ShowError(QWidget *parent, const QString &text, const QString &title) override;
    void ShowMessage(QWidget *parent, const QString &text) override;
    bool Confirm(QWidget *parent, const QString &text) override;
    int Choose(QWidget *parent, const TChoice &choice) override;
    QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFile) override;
    QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFile, const QString &defaultSuffix) override;
    // Recorded as "ask" with the prompt; answered from TextAnswers, first first (cancelled
    // when none is left).
    std::optional<QString> AskText(QWidget *parent, const QString &caption,
                                   const QString &prompt) override;
    std::optional<QFont> ChooseFont(QWidget *parent, const QFont &font) override;
    bool OpenExternally(const QUrl &url) override;

    // The texts of one kind, in the order shown.
    QStringList Texts(const QString &kind) const;

    std::vector<TShown> Shown;
    std::vector<TChoice> Choices;
    std::vector<QUrl> Opened;
    bool ConfirmAnswer = true;
    int ChoiceAnswer = 0;
    // The answer of both file choosers.
    QString FileAnswer;
    QStringList TextAnswers;
    // The captions of the input boxes shown.
    QStringList AskCaptions;
    std::optional<QFont> FontAnswer;
    bool OpenAnswer = true;
};

// What a window test works with: fresh factories of both sides (with their connections), a
// context over them and recorded dialogs.
class TUiTestContext
{
public:
    TUiTestContext();
    ~TUiTestContext();

    TRecordingDialogs Dialogs;
    TWindowStateStore WindowState;
    TDBObjectFactory Source{"Mysql"};
    TMongoObjectFactory Target;
    std::unique_ptr<TMainContext> Context;
};

// The database both tests' trees show: a MySQL schema and a MongoDB database of this name with
// a few tables, a view and collections, made afresh by CreateUiFixture.
inline constexpr const char *UiFixtureDatabase = "tarvelox_ui";
void CreateUiFixture(const TTestServer &mysql, const TTestServer &mongo);
// A connection of the test server to the database (none when empty), as another client has.
std::unique_ptr<TUniConnection> ConnectMysql(const TTestServer &mysql,
                                             const std::string &database);
// Runs statements on the fixture's schema / commands on its database, as another client would.
void RunOnFixtureSchema(const TTestServer &mysql, const std::string &sql);
void RunOnFixtureDatabase(const TTestServer &mongo, const std::string &command);
// A connection of its own to a database of the MongoDB test server, as another client's.
std::unique_ptr<TMongoConnection> ConnectToDatabase(const TTestServer &mongo,
                                                    const std::string &database);
// Runs a command (JSON text) on a database of the MongoDB test server over a connection of its
// own; answers the reply as JSON.
std::string RunOnDatabase(const TTestServer &mongo, const std::string &database,
                          const std::string &command);

// The widget of that name and type below the root; fails the test when there is none.
template <typename T> T *Child(const QObject *root, const char *name)
{
    T *child = root ? root->findChild<T *>(name) : nullptr;
    EXPECT_NE(child, nullptr) << "no " << name;
    return child;
}

// Replaces a field's text the way a user does: select everything, type.
void TypeInto(QLineEdit *edit, const QString &text);
void FillMysqlForm(QWidget *form, const TTestServer &mysql, const QString &database);
void FillSshPage(QWidget *form, const TTestServer &ssh, bool withKey);
void FillMongoForm(QWidget *form, const TTestServer &mongo, const QString &database);
// Clicks the form's Connect button and waits until its status is no longer "Connecting ...";
// answers the status.
QString ConnectForm(QWidget *form, int timeoutMilliseconds = 30000);

// Runs the attempt from the event loop every few milliseconds until it answers true; fails the
// test when it has not within the time. For dialogs shown with exec(), which blocks the test
// until they close: schedule the user's part first, then make the call that opens them.
void WhenReady(std::function<bool()> attempt, int timeoutMilliseconds = 10000);

// Runs the action on the next modal dialog of type T, as soon as it is shown.
template <typename T> void WhenModal(std::function<void(T *)> action)
{
    WhenReady([action] {
        auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return false;
        action(dialog);
        return true;
    });
}
// The main window at the size of its pictures, shown; the logon dialog it opens at first is
// left open.
void ShowMainForm(TMainForm &form, bool pictureSize = true);
// Logs the shown window on through its dialog, typed and clicked, into the fixture's database
// on both sides; waits until both trees are filled.
void LogOnMainForm(TMainForm &form, const TTestServer &mysql, const TTestServer &mongo);
