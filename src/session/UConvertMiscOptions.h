#pragma once

#include "UDataConvertModel.h"

// The error allowance of every item and the log file of an interactive run.
class TConvertMiscOptions : public TDataConvertModel
{
public:
    int ErrorsToAllow = 50;
    std::string LogFile;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
};
