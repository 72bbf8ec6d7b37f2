/*
 * Attaches a debug-level in-memory appender to a named logger for the capture's lifetime; queries
 * read its stored lines with the text up to the first tab removed.
 */
#include "LogCapture.h"

TLogCapture::TLogCapture(const std::string &loggerName) : m_logger(TLog::GetLogger(loggerName))
{
    m_appender.Level = TLogLevel::Debug;
    m_logger.AddAppender(&m_appender);
}

TLogCapture::~TLogCapture()
{
    m_logger.RemoveAppender(&m_appender);
}

std::vector<std::string> TLogCapture::Lines() const
{
    std::vector<std::string> lines;
    for (const std::string &line : m_appender.Lines()) {
        const size_t tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

int TLogCapture::Count(const std::string &text) const
{
    int count = 0;
    for (const std::string &line : Lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

int TLogCapture::CountAt(const char *levelPrefix) const
{
    int count = 0;
    // rfind from position 0 matches only at the start, so a line counts when it begins with the
    // level prefix.
    for (const std::string &line : Lines())
        count += line.rfind(levelPrefix, 0) == 0 ? 1 : 0;
    return count;
}
