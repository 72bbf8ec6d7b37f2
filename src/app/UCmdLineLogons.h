#pragma once

#include "UCmdLineLogon.h"

class TMongoLogon;

// The MongoDB logon as the command-line runner asks for it.
class TMongoCmdLineLogon : public TCmdLineLogon
{
public:
    explicit TMongoCmdLineLogon(TMongoLogon &logon) : m_logon(logon) {}
    bool LogonFromParams(const TStringList &params) override;
    bool LogonFromIni(const std::string &fileName, const std::string &section) override;

private:
    TMongoLogon &m_logon;
};
