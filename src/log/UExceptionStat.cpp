/*
 * Attaches one memory appender to the "Global" logger between Init and Done. Its level is Error,
 * so only Error and Fatal lines are gathered, and ReportIfAny passes them to an optional error
 * callback. Init and Done may be called again without effect, and before Init the other calls do
 * nothing or return empty or false.
 */
#include "UExceptionStat.h"

void TExceptionStat::Init()
{
    if (m_appender)
        return;
    m_appender = std::make_unique<TMemoryLogAppender>();
    m_appender->Level = TLogLevel::Error;
    m_appender->MaxSize = 1024;
    TLog::GetLogger("Global").AddAppender(m_appender.get());
}

void TExceptionStat::Done()
{
    if (!m_appender)
        return;
    // Detached before it is freed, so that "Global" never keeps a pointer to a freed appender.
    TLog::GetLogger("Global").RemoveAppender(m_appender.get());
    m_appender.reset();
}

bool TExceptionStat::HasException()
{
    return m_appender && !m_appender->Lines().empty();
}

void TExceptionStat::Clear()
{
    if (m_appender)
        m_appender->Clear();
}

std::string TExceptionStat::GetText()
{
    return m_appender ? m_appender->GetText() : std::string();
}

void TExceptionStat::ReportIfAny(const std::string &message)
{
    if (!HasException())
        return;
    // Cleared even when no dialog is installed, so the next report starts empty.
    ShowError(message + "\r\n" + GetText());
    Clear();
}

void TExceptionStat::SetErrorDialog(ErrorDialog dialog)
{
    m_errorDialog = std::move(dialog);
}

void TExceptionStat::ShowError(const std::string &message)
{
    if (m_errorDialog)
        m_errorDialog(message);
}
