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
};

// The next run as the task list and the new-task dialog show it.
QString NextRunText(const TCronSchedule &schedule, const QDateTime &now);
