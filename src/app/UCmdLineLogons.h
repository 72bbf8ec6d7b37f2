#pragma once

#include "UCmdLineLogon.h"

class TMongoLogon;
class TDBLogon;

// The MySQL logon as the command-line runner asks for it.
class TDBCmdLineLogon : public TCmdLineLogon
{
public:
    explicit TDBCmdLineLogon(TDBLogon &logon) : m_logon(logon) {}
    bool LogonFromParams(const TStringList &params) override;
    bool LogonFromIni(const std::string &fileName, const std::string &section) override;

private:
    TDBLogon &m_logon;
};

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
