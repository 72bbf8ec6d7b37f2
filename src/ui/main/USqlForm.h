#pragma once

#include "UDefinedValuesParser.h"
#include "UMruList.h"
#include "USqlSession.h"

#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class IUserDialogs;
class QLabel;
class QMenu;
class TDBObjectFactory;
class TServerWorker;
class TSqlResultModel;
class TTextViewerForm;
class TWindowStateStore;
struct TServerJobResult;

namespace Ui {
class TSqlForm;
}

// "Query": a SQL window on the source. Runs the editor's selection or whole text on a
// connection of its own, off the GUI thread: a single select opens into the grid, read as the
// user scrolls; anything else runs statement by statement with the affected rows counted.
// "Stop Execute" ends the running statement on the server. Edits in the grid reach MySQL when
// posted, in one transaction.
class TSqlForm : public QWidget
{
    Q_OBJECT
public:
    TSqlForm(IUserDialogs &dialogs, TWindowStateStore &windowState, QWidget *parent = nullptr);
    ~TSqlForm() override;

    // Connects the window, on its own worker, with the settings of the factory's connection
    // (read on the source worker, which owns that connection) and the schema to start in.
    void SetFactory(TDBObjectFactory &factory, TServerWorker &sourceWorker, const QString &schema);
    void SetSqlText(const QString &text);
    // Loads the file into the editor; a file that cannot be read is reported and false.
    bool LoadSqlFile(const QString &fileName);
    // Runs the editor's selection, or its whole text when nothing is selected.
    void RunSql();
    // Asks the value of a "&name" macro with the input box "Set Value"; empty when cancelled.
    QString AskMacroValue(const QString &name);

    bool IsBusy() const;
    TSqlResultModel &ResultModel() const { return *m_model; }
    QString StatusText() const;

    // Where the recently used SQL files are listed.
    static constexpr const char *SqlFileListKey = "Software\\Dravenly\\Tarvelox\\SqlFileList";

signals:
    // A run's outcome is shown.
    void RunFinished();
    // A post of the grid's edits ended, written or rolled back.
    void PostFinished(bool written);
    // The rows a fetch brought are in the grid.
    void RowsFetched();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void connectActions();
    void connectNavigator();
    void updateActions();
    std::string substitute(const QString &text);
    void runRequest(const TSqlRunRequest &request);
    void runFinished(TSqlRunOutcome &outcome, const TServerJobResult &result);
    void showResult(TSqlRunOutcome &outcome);
    void showProgress();
    void fetchRows(uint64_t resultId, int rows);
    void fetchFinished(uint64_t resultId, TSqlChunk &chunk, const TServerJobResult &result);
    // Reads the rest of the result, then does the work (Copy and Last need every row).
    void fetchAllThen(std::function<void()> work);
    void postChanges();
    void cancelChanges();
    void stopExecute();
    void cellClicked(const QModelIndex &index);
    void copyGrid();
    void pasteGrid();
    void chooseGridFont();
    void loadClicked();
    void saveClicked();
    void moveToRow(int row);
    bool confirmDiscard();
    void showGrid(bool withInfo);
    void showInfo();
    void setInfoLines(const QStringList &lines, bool error);
    void addInfoLines(const QStringList &lines, bool error);

    std::unique_ptr<Ui::TSqlForm> m_ui;
    IUserDialogs &m_dialogs;
    TWindowStateStore &m_windowState;
    TDefinedValuesParser m_parser;
    TMruList m_recentFiles;
    TTextViewerForm *m_viewer = nullptr;
    TSqlResultModel *m_model = nullptr;
    QMenu *m_gridMenu = nullptr;
    QLabel *m_status = nullptr;
    std::unique_ptr<TSqlSession> m_session;
    std::unique_ptr<TServerWorker> m_worker;
    std::unique_ptr<TStatementStopper> m_stopper;
    TSqlRunRequest m_lastRequest;
    QElapsedTimer m_runTimer;
    int m_errorLineOffset = 0;
    bool m_running = false;
    bool m_posting = false;
    std::function<void()> m_afterAllRows;
    QStringList m_infoLines;
    bool m_infoError = false;
    std::atomic<int64_t> m_progressAffected{0};
    std::atomic<bool> m_progressQueued{false};
    QString m_lastFile;
    // The status of the shown result, back after "Reading every row ...".
    QString m_resultStatus;
};
