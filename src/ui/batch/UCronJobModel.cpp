#include "UCronJobModel.h"

#include "UAccessibleNames.h"

QString NextRunText(const TCronSchedule &schedule, const QDateTime &now)
{
    if (const std::optional<QDateTime> next = schedule.NextRun(now))
        return next->toString("ddd yyyy-MM-dd HH:mm");
    if (schedule.Kind == TCronScheduleKind::Expression && schedule.Expression == "@reboot")
        return TCronJobModel::tr("At start-up");
    return TCronJobModel::tr("Never");
}

void TCronJobModel::SetJobs(std::vector<TCronJob> jobs, const QDateTime &now)
{
    beginResetModel();
    m_jobs = std::move(jobs);
    m_nextRuns.clear();
    for (const TCronJob &job : m_jobs)
        m_nextRuns.push_back(NextRunText(job.Schedule, now));
    endResetModel();
}

int TCronJobModel::RowOf(const QString &name) const
{
    for (size_t row = 0; row < m_jobs.size(); ++row)
        if (QString::fromStdString(m_jobs[row].Name) == name)
            return static_cast<int>(row);
    return -1;
}

int TCronJobModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_jobs.size());
}

int TCronJobModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCronJobModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TCronJob &job = Job(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColumnName:
            return QString::fromStdString(job.Name);
        case ColumnSchedule:
            return QString::fromStdString(job.Schedule.Describe());
        case ColumnNextRun:
            return m_nextRuns[static_cast<size_t>(index.row())];
        case ColumnCommand:
            return QString::fromStdString(job.Command);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == ColumnSchedule)
            return QString::fromStdString(job.Schedule.CronText());
        if (index.column() == ColumnCommand)
            return QString::fromStdString(job.Command);
    }
    return {};
}

QVariant TCronJobModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return tr("Name");
    case ColumnSchedule:
        return tr("Schedule");
    case ColumnNextRun:
        return tr("Next Run");
    case ColumnCommand:
        return tr("Command");
    default:
        return {};
    }
}
