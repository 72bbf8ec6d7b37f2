/*
 * Implements the test models declared in SessionTestModels.h. Each one saves its fields as keys of
 * one ini section and loads them back from the same keys, with empty or false defaults. SameAs
 * accepts only a model of the same class with equal fields. Both source models handle their column
 * keys through saveSourceKeys and loadSourceKeys. RegisterSessionTestModels binds each model to a
 * class name that the session code creates by name.
 */
#include "SessionTestModels.h"

#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UMyIniFile.h"
#include "URttiUtil.h"
#include "UStringUtils.h"

namespace {

// Joins the items with '|', so {"a", "b"} gives "a|b" and an empty list gives an empty string.
std::string joinBar(const TStringList &list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text += (i > 0 ? "|" : "") + list[i];
    return text;
}

// Reverses joinBar. '|' is the only separator, quotes have no meaning and blanks do not split.
// Blank or empty input gives an empty list rather than one empty item.
TStringList splitBar(const std::string &value)
{
    TStringList list;
    list.Delimiter = '|';
    list.QuoteChar = '\0';
    list.StrictDelimiter = true;
    if (!Trim(value).empty())
        list.SetDelimitedText(Trim(value));
    return list;
}

void saveSourceKeys(const TSourceOptions &options, TMyIniFile &ini, const std::string &section)
{
    TStringList columns;
    // ColumnIndexes holds zero-based indexes as text, while the file holds one-based numbers, so
    // "0","2" is written as Columns=1|3.
    for (const std::string &index : options.ColumnIndexes)
        columns.Add(std::to_string(StrToInt(index) + 1));
    ini.WriteString(section, "Columns", joinBar(columns));
    ini.WriteString(section, "SelectedColumnNames", joinBar(options.SelectedColumnNames));
    ini.WriteBool(section, "MapColumns", options.MapColumns);
}

void loadSourceKeys(TSourceOptions &options, const TMyIniFile &ini, const std::string &section)
{
    options.ColumnIndexes.Clear();
    // Reverses the shift in saveSourceKeys, so Columns=1|3 reads back as "0","2". The list is
    // cleared first so that loading into a used model does not append.
    for (const std::string &column : splitBar(ini.ReadString(section, "Columns", "")))
        options.ColumnIndexes.Add(std::to_string(StrToInt(column) - 1));
    options.SelectedColumnNames = splitBar(ini.ReadString(section, "SelectedColumnNames", ""));
    options.MapColumns = ini.ReadBool(section, "MapColumns", false);
}

bool sameSourceKeys(const TSourceOptions &left, const TSourceOptions &right)
{
    // The lists are compared through their Text, which keeps order, so the same columns in another
    // order count as different.
    return left.ColumnIndexes.Text() == right.ColumnIndexes.Text() &&
           left.SelectedColumnNames.Text() == right.SelectedColumnNames.Text() &&
           left.MapColumns == right.MapColumns;
}

} // namespace

// The shared keys are written before the table keys. Nothing reaches the disk until UpdateFile at
// the end.
void TTestTableSourceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    saveSourceKeys(*this, ini, section);
    ini.WriteString(section, "SourceSchema", Schema);
    ini.WriteBool(section, "ShowViews", ShowViews);
    ini.WriteString(section, "SourceTable", Table);
    ini.UpdateFile();
}

void TTestTableSourceOptions::LoadFromIni(const std::string &fileName,
                                          const std::string &section)
{
    const TMyIniFile ini(fileName);
    loadSourceKeys(*this, ini, section);
    Schema = ini.ReadString(section, "SourceSchema", "");
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    // SetItem is used instead of a plain assignment so that ItemName and DestItemName follow the
    // loaded table.
    SetItem(ini.ReadString(section, "SourceTable", ""));
}

bool TTestTableSourceOptions::SameAs(const TDataConvertModel &other) const
{
    // A model of any other class, including the query source, never counts as the same.
    const auto *options = dynamic_cast<const TTestTableSourceOptions *>(&other);
    return options && Schema == options->Schema && ShowViews == options->ShowViews &&
           Table == options->Table && sameSourceKeys(*this, *options);
}

std::string TTestTableSourceOptions::GetItemName() const
{
    // With an empty schema this gives "DB: test, Table: orders". With schema sales it gives "DB:
    // test, Table: sales.orders".
    return "DB: test, Table: " + (Schema.empty() ? Table : Schema + "." + Table);
}

// The table name also becomes both the item name and the destination item name.
void TTestTableSourceOptions::SetItem(const std::string &name)
{
    Table = name;
    ItemName = name;
    DestItemName = name;
}

TTestQuerySourceOptions::TTestQuerySourceOptions()
{
    // A query has no table, so both item names start as "Data".
    ItemName = "Data";
    DestItemName = "Data";
}

void TTestQuerySourceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    saveSourceKeys(*this, ini, section);
    // Windows line breaks are written as {<br>} so the SQL fits on one ini line, and LoadFromIni
    // turns them back. A lone \n is left as it is.
    ini.WriteString(section, "Sql", ReplaceAll(Sql, "\r\n", "{<br>}"));
    ini.UpdateFile();
}

void TTestQuerySourceOptions::LoadFromIni(const std::string &fileName,
                                          const std::string &section)
{
    const TMyIniFile ini(fileName);
    loadSourceKeys(*this, ini, section);
    Sql = ReplaceAll(ini.ReadString(section, "Sql", ""), "{<br>}", "\r\n");
}

bool TTestQuerySourceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTestQuerySourceOptions *>(&other);
    // Leading and trailing blanks do not make two queries differ.
    return options && Trim(Sql) == Trim(options->Sql) && sameSourceKeys(*this, *options);
}

void TTestSchemaChoiceOptions::SaveToIni(const std::string &fileName,
                                         const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "SourceSchema", Schema);
    ini.WriteBool(section, "ShowViews", ShowViews);
    // Items are written as comma text so that LoadFromIni gets the same list back through
    // SetCommaText.
    ini.WriteString(section, "SelectedItems", Items.CommaText());
    ini.UpdateFile();
}

void TTestSchemaChoiceOptions::LoadFromIni(const std::string &fileName,
                                           const std::string &section)
{
    const TMyIniFile ini(fileName);
    Schema = ini.ReadString(section, "SourceSchema", "");
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    Items.SetCommaText(ini.ReadString(section, "SelectedItems", ""));
}

bool TTestSchemaChoiceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTestSchemaChoiceOptions *>(&other);
    return options && Schema == options->Schema && ShowViews == options->ShowViews &&
           Items == options->Items;
}

std::string TTestSchemaChoiceOptions::FirstItem() const
{
    // An empty list throws the list-bounds message instead of reading element 0.
    if (Items.IsEmpty())
        throw Exception("List index out of bounds (0)");
    return Items[0];
}

void TTestSchemaChoiceOptions::ConfigureSource(TSourceOptions &sourceOptions, int k)
{
    // k must index Items. For example, with two items, k = 2 throws "List index out of bounds
    // (2)". The chosen name reaches the source through its SetItem.
    if (k < 0 || k >= Items.Count())
        throw Exception("List index out of bounds (" + std::to_string(k) + ")");
    sourceOptions.SetItem(Items[k]);
}

std::string TTestSchemaChoiceOptions::DescribeChoice() const
{
    // An empty schema is described as testdb.
    return Schema.empty() ? std::string("testdb") : Schema;
}

void TTestCollectionDestOptions::SaveToIni(const std::string &fileName,
                                           const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "Collection", Collection);
    ini.WriteString(section, "LoadType", LoadType);
    ini.WriteString(section, "DestFields", joinBar(DestFieldNames));
    ini.UpdateFile();
}

void TTestCollectionDestOptions::LoadFromIni(const std::string &fileName,
                                             const std::string &section)
{
    const TMyIniFile ini(fileName);
    Collection = ini.ReadString(section, "Collection", "");
    LoadType = ini.ReadString(section, "LoadType", "");
    // Fields are cleared first. Each name from DestFields then becomes one field whose other
    // members are empty or false.
    ClearFields();
    for (const std::string &name : splitBar(ini.ReadString(section, "DestFields", "")))
        AddItem(TDestItemInfo{name, {}, {}, false});
}

bool TTestCollectionDestOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTestCollectionDestOptions *>(&other);
    // Fields are compared through SameFieldsAs from the base class.
    return options && Collection == options->Collection && LoadType == options->LoadType &&
           SameFieldsAs(*options);
}

void TTestCollectionsContainOptions::SaveToIni(const std::string &fileName,
                                               const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "LoadType", LoadType);
    ini.UpdateFile();
}

void TTestCollectionsContainOptions::LoadFromIni(const std::string &fileName,
                                                 const std::string &section)
{
    const TMyIniFile ini(fileName);
    LoadType = ini.ReadString(section, "LoadType", "");
}

bool TTestCollectionsContainOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTestCollectionsContainOptions *>(&other);
    return options && LoadType == options->LoadType;
}

void TTestCollectionsContainOptions::ApplyItem(TDestOptions &destOptions,
                                               const TDestSetItem &item)
{
    // The destination must be a TTestCollectionDestOptions, because dynamic_cast on a reference
    // throws std::bad_cast otherwise. Its fields are cleared so that those from an earlier item do
    // not carry over.
    auto &collection = dynamic_cast<TTestCollectionDestOptions &>(destOptions);
    collection.Collection = GetDestItemName(item.DestName);
    collection.LoadType = LoadType;
    collection.ClearFields();
}

bool TTestCollectionsContainOptions::IsNewItem(const std::string &name)
{
    // A name counts as new when it is absent from the shared ExistingCollections list.
    return ExistingCollections.IndexOf(name) < 0;
}

void TTestItemMapDestColumnOptions::SaveToIni(const std::string &fileName,
                                              const std::string &section)
{
    TMyIniFile ini(fileName);
    // Both map lists are saved, although SameAs compares only FieldsMaps.
    ini.WriteString(section, "CollectionMaps", CollectionMaps::ToText(*Items));
    ini.WriteString(section, "FieldsMaps", FieldsMaps.CommaText());
    ini.UpdateFile();
}

void TTestItemMapDestColumnOptions::LoadFromIni(const std::string &fileName,
                                                const std::string &section)
{
    const TMyIniFile ini(fileName);
    *Items = CollectionMaps::FromText(ini.ReadString(section, "CollectionMaps", ""));
    FieldsMaps.SetCommaText(ini.ReadString(section, "FieldsMaps", ""));
}

bool TTestItemMapDestColumnOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTestItemMapDestColumnOptions *>(&other);
    return options && FieldsMaps == options->FieldsMaps;
}

void TTestItemMapDestColumnOptions::PrepareItemFields(const std::string &sourceItemName)
{
    // Records each source item name in call order so that tests can check which items were
    // prepared.
    PreparedItems.Add(sourceItemName);
}

std::string TTestItemMapDestColumnOptions::GetDestItemName(const std::string &name)
{
    // Sets NewCollection as a side effect: it is true only when DestSet is a TNItemDestSetOptions
    // whose Contain model reports the name as new. The name itself comes back unchanged.
    auto *set = dynamic_cast<TNItemDestSetOptions *>(DestSet);
    NewCollection = set && set->Contain().IsNewItem(name);
    return name;
}

std::string TTestItemMapDestColumnOptions::GetDestItem(int index) const
{
    // Returns the destination name of entry index in Items.
    return (*Items)[index].DestName;
}

void RegisterSessionTestModels()
{
    // Each call binds a model to the qualified class name the session code asks for, so creating
    // that name yields the model here.
    TRttiUtil::RegisterType<TTestTableSourceOptions>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::RegisterType<TTestQuerySourceOptions>("UQuerySourceOptions.TQuerySourceOptions");
    TRttiUtil::RegisterType<TTestSchemaChoiceOptions>("USchemaChoiceOptions.TSchemaChoiceOptions");
    TRttiUtil::RegisterType<TTestCollectionDestOptions>(
        "UMongoCollectionDestOptions.TMongoCollectionDestOptions");
    TRttiUtil::RegisterType<TTestCollectionsContainOptions>(
        "UMongoCollectionsContainOptions.TMongoCollectionsContainOptions");
    TRttiUtil::RegisterType<TTestItemMapDestColumnOptions>(
        "UMongoCollectionItemMapDestColumnOptions.TMongoCollectionItemMapDestColumnOptions");
}
