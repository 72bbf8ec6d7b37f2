#pragma once

#include "UDataConvertModel.h"
#include "UStringList.h"

#include <string>

class TSourceOptions;

// The choice of several source items (for tables: several tables of one schema).
class TSourceSetChoiceOptions : public TDataConvertModel
{
public:
    // Fails when nothing is chosen.
    virtual std::string FirstItem() const = 0;
    virtual int ItemCount() const = 0;
    // Points the source options at chosen item k.
    virtual void ConfigureSource(TSourceOptions &sourceOptions, int k) = 0;
    // Position among the chosen items; -1 when absent.
    virtual int IndexOf(const std::string &name) const = 0;
    virtual TStringList ItemNames() const = 0;
    virtual std::string DescribeChoice() const = 0;
    virtual std::string DeriveDestName(const std::string &name) const { return name; }
    virtual void MarkConverted(const TStringList &names) { (void)names; }
};
