/*
 * Wraps a TUniScript so that an SQL text runs statement by statement on the executor's connection.
 * The constructor installs an error handler that marks the run as failed and rethrows the
 * statement's error as an EUniError with the server's message and code. Execute logs the text and
 * reports whether any statement failed.
 */
#include "UUniSqlExecutor.h"

#include "ULog.h"
#include "UUniConnection.h"

TUniSqlExecutor::TUniSqlExecutor() : m_script(std::make_unique<TUniScript>())
{
    m_script->OnError = [this](const TScriptStatement &, const EUniError &error,
                               TErrorAction &action) {
        m_succeeded = false;
        action = TErrorAction::eaAbort;
        throw EUniError(error.Message(), error.ErrorCode());
    };
}

void TUniSqlExecutor::SetConnection(TUniConnection *connection)
{
    m_connection = connection;
}

bool TUniSqlExecutor::Execute(const std::string &sql)
{
    TLog::GetLogger("Global").Debug(sql);
    m_succeeded = true;
    // The connection is handed to the script on each Execute, so a SetConnection between runs
    // takes effect on the next run.
    m_script->SetConnection(m_connection);
    m_script->SQL = sql;
    m_script->Execute();
    return m_succeeded;
}
