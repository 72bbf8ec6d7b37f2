/*
 * Holds the part of an unattended run that every program shares. Execute records the parameters as
 * a name=value list, attaches a new file appender for the logfile value to the "cmdline" logger,
 * checks that the file can be opened and then calls the overridable Process. The destructor
 * detaches the appender, so the logger is never left pointing at a freed one.
 */
#include "UCmdLineProcessor.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

TCmdLineProcessor::TCmdLineProcessor() = default;

TCmdLineProcessor::~TCmdLineProcessor()
{
    // Nothing may write through the appender once it is gone.
    if (m_logger && m_logAppender)
        m_logger->RemoveAppender(m_logAppender.get());
}

std::string TCmdLineProcessor::ParamValue(const std::string &name) const
{
    return Trim(m_params.Values(name));
}

void TCmdLineProcessor::checkLogFile() const
{
    if (m_logFile.empty())
        return;
    // Opened for appending, as every line will be: a run that cannot log does not start.
    std::FILE *file = std::fopen(m_logFile.c_str(), "ab");
    if (!file)
        throw EInOutError("Cannot open log file \"" + m_logFile + "\": " + std::strerror(errno));
    std::fclose(file);
}

bool TCmdLineProcessor::Execute(const std::vector<std::string> &parameters)
{
    if (parameters.empty())
        return false;
    m_params.Clear();
    for (const std::string &parameter : parameters)
        m_params.Add(parameter);
    m_logFile = ParamValue("logfile");
    // A second Execute on the same object detaches the old appender before the unique_ptr below
    // replaces and frees it.
    if (m_logger && m_logAppender)
        m_logger->RemoveAppender(m_logAppender.get());
    m_logAppender = std::make_unique<TFileLogAppender>(m_logFile);
    m_logAppender->Level = TLogLevel::Info;
    m_logger = &TLog::GetLogger("cmdline");
    m_logger->AddAppender(m_logAppender.get());
    // This runs outside the try, so its EInOutError leaves Execute instead of being logged. Only
    // exceptions from Process become a logged error and a false answer.
    checkLogFile();
    try {
        return Process();
    } catch (const std::exception &error) {
        m_logger->Error(error.what());
        return false;
    }
}
