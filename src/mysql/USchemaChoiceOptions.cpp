/*
 * Chooses several tables of one schema as a conversion source. The schema sub-option holds the
 * schema and its object list, and the items sub-option holds the chosen table names.
 * ConfigureSource hands the k-th table, together with the schema, to a table source. Both
 * sub-options are saved to and read from the same INI section, schema first.
 */
#include "USchemaChoiceOptions.h"

#include "UDBObjectFactory.h"
#include "UMyIniFile.h"
#include "USourceAccessPoints.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUniConnection.h"

TSchemaChoiceOptions::TSchemaChoiceOptions(TDBObjectFactory *factory)
    : m_factory(factory ? factory : TSourceAccessPoints::SourceObjectFactory)
{
    if (!m_factory)
        throw EInvalidOperation("The source options need the source object factory");
    // Building the schema options asks the factory's dictionary for the default schema and its
    // tables.
    SchemaOptions = std::make_unique<TSourceSchemaOptions>(m_factory);
    ItemsOptions = std::make_unique<TSourceItemsOptions>();
}

TSchemaChoiceOptions::~TSchemaChoiceOptions() = default;

void TSchemaChoiceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    SchemaOptions->WriteIni(ini, section);
    ItemsOptions->WriteIni(ini, section);
    ini.UpdateFile();
}

void TSchemaChoiceOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    SchemaOptions->ReadIni(ini, section);
    ItemsOptions->ReadIni(ini, section);
}

bool TSchemaChoiceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TSchemaChoiceOptions *>(&other);
    // This choice equals only another schema choice whose schema options and item options both
    // match.
    return options && SchemaOptions->SameAs(*options->SchemaOptions) &&
           ItemsOptions->SameAs(*options->ItemsOptions);
}

std::string TSchemaChoiceOptions::FirstItem() const
{
    if (ItemsOptions->Items.IsEmpty())
        throw Exception("List index out of bounds (0)");
    return ItemsOptions->Items[0];
}

int TSchemaChoiceOptions::ItemCount() const
{
    return ItemsOptions->Items.Count();
}

void TSchemaChoiceOptions::ConfigureSource(TSourceOptions &sourceOptions, int k)
{
    auto *tableSource = dynamic_cast<TTableSourceOptions *>(&sourceOptions);
    if (!tableSource)
        throw Exception("Invalid class typecast");
    // The index is checked before either setter runs, so a bad k leaves the table source
    // untouched.
    if (k < 0 || k >= ItemCount())
        throw Exception("List index out of bounds (" + std::to_string(k) + ")");
    tableSource->SetSchemaName(SchemaOptions->Schema);
    tableSource->SetTableName(ItemsOptions->Items[k]);
}

int TSchemaChoiceOptions::IndexOf(const std::string &name) const
{
    return ItemsOptions->Items.IndexOf(name);
}

TStringList TSchemaChoiceOptions::ItemNames() const
{
    return ItemsOptions->Items;
}

std::string TSchemaChoiceOptions::DescribeChoice() const
{
    if (!SchemaOptions->Schema.empty())
        return SchemaOptions->Schema;
    return m_factory->GetConnection().Database;
}
