/*
 * Implements the loggers: a registry hands out named loggers, and each logger passes a message to
 * every appender whose level admits it. File appenders add stamped lines to a file under one
 * shared lock. Memory appenders keep stamped lines in a vector and trim it to a byte budget. The
 * "Global" logger gets the debug memory appender when it is created, and the first GetLogger call
 * sends errors of the layer below to "Global".
 */
#include "ULog.h"

#include "UBaseLog.h"
#include "UExceptions.h"
#include "UStringUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex &fileLogLock()
{
    // One lock for every file appender, created on first use; appends to different files wait for
    // each other as well.
    static std::mutex lock;
    return lock;
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    // Lowered through unsigned char, so bytes above 127 never reach tolower as negative values.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

const char *LogLevelPrefix(TLogLevel level)
{
    switch (level) {
    case TLogLevel::Debug:
        return "[debug]\t";
    case TLogLevel::Info:
        return "[info]\t";
    case TLogLevel::Warn:
        return "[warn]\t";
    case TLogLevel::Error:
        return "[error]\t";
    case TLogLevel::Fatal:
        return "[fatal]\t";
    }
    // A level outside the enum gets no prefix.
    return "";
}

std::string LogTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The millisecond part comes from the epoch count, because time_t holds whole seconds only.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    // localtime_r fills the caller's struct, so threads that log at the same time do not share a
    // result buffer.
    localtime_r(&seconds, &local);
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%03d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(milliseconds));
    return buffer;
}

void TFileLogAppender::Append(const std::string &line)
{
    // An appender without a file name drops every line.
    if (m_fileName.empty())
        return;
    std::string text = "[" + LogTimestamp() + "] " + line + "\r\n";
    // The line is formatted before the lock is taken, so only the file access is serialised.
    std::lock_guard<std::mutex> guard(fileLogLock());
    // Opened and closed for every line so that the line is on disk when logging returns and
    // other programs can follow the file.
    std::FILE *file = std::fopen(m_fileName.c_str(), "ab");
    if (!file)
        throw EInOutError("Cannot open log file \"" + m_fileName + "\": " + std::strerror(errno));
    const size_t written = std::fwrite(text.data(), 1, text.size(), file);
    // The close result is checked because buffered bytes reach the file only when it closes.
    const bool closed = std::fclose(file) == 0;
    if (written != text.size() || !closed)
        throw EInOutError("Cannot write log file \"" + m_fileName + "\"");
}

void TMemoryLogAppender::Append(const std::string &line)
{
    // Stamped outside the lock; the order of the stored lines is the order in which appends get
    // the lock.
    std::string stamped = LogTimestamp() + "\t" + line;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.push_back(std::move(stamped));
    // MaxSize 0 keeps every line.
    if (MaxSize == 0)
        return;
    // The counter reaches 1000 after the first 1000 appends, so the 1001st append trims, resets
    // the counter, and trimming then repeats every 1001 appends. Between trims the text may grow
    // past MaxSize.
    if (m_addCount <= 999) {
        ++m_addCount;
        return;
    }
    m_addCount = 0;
    trimLocked();
}

void TMemoryLogAppender::trimLocked()
{
    // The text cut to its last MaxSize - 6 bytes behind "......" and read back into lines, but
    // without making the text: the debug log holds half a megabyte, and joining, cutting and
    // splitting it held several copies at once, every thousand lines.
    const auto limit = static_cast<size_t>(MaxSize);
    size_t total = 0;
    for (const std::string &line : m_lines)
        total += line.size() + 2;
    if (total <= limit)
        return;
    const size_t keep = limit > 6 ? limit - 6 : 0;
    size_t suffix = 0;
    size_t first = m_lines.size();
    // Walks back from the newest line until the kept suffix reaches keep bytes. Example: MaxSize
    // 16 with lines "aaaaaaaaaa" and "bbbb" totals 18 bytes, so keep is 10, the walk stops at the
    // first line with suffix 18, and offset is 8.
    while (suffix < keep && first > 0) {
        --first;
        suffix += m_lines[first].size() + 2;
    }
    std::vector<std::string> kept;
    kept.reserve(m_lines.size() - first);
    // The cut falls into the first kept line or its line break.
    const std::string &cut = m_lines[first];
    const size_t offset = suffix - keep;
    std::string piece = "......";
    // Continuing the example, the piece is "......aa\r\n" (10 bytes), and with "bbbb\r\n" the text
    // is exactly 16 bytes. When offset passes the line's end, only part of its line break follows
    // the dots.
    if (offset <= cut.size())
        piece.append(cut, offset).append("\r\n");
    else
        piece.append(std::string_view("\r\n").substr(offset - cut.size()));
    AppendLines(kept, piece);
    for (size_t index = first + 1; index < m_lines.size(); ++index) {
        std::string &line = m_lines[index];
        // Lines without a break are moved as they are; lines that contain CR or LF go through
        // AppendLines with a break added, as the first piece does.
        if (line.find_first_of("\r\n") == std::string::npos)
            kept.push_back(std::move(line));
        else
            AppendLines(kept, line + "\r\n");
    }
    m_lines = std::move(kept);
}

std::string TMemoryLogAppender::GetText() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return textLocked();
}

std::vector<std::string> TMemoryLogAppender::Lines() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Returns a copy under the lock, so callers read it without holding the lock.
    return m_lines;
}

std::string TMemoryLogAppender::textLocked() const
{
    std::string text;
    for (const std::string &line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TMemoryLogAppender::Clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.clear();
}

void TLogger::AddAppender(TLogAppender *appender)
{
    // No duplicate check: an appender added twice gets each message twice, and RemoveAppender then
    // removes every copy.
    m_appenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender *appender)
{
    m_appenders.erase(std::remove(m_appenders.begin(), m_appenders.end(), appender),
                      m_appenders.end());
}

void TLogger::Log(TLogLevel level, std::string_view message)
{
    // With no appenders the message is not even formatted.
    if (m_appenders.empty())
        return;
    std::string text;
    for (TLogAppender *appender : m_appenders) {
        // An appender takes messages at its level or above; an Error appender (3) skips Warn (2).
        if (static_cast<int>(appender->Level) > static_cast<int>(level))
            continue;
        // The prefixed text is built once, by the first appender that accepts the message, and is
        // shared by the rest.
        if (text.empty()) {
            text = LogLevelPrefix(level);
            text += message;
        }
        appender->Append(text);
    }
}

TLogger &TLog::GetLogger(std::string_view name)
{
    // The registry and the debug memory log come into being on first use, which is before any
    // other code can log, and live until the process ends.
    static std::map<std::string, std::unique_ptr<TLogger>> registry;
    static std::mutex registryLock;
    // The errors of the layer below the loggers go to "Global" from now on.
    static const bool baseErrorsLogged = [] {
        TBaseLog::SetErrorWriter(
            [](std::string_view message) { TLog::GetLogger("Global").Error(message); });
        return true;
    }();
    (void)baseErrorsLogged;
    // The lock covers only the registry lookup and insertion; the loggers it returns are used
    // without it.
    const std::lock_guard<std::mutex> guard(registryLock);
    // Keys are lower case, so "Global", "global" and "" name the same logger.
    const std::string key = lowerCase(name.empty() ? std::string_view("Global") : name);
    auto found = registry.find(key);
    if (found != registry.end())
        return *found->second;
    // The display name keeps the spelling of the first request.
    auto logger = std::make_unique<TLogger>(std::string(name.empty() ? "Global" : name));
    TLogger &result = *logger;
    registry.emplace(key, std::move(logger));
    // The debug appender is attached once, when "Global" is created, and stays for the life of the
    // process.
    if (key == "global")
        result.AddAppender(&TDebugHelper::Appender());
    return result;
}

void TellRun(TLogLevel level, std::string_view text)
{
    // "cmdline" usually has no appenders outside an unattended run, and Log then returns at once.
    TLog::GetLogger("Global").Log(level, text);
    TLog::GetLogger("cmdline").Log(level, text);
}

TMemoryLogAppender &TDebugHelper::Appender()
{
    static TMemoryLogAppender appender;
    // Level and size are set once, at the first call; later calls return the same object.
    static const bool configured = [] {
        appender.Level = TLogLevel::Debug;
        appender.MaxSize = MaxSize;
        return true;
    }();
    (void)configured;
    return appender;
}

std::string TDebugHelper::GetLogText()
{
    return Appender().GetText();
}

void TDebugHelper::ClearLog()
{
    Appender().Clear();
}
