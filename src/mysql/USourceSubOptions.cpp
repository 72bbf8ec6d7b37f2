/*
 * Holds the source sub-options a conversion model combines: a schema with its tables and
 * optionally views, a single table, a free SQL query, and a list of chosen items. Each kind writes
 * its keys into a caller's INI section and reads them back, with fallbacks to other keys. Each
 * compares itself through SameAs with another model of the same kind. Loading resolves the file
 * name with ModelIni::FullPath before reading.
 */
#include "USourceSubOptions.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

TStringList SplitStoredList(const std::string &value, char delimiter)
{
    const std::string trimmed = Trim(value);
    // An empty or blank value still gives one empty element, so callers can index element 0.
    if (trimmed.empty())
        return TStringList{std::string()};
    return TStringList::SplitAt(trimmed, delimiter);
}

TSourceSchemaOptions::TSourceSchemaOptions(TDBObjectFactory *factory) : m_factory(factory)
{
    if (!factory)
        throw EInvalidOperation("TSourceSchemaOptions: no source object factory");
    // Construction queries the dictionary at once: first the default schema, then its object list.
    Schema = factory->GetDictionary().GetDefaultSchema();
    RefreshObjects();
}

void TSourceSchemaOptions::RefreshObjects()
{
    TDBDictionary &dictionary = m_factory->GetDictionary();
    SchemaObjects = dictionary.GetTables(Schema);
    if (ShowViews)
        SchemaObjects.AddStrings(dictionary.GetViews(Schema));
}

void TSourceSchemaOptions::WriteIni(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteString(section, "SourceSchema", Schema);
    ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::ReadIni(const TMyIniFile &ini, const std::string &section)
{
    Schema = ini.ReadString(section, "SourceSchema", "");
    // When SourceSchema is empty, the value under the key Schema is used instead.
    if (Schema.empty())
        Schema = ini.ReadString(section, "Schema", "");
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    // The list is refreshed after ShowViews is read, so it matches both the loaded schema and the
    // loaded setting.
    RefreshObjects();
}

void TSourceSchemaOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    WriteIni(ini, section);
    ini.UpdateFile();
}

void TSourceSchemaOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    ReadIni(TMyIniFile(ModelIni::FullPath(fileName)), section);
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TSourceSchemaOptions *>(&other);
    return options && Schema == options->Schema && ShowViews == options->ShowViews;
}

void TSourceTableOptions::WriteIni(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteString(section, "SourceTable", Table);
}

void TSourceTableOptions::ReadIni(const TMyIniFile &ini, const std::string &section)
{
    Table = ini.ReadString(section, "SourceTable", "");
    if (Table.empty())
        Table = ini.ReadString(section, "Table", "");
}

void TSourceTableOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    WriteIni(ini, section);
    ini.UpdateFile();
}

void TSourceTableOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    ReadIni(TMyIniFile(ModelIni::FullPath(fileName)), section);
}

bool TSourceTableOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TSourceTableOptions *>(&other);
    return options && Table == options->Table;
}

void TSourceQueryOptions::WriteIni(TMyIniFile &ini, const std::string &section) const
{
    // Every line break becomes the marker: a bare one would end the INI line and lose the rest
    // of the query.
    std::string stored = ReplaceAll(Sql, "\r\n", "{<br>}");
    // "\r\n" is replaced first so it becomes one marker; if "\n" went first, "a\r\nb" would turn
    // into two markers.
    stored = ReplaceAll(stored, "\n", "{<br>}");
    stored = ReplaceAll(stored, "\r", "{<br>}");
    ini.WriteString(section, "Sql", stored);
}

void TSourceQueryOptions::ReadIni(const TMyIniFile &ini, const std::string &section)
{
    // Each marker comes back as "\r\n", so a query stored with bare "\n" breaks reads back with
    // "\r\n" ones.
    Sql = ReplaceAll(ini.ReadString(section, "Sql", ""), "{<br>}", "\r\n");
}

void TSourceQueryOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    WriteIni(ini, section);
    ini.UpdateFile();
}

void TSourceQueryOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    ReadIni(TMyIniFile(ModelIni::FullPath(fileName)), section);
}

bool TSourceQueryOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TSourceQueryOptions *>(&other);
    // Queries that differ only in leading or trailing white space count as the same.
    return options && Trim(Sql) == Trim(options->Sql);
}

void TSourceItemsOptions::WriteIni(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteString(section, "SelectedItems", Items.CommaText());
}

void TSourceItemsOptions::ReadIni(const TMyIniFile &ini, const std::string &section)
{
    // The keys are tried in order and the first that gives a non-empty list wins; each try
    // overwrites Items.
    for (const char *key : {"SelectedItems", "Tables", "Collections"}) {
        Items.SetCommaText(ini.ReadString(section, key, ""));
        if (!Items.IsEmpty())
            return;
    }
    Items.Clear();
    std::string tableMaps = ini.ReadString(section, "TableMaps", "");
    if (tableMaps.empty())
        return;
    // When the stored maps contain no ';' at all, every '#' serves as the separator, so "1#users"
    // becomes "1;users".
    if (tableMaps.find(';') == std::string::npos)
        tableMaps = ReplaceAll(tableMaps, "#", ";");
    for (const std::string &entry : SplitStoredList(tableMaps)) {
        const TStringList parts = SplitStoredList(entry, ';');
        // Each entry is a flag followed by a name: for "1;users" the flag is parsed from "1", and
        // "users" is added when that flag reads as true.
        const bool chosen = StrToBool(parts[0]);
        if (parts.Count() < 2)
            throw Exception("List index out of bounds (1)");
        if (chosen)
            Items.Add(parts[1]);
    }
}

void TSourceItemsOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    WriteIni(ini, section);
    ini.UpdateFile();
}

void TSourceItemsOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    ReadIni(TMyIniFile(ModelIni::FullPath(fileName)), section);
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TSourceItemsOptions *>(&other);
    return options && Items == options->Items;
}
