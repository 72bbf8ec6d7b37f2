/*
 * Parses crontab text into an ordered list of items, each keeping its exact bytes, and reads a job
 * out of a tag line that has a cron entry directly under it. Text joins the items back together,
 * so lines nobody edits come out unchanged. AddJob, ReplaceJob and DeleteJob validate their input
 * and then change only the item of that job. They find a job by name through indexOfJob, which
 * answers the item count when no job has that name. The free functions check names and commands
 * against how cron reads a line, build a command for a program file, and recover the part of a
 * command that cron gives the shell.
 */
#include "UCronTable.h"

#include "UStringUtils.h"

namespace {

bool isBlank(char c)
{
    // Only space and tab separate fields and words here; every other character belongs to a word.
    return c == ' ' || c == '\t';
}

size_t skipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() && isBlank(text[position]))
        ++position;
    return position;
}

size_t skipWord(std::string_view text, size_t position)
{
    while (position < text.size() && !isBlank(text[position]))
        ++position;
    return position;
}

// A line's text without its line break.
std::string_view lineContent(std::string_view line)
{
    // Only "\n" is removed, so a "\r" before it stays in the content; the constructor strips it
    // from job names itself.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return line;
}

// Splits at line breaks, each line keeping its own; the last line may have none.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // For example, "a\nb" gives "a\n" and "b". Empty text gives no lines, and text that ends in
    // "\n" gives no empty last line.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// An environment setting as cron reads it: a name (quoted, or up to a blank or "="), blanks,
// "=", then the value, whose quotes (single or double, matching) keep blanks at its ends.
std::optional<std::pair<std::string, std::string>> environmentSetting(std::string_view line)
{
    size_t position = skipBlanks(line, 0);
    // Blank lines and comments are no settings.
    if (position >= line.size() || line[position] == '#')
        return std::nullopt;
    std::string name;
    if (line[position] == '"' || line[position] == '\'') {
        // The closing quote must be the same character as the opening one, and no escapes are read
        // inside it.
        const size_t close = line.find(line[position], position + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        name = std::string(line.substr(position + 1, close - position - 1));
        position = close + 1;
    } else {
        const size_t start = position;
        while (position < line.size() && !isBlank(line[position]) && line[position] != '=')
            ++position;
        name = std::string(line.substr(start, position - start));
    }
    position = skipBlanks(line, position);
    // A cron entry stops here. In "30 2 * * * cmd" the name is "30", and the next character after
    // the blanks is "2", not "=".
    if (name.empty() || position >= line.size() || line[position] != '=')
        return std::nullopt;
    // After Trim, one pair of matching outer quotes is removed, so blanks inside the quotes are
    // kept.
    std::string value = Trim(line.substr(position + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::make_pair(name, value);
}

struct TEntry
{
    std::string ScheduleText;
    std::string Command;
};

// A cron entry: five time fields (or one "@" name) and the command after them.
std::optional<TEntry> entryOfLine(std::string_view line)
{
    const size_t start = skipBlanks(line, 0);
    // Environment lines are ruled out first, so "A=b c d e f" is not read as five time fields.
    if (start >= line.size() || line[start] == '#' || environmentSetting(line))
        return std::nullopt;
    size_t end = start;
    // An "@" name takes the place of all five fields.
    const int fieldCount = line[start] == '@' ? 1 : 5;
    for (int field = 0; field < fieldCount; ++field) {
        const size_t fieldStart = skipBlanks(line, end);
        // A line with fewer fields than needed is no entry.
        if (fieldStart >= line.size())
            return std::nullopt;
        end = skipWord(line, fieldStart);
    }
    TEntry entry;
    entry.ScheduleText = std::string(line.substr(start, end - start));
    // A line that holds only the fields gives an empty Command.
    entry.Command = std::string(line.substr(skipBlanks(line, end)));
    return entry;
}

std::string jobLines(const TCronJob &job)
{
    // The result always ends in a line break; ReplaceJob takes it off again when the item it
    // replaces had none.
    return std::string(TCronTable::JobTag) + job.Name + "\n" + job.Schedule.CronText() + " " +
           job.Command + "\n";
}

// Follows cron's reading of "%" in a command; answers the position of the first "%" that
// ends the shell's part, or npos.
size_t firstUnescapedPercent(std::string_view command)
{
    bool escaped = false;
    for (size_t position = 0; position < command.size(); ++position) {
        const char c = command[position];
        // The character after a backslash is skipped whatever it is. So "a\%b" gives npos, while
        // in "a\\%b" the second backslash is itself escaped and 3 is returned.
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '%')
            return position;
        if (c == '\\')
            escaped = true;
    }
    return std::string_view::npos;
}

} // namespace

void ValidateCronJobName(std::string_view name)
{
    // The empty check comes first, so a name made only of blanks gets the "enter a name" message
    // rather than the blank-at-the-ends one.
    if (Trim(name).empty())
        throw ECronJobError("Please enter a task name.");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw ECronJobError("The task name must be one line without control characters.");
    if (Trim(name) != name)
        throw ECronJobError("The task name must not start or end with a blank.");
}

void ValidateCronJobCommand(std::string_view command)
{
    if (Trim(command).empty())
        throw ECronJobError("Please enter the program to run.");
    if (command.find_first_of("\r\n") != std::string_view::npos)
        throw ECronJobError("The program to run must be one line.");
    // An empty command was rejected above, so front() exists here. A leading blank would be lost,
    // because entryOfLine skips the blanks before the command when the line is read back.
    if (isBlank(command.front()))
        throw ECronJobError("The program to run must not start with a blank.");
    if (firstUnescapedPercent(command) != std::string_view::npos)
        throw ECronJobError("The program to run has a \"%\" without a backslash before it; "
                            "cron would cut the command there. Write \\% for a percent sign.");
}

void ValidateCronJob(const TCronJob &job)
{
    ValidateCronJobName(job.Name);
    ValidateCronJobCommand(job.Command);
    job.Schedule.Validate();
}

std::string CronCommandForProgram(std::string_view programFile)
{
    // An empty path does not count as plain and goes to ShellQuote. "/opt/my app" holds a blank
    // and gets quoted; "/usr/bin/x%y" stays plain.
    bool plain = !programFile.empty();
    for (const char c : programFile) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') ||
                          std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    const std::string quoted = plain ? std::string(programFile) : ShellQuote(programFile);
    // The "%" escape is applied after quoting, so it covers both cases: "/usr/bin/x%y" becomes
    // "/usr/bin/x\%y".
    return ReplaceAll(quoted, "%", "\\%");
}

std::string ShellTextOfCronCommand(std::string_view command)
{
    std::string text;
    bool escaped = false;
    for (const char c : command) {
        if (escaped) {
            escaped = false;
            if (c == '%') {
                // The backslash was already appended, so it is overwritten with the "%". "a\%b%c"
                // gives "a%b". Any other escaped character keeps its backslash, so "a\\b" comes
                // out unchanged.
                text.back() = '%';
                continue;
            }
            text += c;
            continue;
        }
        if (c == '%')
            break;
        if (c == '\\')
            escaped = true;
        text += c;
    }
    return text;
}

TCronTable::TCronTable(std::string_view text)
{
    const std::vector<std::string_view> lines = splitLines(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string_view content = lineContent(lines[index]);
        // A tag on the last line has no entry under it and is kept as an ordinary line.
        if (content.starts_with(JobTag) && index + 1 < lines.size()) {
            if (const std::optional<TEntry> entry = entryOfLine(lineContent(lines[index + 1]))) {
                TCronJob job;
                job.Name = std::string(content.substr(JobTag.size()));
                // Lines that end in "\r\n" leave a "\r" after lineContent, and it must not become
                // part of the name.
                if (!job.Name.empty() && job.Name.back() == '\r')
                    job.Name.pop_back();
                job.Schedule = TCronSchedule::FromCronText(entry->ScheduleText);
                job.Command = entry->Command;
                // The item holds both raw lines, line ends included, so Text writes them back byte
                // for byte.
                m_items.push_back(
                    {std::string(lines[index]) + std::string(lines[index + 1]), std::move(job)});
                // Skips the entry line, which this item has already taken.
                ++index;
                continue;
            }
        }
        m_items.push_back({std::string(lines[index]), std::nullopt});
    }
}

std::string TCronTable::Text() const
{
    std::string text;
    for (const TItem &item : m_items)
        text += item.Text;
    return text;
}

std::vector<TCronJob> TCronTable::Jobs() const
{
    std::vector<TCronJob> jobs;
    for (const TItem &item : m_items)
        if (item.Job)
            jobs.push_back(*item.Job);
    return jobs;
}

std::optional<TCronJob> TCronTable::FindJob(std::string_view name) const
{
    const size_t index = indexOfJob(name);
    if (index == m_items.size())
        return std::nullopt;
    return m_items[index].Job;
}

size_t TCronTable::indexOfJob(std::string_view name) const
{
    for (size_t index = 0; index < m_items.size(); ++index)
        if (m_items[index].Job && m_items[index].Job->Name == name)
            return index;
    // The item count means "not found". When the text holds two jobs with the same name, the first
    // one wins.
    return m_items.size();
}

void TCronTable::AddJob(const TCronJob &job)
{
    ValidateCronJob(job);
    // The name must be free among all jobs, not only among those added in this session.
    if (indexOfJob(job.Name) != m_items.size())
        throw ECronJobError("A scheduled task named \"" + job.Name + "\" already exists.");
    // A last line without its line break gets one, or the job would run on into it.
    if (!m_items.empty() && !m_items.back().Text.ends_with('\n'))
        m_items.back().Text += '\n';
    m_items.push_back({jobLines(job), job});
}

void TCronTable::ReplaceJob(std::string_view name, const TCronJob &job)
{
    const size_t index = indexOfJob(name);
    if (index == m_items.size())
        throw ECronJobError("The scheduled task \"" + std::string(name) +
                            "\" is no longer in the crontab.");
    ValidateCronJob(job);
    // Keeping the same name is allowed; only a new name has to be free.
    if (job.Name != name && indexOfJob(job.Name) != m_items.size())
        throw ECronJobError("A scheduled task named \"" + job.Name + "\" already exists.");
    // When the replaced pair was the table's last text and had no final line break, pop_back
    // removes the break that jobLines added, so the ending stays as it was.
    const bool lastWithoutBreak = !m_items[index].Text.ends_with('\n');
    m_items[index] = {jobLines(job), job};
    if (lastWithoutBreak)
        m_items[index].Text.pop_back();
}

void TCronTable::DeleteJob(std::string_view name)
{
    const size_t index = indexOfJob(name);
    if (index == m_items.size())
        throw ECronJobError("The scheduled task \"" + std::string(name) +
                            "\" is no longer in the crontab.");
    // One erase removes both the tag line and the entry line, since they form a single item.
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::pair<std::string, std::string>>
TCronTable::EnvironmentOf(std::string_view name) const
{
    std::vector<std::pair<std::string, std::string>> settings;
    const size_t jobIndex = indexOfJob(name);
    // Only lines above the job count. When the name is not found, jobIndex equals the item count
    // and every line is scanned.
    for (size_t index = 0; index < jobIndex && index < m_items.size(); ++index) {
        // Job items hold a tag comment and an entry, never a setting.
        if (m_items[index].Job)
            continue;
        if (auto setting = environmentSetting(lineContent(m_items[index].Text)))
            settings.push_back(std::move(*setting));
    }
    return settings;
}
