#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class IUserDialogs;
class QComboBox;
class QLabel;
class QToolButton;
class TCodeEditor;
class TMongoObjectFactory;
class TServerWorker;
class TWindowStateStore;
class TMongoQueryRunner;
struct TMongoQueryStatus;
struct TMongoQueryText;
struct TServerJobResult;

namespace Ui {
class TMongoQueryForm;
}

// The MongoDB query window: a shell text in the editor, its results as indented JSON below.
// Each window runs its texts on a worker of its own, over a connection of its own made from
// the MongoDB logon's settings, so that a long query blocks neither the trees nor another
// window; Stop ends a run and releases its server cursor. Writes and drops run only after the
// user said yes.
class TMongoQueryForm : public QMainWindow
{
    Q_OBJECT
public:
    TMongoQueryForm(TMongoObjectFactory &target, IUserDialogs &dialogs,
                    TWindowStateStore &windowState, QWidget *parent = nullptr);
    ~TMongoQueryForm() override;

    void SetQueryText(const QString &text);
    QString QueryText() const;
    // The status line of the last run: count and time, empty after an error.
    QString StatusText() const;
    // A run or a "load more" is under way.
    bool IsRunning() const { return m_running; }
    // The server cursor kept open for "load more", 0 when none; it follows the worker.
    qint64 OpenCursorID() const;
    // Results show as canonical Extended JSON (every number with its type) rather than
    // relaxed; the user's choice, kept in the settings.
    bool CanonicalJson() const;

public slots:
    // Runs the selected text, or the whole text when nothing is selected.
    void RunQuery();
    void LoadMore();
    void StopQuery();
    void LoadQueryFile();
    void SaveQueryFile();

signals:
    // A run or a "load more" has ended (its results and status are shown).
    void RunFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct TServerSide;

    void setUpActions();
    void startRun(const TMongoQueryText &query);
    bool askToRun(const TMongoQueryText &query);
    // The first page of a run, or the next page of its cursor.
    void startJob(std::function<TMongoQueryStatus(TMongoQueryRunner &runner)> work,
                  bool firstPage);
    void appendResults(quint64 run, const QStringList &entries);
    void finishJob(quint64 run, const TServerJobResult &result, const TMongoQueryStatus &status);
    void showStatus(const TMongoQueryStatus &status);
    void showMessage(const QString &text);
    void setRunning(bool running);
    void retireWorker();
    void setUpJsonModes();

    IUserDialogs &m_dialogs;
    TWindowStateStore &m_windowState;
    std::unique_ptr<Ui::TMongoQueryForm> m_ui;
    QLabel *m_statusPanel = nullptr;
    QToolButton *m_loadMoreButton = nullptr;
    QComboBox *m_jsonMode = nullptr;
    std::unique_ptr<TServerWorker> m_worker;
    std::shared_ptr<TServerSide> m_server;
    quint64 m_run = 0;
    bool m_running = false;
    bool m_moreAvailable = false;
    // Results of the current run arrived.
    bool m_hasResults = false;
    bool m_firstPage = true;
    // The form of the results of the run shown: its next pages keep it.
    bool m_runCanonical = false;
    QString m_fileName;
};

// Opens a query window as a modal dialog over the parent, runs the text in it and returns when
// the user closes it. The window's connection is made from the target's logon settings.
void ShowQueryModal(TMongoObjectFactory &target, IUserDialogs &dialogs,
                    TWindowStateStore &windowState, QWidget *parent, const QString &queryText);
// The same over the process-wide MongoDB object factory, with the program's own dialogs and
// window-state store: the convert page's "View".
void ShowQueryModal(QWidget *parent, const QString &queryText);

// Registers the icons of the query window and of the collection tree's own items.
void InitQueryWindowResources();
