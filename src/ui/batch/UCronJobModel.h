#pragma once

#include "UCronTable.h"

#include <QAbstractTableModel>
#include <QDateTime>

#include <vector>

// The scheduled tasks of the task list: name, schedule in words, next run, command.
class TCronJobModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn
    {
        ColumnName,
        ColumnSchedule,
        ColumnNextRun,
        ColumnCommand,
        // What the task's session does: its load type and incremental column.
        ColumnSession,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Next runs are counted from `now`.
    void SetJobs(std::vector<TCronJob> jobs, const QDateTime &now);
    const TCronJob &Job(int row) const { return m_jobs.at(static_cast<size_t>(row)); }
    // The row of the job with that name, or -1.
    int RowOf(const QString &name) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TCronJob> m_jobs;
    std::vector<QString> m_nextRuns;
    std::vector<QString> m_sessionTexts;
    // The job's session replicates: its run lasts until it is stopped.
    std::vector<bool> m_continuous;
};

// The next run as the task list and the new-task dialog show it.
QString NextRunText(const TCronSchedule &schedule, const QDateTime &now);

// The session file a task runs: the value of "session=" in its command, or else in the script
// its command starts (a script made by Create Batch File); empty when neither names one.
std::string SessionFileOfCommand(const std::string &command);
// What that session does, as the task list and the new-task dialog show it: "Load Type:
// Upsert", with ", Incremental Column: updated_at" when the session reads by one, "Load Type:
// Replicate (continuous)" for a session that replicates; empty when the command names no
// session.
QString SessionWorkText(const std::string &command);
// The session the command runs has LoadType=Replicate: its run follows the binary log until it
// is stopped, so the job starts a long-running process rather than one run per schedule.
bool SessionReplicates(const std::string &command);
