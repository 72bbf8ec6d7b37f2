/*
 * Presents a SQL query as a data source. The query text stands in for the item name, there is no
 * table name, and the reader gets the trimmed statement. Field names and types are fetched by
 * running the query. Settings go to and from an INI section through the inherited selection
 * helpers plus QueryOptions, and SameAs compares both parts.
 */
#include "UQuerySourceOptions.h"

#include "UDBTableStruct.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"
#include "UUniDBReader.h"

TQuerySourceOptions::TQuerySourceOptions(TDBObjectFactory *factory)
    : TDBSourceOptions(factory), QueryOptions(std::make_unique<TSourceQueryOptions>())
{
    ItemName = "Data";
    DestItemName = "Data";
}

TQuerySourceOptions::~TQuerySourceOptions() = default;

std::string TQuerySourceOptions::GetItemName() const
{
    const std::string &sql = Sql();
    // Length is counted with Utf8Length and the text is cut with Utf8Left. A 100-character query
    // becomes its first 80 characters plus " ..." (84 in all). Up to 84 characters the query is
    // shown whole, so shortening never makes it longer.
    if (Utf8Length(sql) <= 84)
        return sql;
    return Utf8Left(sql, 80) + " ...";
}

std::string TQuerySourceOptions::GetTableName() const
{
    return std::string();
}

void TQuerySourceOptions::SetItem(const std::string &) {}

void TQuerySourceOptions::ConfigureReader()
{
    m_reader->SourceKind = "Query";
    // Trimming comes before the semicolon check, so a semicolon followed by spaces or a newline is
    // still removed. Only one is dropped: "select 1;;" becomes "select 1;".
    std::string statement = Trim(Sql());
    if (!statement.empty() && statement.back() == ';')
        statement.pop_back();
    m_reader->Statement = statement;
}

void TQuerySourceOptions::ApplySelectionToStruct()
{
    m_tableStruct->FetchFieldNamesAndTypes(Sql());
}

void TQuerySourceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    writeSelection(ini, section);
    QueryOptions->WriteIni(ini, section);
    ini.UpdateFile();
}

void TQuerySourceOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    // The file name is resolved through ModelIni::FullPath before reading, while SaveToIni opens
    // the name as given.
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    readSelection(ini, section);
    QueryOptions->ReadIni(ini, section);
}

bool TQuerySourceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TQuerySourceOptions *>(&other);
    // dynamic_cast yields null for any other kind of source, so a different kind never counts as
    // the same.
    return options && QueryOptions->SameAs(*options->QueryOptions) && sameSelection(*options);
}

std::string TQuerySourceOptions::Describe() const
{
    std::string text = describeSource() + "\r\n" + SourceFieldTypeHeading;
    for (const std::string &line : m_tableStruct->GetFieldTypeNames())
        text += "\r\n" + line;
    return text;
}
