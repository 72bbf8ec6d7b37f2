/*
 * Gives every outputer a Message that appends to its log file, and lets a convert outputer
 * subscribe to the five events of a status object; SetStatus must come before Attach, after which
 * each event calls the matching virtual handler.
 */
#include "UOutputer.h"

#include "UConvertStatus.h"
#include "UExceptions.h"
#include "ULog.h"

void TOutputer::Message(const std::string &text)
{
    if (FileName.empty())
        return;
    // The same file-writing routine and lock as the loggers' file appenders.
    TFileLogAppender(FileName).Append(text);
}

void TConvertOutputer::Attach()
{
    if (!m_status)
        throw EInvalidOperation("The outputer has no status to attach to");
    // The handlers capture this, so the outputer must stay alive as long as the status can still
    // fire these events.
    m_status->OnError = [this](TConvertStatus &status) { HandleError(status); };
    m_status->OnMessage = [this](TConvertStatus &status) { HandleMessage(status); };
    m_status->OnStart = [this](TConvertStatus &status) { HandleStart(status); };
    m_status->OnEnd = [this](TConvertStatus &status) { HandleEnd(status); };
    m_status->OnProgress = [this](TConvertStatus &status) { HandleProgress(status); };
}
