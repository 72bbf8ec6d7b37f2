#include "UMongoCollectionItemMapDestColumnOptions.h"

#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMyIniFile.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "UStringUtils.h"

TMongoCollectionItemMapDestColumnOptions::TMongoCollectionItemMapDestColumnOptions()
    : m_translator(std::make_unique<TFieldsMapStringTranslator>())
{}

TMongoCollectionItemMapDestColumnOptions::~TMongoCollectionItemMapDestColumnOptions() = default;

void TMongoCollectionItemMapDestColumnOptions::SaveToIni(const std::string &fileName,
                                                         const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "CollectionMaps", Items ? CollectionMaps::ToText(*Items) : "");
    // Elements with a blank, a comma or a double quote are quoted, inner quotes doubled.
    ini.WriteString(section, "FieldsMaps", FieldsMaps.CommaText());
    ini.UpdateFile();
}

void TMongoCollectionItemMapDestColumnOptions::LoadFromIni(const std::string &fileName,
                                                           const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    if (Items)
        *Items = CollectionMaps::FromText(ini.ReadString(section, "CollectionMaps", ""));
    // Read by the same quoting rules it was written with: a column name with a comma stays
    // one name, and blanks never split an element.
    TStringList maps;
    maps.Delimiter = ',';
    maps.QuoteChar = '"';
    maps.StrictDelimiter = true;
    maps.SetDelimitedText(ini.ReadString(section, "FieldsMaps", ""));
    FieldsMaps.Clear();
    for (const std::string &line : maps) {
        if (!line.empty())
            FieldsMaps.Add(line);
    }
}

bool TMongoCollectionItemMapDestColumnOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TMongoCollectionItemMapDestColumnOptions *>(&other);
    if (!options || FieldsMaps.Count() != options->FieldsMaps.Count())
        return false;
    for (int i = 0; i < FieldsMaps.Count(); ++i) {
        if (FieldsMaps[i] != options->FieldsMaps[i])
            return false;
    }
    return TItemMapDestColumnOptions::SameAs(other);
}

TMongoCollectionsContainOptions *TMongoCollectionItemMapDestColumnOptions::container() const
{
    const auto *set = dynamic_cast<TNItemDestSetOptions *>(DestSet);
    return set ? dynamic_cast<TMongoCollectionsContainOptions *>(&set->Contain()) : nullptr;
}

std::string TMongoCollectionItemMapDestColumnOptions::GetDestItemName(const std::string &name)
{
    if (TMongoCollectionsContainOptions *contain = container()) {
        contain->Prepare();
        // Compared as the collection the item will be written to, "/" and "\" already
        // replaced: an existing a_b is no new collection for the table a/b.
        IsNewCollection = contain->IsNewItem(contain->GetDestItemName(name));
    }
    return name;
}

void TMongoCollectionItemMapDestColumnOptions::PrepareItemFields(const std::string &sourceItemName)
{
    if (!SourceSet || !DestSet)
        throw EInvalidOperation("The item map has no source or destination set");
    TSourceOptions &source = SourceSet->SourceOptions();
    TDestOptions &dest = DestSet->DestOptions();
    m_translator->SourceOptions = &source;
    m_translator->DestOptions = &dest;
    const std::string stored = FieldsMaps.Values(sourceItemName);
    if (!IsNewCollection && !stored.empty()) {
        m_translator->TextToOptions(stored);
        return;
    }
    // A new collection, or a table whose map was never stored: every column under its own
    // name. Upsert and a replication run replace documents by their _id, so there the primary
    // key goes to _id (each of a compound key's columns to a field of it); a table without one
    // is refused by the writer (by the replication run before it starts), naming it.
    const TMongoCollectionsContainOptions *contain = container();
    const bool keyToId = contain && (LowerCase(contain->LoadType) == "upsert" ||
                                     TMongoCollectionDestOptions::IsReplicate(contain->LoadType));
    const TStringList &keys = source.KeyColumnNames;
    source.SelectAllColumns();
    dest.ClearFields();
    for (const std::string &name : source.SelectedColumnNames) {
        std::string field = name;
        if (keyToId && keys.IndexOf(name) >= 0)
            field = keys.Count() == 1 ? "_id" : "_id." + name;
        dest.AddItem(TDestItemInfo{field, std::string(), std::string(), false});
    }
    if (IsNewCollection)
        FieldsMaps.SetValues(sourceItemName, m_translator->OptionsToText());
}

std::string TMongoCollectionItemMapDestColumnOptions::GetDestItem(int index) const
{
    if (!Items || index < 0 || index >= static_cast<int>(Items->size()))
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return (*Items)[static_cast<size_t>(index)].DestName;
}
