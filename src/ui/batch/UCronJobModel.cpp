/*
 * Finds the session file that a scheduled command runs and describes it for the task list, then
 * holds the jobs as a table model. SessionFileOfCommand looks for a session= word in the command,
 * and then in the lines of a small script that the command starts. SessionWorkText and
 * SessionReplicates read the load type from that session's [Convert] section. SetJobs works out
 * each row's next run, session text and continuous flag once, in vectors indexed like the jobs,
 * and data only reads them back.
 */
#include "UCronJobModel.h"

#include "UAccessibleNames.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

#include <filesystem>

namespace {

// A script is read for its session only while it is small: a program is no script.
constexpr std::uintmax_t ScriptSizeLimit = 64 * 1024;

// The first word whose first eight letters are "session=", in any case, gives the rest of the
// word: "SESSION=/x.uld" gives "/x.uld". A bare "session=" has nothing after it and is passed
// over.
std::string sessionOfWords(const std::vector<std::string> &words)
{
    for (const std::string &word : words)
        if (word.size() > 8 && LowerCase(word.substr(0, 8)) == "session=")
            return word.substr(8);
    return std::string();
}

} // namespace

std::string SessionFileOfCommand(const std::string &command)
{
    const std::vector<std::string> words = ShellWords(ShellTextOfCronCommand(command));
    if (words.empty())
        return std::string();
    // A session named in the command itself wins over any session named in the script.
    if (std::string session = sessionOfWords(words); !session.empty())
        return session;
    const std::string &program = words.front();
    std::error_code error;
    // A program whose size cannot be read, that is gone, or that is over the limit names no
    // session; only a program that passes all three checks is read.
    const auto size = std::filesystem::file_size(program, error);
    if (error || !FileExists(program) || size > ScriptSizeLimit)
        return std::string();
    const std::string text = ReadFileBytes(program);
    // Only a file that starts with "#!" is taken as a script; other files are not searched.
    if (text.rfind("#!", 0) != 0)
        return std::string();
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break ends at the end of the text; end + 1 then passes the
        // size and stops the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (std::string session = sessionOfWords(ShellWords(text.substr(start, end - start)));
            !session.empty())
            return session;
        start = end + 1;
    }
    return std::string();
}

QString SessionWorkText(const std::string &command)
{
    std::string session;
    // A script that cannot be read shows its reason in the session column instead of throwing to
    // the caller.
    try {
        session = SessionFileOfCommand(command);
    } catch (const Exception &error) {
        return TCronJobModel::tr("The script cannot be read: %1")
            .arg(QString::fromStdString(error.Message()));
    }
    if (session.empty())
        return QString();
    if (!FileExists(session))
        return TCronJobModel::tr("Session file not found: %1")
            .arg(QString::fromStdString(session));
    const TMyIniFile ini(session);
    // A session without a load type appends, as the writer does.
    std::string loadType = Trim(ini.ReadString("Convert", "LoadType", ""));
    if (loadType.empty())
        loadType = "Append";
    // Compared in any case, so "replicate" and "Replicate" both read as continuous; such a session
    // shows no incremental column.
    if (LowerCase(loadType) == "replicate")
        return TCronJobModel::tr("Load Type: Replicate (continuous)");
    QString text = TCronJobModel::tr("Load Type: %1").arg(QString::fromStdString(loadType));
    const std::string incremental = Trim(ini.ReadString("Convert", "IncrementalColumn", ""));
    if (!incremental.empty())
        text +=
            TCronJobModel::tr(", Incremental Column: %1").arg(QString::fromStdString(incremental));
    return text;
}

bool SessionReplicates(const std::string &command)
{
    std::string session;
    try {
        session = SessionFileOfCommand(command);
    } catch (const Exception &) {
        // SessionWorkText shows why the script cannot be read.
        return false;
    }
    if (session.empty() || !FileExists(session))
        return false;
    return LowerCase(Trim(TMyIniFile(session).ReadString("Convert", "LoadType", ""))) ==
           "replicate";
}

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
    // The reset brackets the refill so that views drop every row and index they held.
    beginResetModel();
    m_jobs = std::move(jobs);
    m_nextRuns.clear();
    m_sessionTexts.clear();
    m_continuous.clear();
    // Each vector gets one entry per job, in job order, so data can index all three by row;
    // scripts and session files are read here, not each time a cell is drawn.
    for (const TCronJob &job : m_jobs) {
        m_nextRuns.push_back(NextRunText(job.Schedule, now));
        m_sessionTexts.push_back(SessionWorkText(job.Command));
        m_continuous.push_back(SessionReplicates(job.Command));
    }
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
    // Invalid indexes and rows past the jobs give nothing for every other role.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TCronJob &job = Job(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColumnName:
            return QString::fromStdString(job.Name);
        case ColumnSchedule:
            // The schedule only starts such a job; its run goes on until it is stopped.
            if (m_continuous[static_cast<size_t>(index.row())])
                return tr("Continuous (starts: %1)")
                    .arg(QString::fromStdString(job.Schedule.Describe()));
            return QString::fromStdString(job.Schedule.Describe());
        case ColumnNextRun:
            return m_nextRuns[static_cast<size_t>(index.row())];
        case ColumnCommand:
            return QString::fromStdString(job.Command);
        case ColumnSession:
            return m_sessionTexts[static_cast<size_t>(index.row())];
        default:
            return {};
        }
    }
    // Only the schedule and command cells have tool tips: the schedule as its cron text, the
    // command in full.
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
    // Only horizontal display headers have text; row headers stay empty.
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
    case ColumnSession:
        return tr("Session");
    default:
        return {};
    }
}
