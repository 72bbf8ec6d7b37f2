#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class TLogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// "[debug]\t" and its siblings.
const char *LogLevelPrefix(TLogLevel level);

// The local time as "yyyy-mm-dd hh:mm:ss:zzz", the stamp of every log line.
std::string LogTimestamp();

class TLogAppender
{
public:
    virtual ~TLogAppender() = default;
    virtual void Append(const std::string &line) = 0;

    TLogLevel Level = TLogLevel::Debug;
};

class TFileLogAppender : public TLogAppender
{
public:
    explicit TFileLogAppender(std::string fileName) : m_fileName(std::move(fileName)) {}
    const std::string &FileName() const { return m_fileName; }
    void Append(const std::string &line) override;

private:
    std::string m_fileName;
};

// Server work of the window runs on worker threads that log as well: the lines are guarded.
class TMemoryLogAppender : public TLogAppender
{
public:
    void Append(const std::string &line) override;
    std::string GetText() const;
    void Clear();
    std::vector<std::string> Lines() const;

    int MaxSize = 0;

private:
    std::string textLocked() const;
    // Keeps the last MaxSize bytes of the text, the first line beginning with "......".
    void trimLocked();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_addCount = 0;
};

// A named logger; it refers to its appenders and never frees them.
class TLogger
{
public:
    explicit TLogger(std::string name) : m_name(std::move(name)) {}
    const std::string &Name() const { return m_name; }

    void AddAppender(TLogAppender *appender);
    // Detaches an appender before its owner frees it, so that nothing writes through a dangling
    // pointer after a window run or a command-line run has ended.
    void RemoveAppender(TLogAppender *appender);
    const std::vector<TLogAppender *> &Appenders() const { return m_appenders; }

    void Log(TLogLevel level, std::string_view message);
    void Debug(std::string_view message) { Log(TLogLevel::Debug, message); }
    void Info(std::string_view message) { Log(TLogLevel::Info, message); }
    void Warn(std::string_view message) { Log(TLogLevel::Warn, message); }
    void Error(std::string_view message) { Log(TLogLevel::Error, message); }

private:
    std::string m_name;
    std::vector<TLogAppender *> m_appenders;
};

// The logger registry: loggers live until the process ends.
class TLog
{
public:
    static TLogger &GetLogger(std::string_view name = "Global");
};

// What the user of a run must learn: the line goes to the debug log ("Global") and, in an
// unattended run, to its log file ("cmdline").
void TellRun(TLogLevel level, std::string_view text);

// The debug memory log that is attached to "Global" for the whole run.
class TDebugHelper
{
public:
    static constexpr int MaxSize = 524288;
    static std::string GetLogText();
    static void ClearLog();
    static TMemoryLogAppender &Appender();
};
