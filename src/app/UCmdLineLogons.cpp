/*
 * Adapts the MySQL and MongoDB logon objects to the command-line runner's interface. Each method
 * only forwards to the wrapped logon, which is held by reference and so must outlive its adapter.
 */
#include "UCmdLineLogons.h"

#include "UDBLogon.h"
#include "UMongoLogon.h"

bool TDBCmdLineLogon::LogonFromParams(const TStringList &params)
{
    return m_logon.LogonFromParams(params);
}

bool TDBCmdLineLogon::LogonFromIni(const std::string &fileName, const std::string &section)
{
    return m_logon.LogonFromIni(fileName, section);
}

bool TMongoCmdLineLogon::LogonFromParams(const TStringList &params)
{
    return m_logon.LogonFromParams(params);
}

bool TMongoCmdLineLogon::LogonFromIni(const std::string &fileName, const std::string &section)
{
    return m_logon.LogonFromIni(fileName, section);
}
