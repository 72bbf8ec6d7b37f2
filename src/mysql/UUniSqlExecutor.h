#pragma once

#include "USqlExecutor.h"
#include "UUniScript.h"

#include <memory>

class TUniConnection;

// Runs a script of the SQL window statement by statement. The first failing statement stops the
// script and is raised with the server's message; statements before it keep their effect.
class TUniSqlExecutor : public TSqlExecutor
{
public:
    TUniSqlExecutor();
    void SetConnection(TUniConnection *connection);
    TUniConnection *Connection() const { return m_connection; }
    bool Execute(const std::string &sql) override;
    // The failing statement of the last Execute, when one failed.
    const std::vector<TScriptError> &Errors() const { return m_script->Errors(); }

private:
    std::unique_ptr<TUniScript> m_script;
    TUniConnection *m_connection = nullptr;
    bool m_succeeded = true;
};
