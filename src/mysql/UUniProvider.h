#pragma once

#include "UObject.h"

// The client layer's provider of a database kind. The logon makes sure the provider of its kind
// exists before it creates a connection; for MySQL it stands for MariaDB Connector/C.
class TUniProvider : public TObject
{
public:
    virtual const char *GetProviderName() const = 0;
};

class TMySQLUniProvider : public TUniProvider
{
public:
    const char *GetProviderName() const override { return "MySQL"; }
};
