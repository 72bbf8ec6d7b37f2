#pragma once

#include "UDataConvertModel.h"

// Which rows of the source are converted: "All", or "Part" with a row count, after skipping.
class TConvertRowsSelectOptions : public TDataConvertModel
{
public:
    std::string LoadRowsType;
    int LoadRows = 0;
    int SkipRows = 0;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
};
