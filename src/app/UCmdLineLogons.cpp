#include "UCmdLineLogons.h"

#include "UMongoLogon.h"

bool TMongoCmdLineLogon::LogonFromParams(const TStringList &params)
{
    return m_logon.LogonFromParams(params);
}

bool TMongoCmdLineLogon::LogonFromIni(const std::string &fileName, const std::string &section)
{
    return m_logon.LogonFromIni(fileName, section);
}
