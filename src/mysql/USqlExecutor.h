#pragma once

#include "UObject.h"

#include <string>

// Runs free SQL text.
class TSqlExecutor : public TObject
{
public:
    virtual bool Execute(const std::string &sql) = 0;
};
