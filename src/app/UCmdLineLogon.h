#pragma once

#include "UStringList.h"

#include <string>

// A logon as the command-line runner needs it: from the command line's name=value parameters
// or from a section of a session file. Each answers whether the connection is open and fails
// with an exception carrying the reason when it cannot connect. The application object wraps
// the MySQL and MongoDB object factories in one each.
class TCmdLineLogon
{
public:
    virtual ~TCmdLineLogon() = default;
    virtual bool LogonFromParams(const TStringList &params) = 0;
    virtual bool LogonFromIni(const std::string &fileName, const std::string &section) = 0;
};
