#pragma once

#include "USourceSetChoiceOptions.h"
#include "USourceSubOptions.h"

#include <memory>

class TDBObjectFactory;

// Several tables of one schema, converted one after the other.
class TSchemaChoiceOptions : public TSourceSetChoiceOptions
{
public:
    explicit TSchemaChoiceOptions(TDBObjectFactory *factory = nullptr);
    ~TSchemaChoiceOptions() override;

    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceItemsOptions> ItemsOptions;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override {}

    // Fails with the list index error when no table is chosen.
    std::string FirstItem() const override;
    int ItemCount() const override;
    // The source options must be table source options.
    void ConfigureSource(TSourceOptions &sourceOptions, int k) override;
    int IndexOf(const std::string &name) const override;
    TStringList ItemNames() const override;
    // The schema, or the connection's database when no schema is set.
    std::string DescribeChoice() const override;

private:
    TDBObjectFactory *m_factory;
};
