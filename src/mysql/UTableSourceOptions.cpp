/*
 * Configures one table or view as the data source. Schema and table settings live in two
 * sub-option objects, and the setters and LoadFromIni keep their copies of the schema equal.
 * ConfigureReader builds the select from the chosen columns minus embedded fields, then asks the
 * catalogue for a reading key. With a key, the reader gets a keyed select that also fetches
 * unchosen key columns; without one, embeddings and split runs are refused. Kinds that read
 * several tables keep per-table embeddings in TableEmbeddings, and setting the table copies the
 * matching entry into Embeddings.
 */
#include "UTableSourceOptions.h"

#include "UDBHelper.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UDBTableStruct.h"
#include "UExceptions.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <algorithm>

namespace {

// A legacy field name as stored: quoted names are unquoted, a lone quote at either end goes.
std::string unquoteLegacyName(const std::string &entry)
{
    if (entry == "\"\"")
        return std::string();
    // Example: the stored entry "a""b" (with its outer quotes) loses the outer quotes and has its
    // doubled quote collapsed, giving a"b.
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
        return ReplaceAll(entry.substr(1, entry.size() - 2), "\"\"", "\"");
    // A quote at one end only is stripped from that end, so "name and name" both give name, and a
    // lone quote gives an empty name.
    std::string name = entry;
    if (!name.empty() && name.front() == '"')
        name.erase(0, 1);
    if (!name.empty() && name.back() == '"')
        name.pop_back();
    return name;
}

} // namespace

// The factory is used at once: the helper is made for its database kind, the schema options start
// on the dictionary's default schema, and the table options copy that schema.
TTableSourceOptions::TTableSourceOptions(TDBObjectFactory *factory) : TDBSourceOptions(factory)
{
    m_helper = TDBObjectFactory::CreateDBHelper(m_factory->GetDBKind());
    SchemaOptions = std::make_unique<TSourceSchemaOptions>(m_factory);
    TableOptions = std::make_unique<TSourceTableOptions>();
    TableOptions->Schema = SchemaOptions->Schema;
}

TTableSourceOptions::~TTableSourceOptions() = default;

std::string TTableSourceOptions::SchemaName() const
{
    return SchemaOptions->Schema;
}

std::string TTableSourceOptions::TableName() const
{
    return TableOptions->Table;
}

// Both sub-options hold the schema; setting it here keeps the two copies equal.
void TTableSourceOptions::SetSchemaName(const std::string &name)
{
    SchemaOptions->Schema = name;
    TableOptions->Schema = name;
}

// Setting the table also renames the item and its destination. When per-table embeddings exist,
// Embeddings becomes a copy of the entry whose name matches case-insensitively, or empty when none
// matches. With no per-table map, Embeddings is left as it was.
void TTableSourceOptions::SetTableName(const std::string &name)
{
    TableOptions->Table = name;
    ItemName = name;
    DestItemName = name;
    if (TableEmbeddings.empty())
        return;
    Embeddings.Clear();
    for (const auto &[table, embeddings] : TableEmbeddings)
        if (SameText(table, name))
            Embeddings = embeddings;
}

// Example: schema " sales " and table "orders" give "DB: <connection>, Table: sales.orders"; with
// an empty schema only the table is shown.
std::string TTableSourceOptions::GetItemName() const
{
    std::string table = Trim(TableName());
    const std::string schema = Trim(SchemaName());
    if (!schema.empty())
        table = schema + "." + table;
    return "DB: " + m_factory->GetLogon().GetConnectionName() + ", Table: " + table;
}

std::string TTableSourceOptions::GetTableName() const
{
    return Trim(TableName());
}

// Unlike GetItemName, neither part is trimmed and the dot is always present, so an empty schema
// gives ".orders".
std::string TTableSourceOptions::ResumableTable() const
{
    return SchemaName() + "." + TableName();
}

void TTableSourceOptions::SetItem(const std::string &name)
{
    SetTableName(name);
}

TDataReader *TTableSourceOptions::DataReader()
{
    return m_reader.get();
}

// Resets every reader field that an earlier configuration may have set, so a sample read after a
// full read, or the reverse, carries over no key, partition, incremental or resume state.
void TTableSourceOptions::configureReader(const std::string &statement)
{
    m_reader->KeyColumns.Clear();
    m_reader->KeySelect.clear();
    m_reader->KeyExtraColumns = 0;
    m_reader->Partition = TKeyPartition();
    m_reader->IncrementalColumn.clear();
    m_reader->IncrementalFrom.reset();
    m_reader->ResumeAfter.clear();
    m_reader->OnSettledKey = nullptr;
    m_reader->Embeddings.clear();
    m_reader->SourceKind = "Table";
    m_reader->SchemaName = SchemaName();
    m_reader->TableName = TableName();
    m_reader->Statement = statement;
    ItemName = TableName();
    DestItemName = TableName();
}

// The preview selects every column with select *, whatever the selection, and asks for no reading
// key, so it also works on a table without one.
void TTableSourceOptions::ConfigureSampleReader()
{
    configureReader("select * from " + m_helper->QualifiedName(SchemaName(), TableName()));
    // The embedded fields are columns of the preview too, without values.
    for (const TEmbedding &embedding : Embeddings.Items())
        m_reader->Embeddings.push_back(embedding);
}

TStringList TTableSourceOptions::EmbeddedFieldNames() const
{
    TStringList names;
    for (const TEmbedding &embedding : Embeddings.Items())
        names.Add(embedding.Field);
    return names;
}

void TTableSourceOptions::PrepareConvert()
{
    TDBSourceOptions::PrepareConvert();
    if (Embeddings.IsEmpty())
        return;
    // The reader hands out the table's chosen columns, then every embedded field in the
    // embeddings' order: the choice follows it, a choice made before the embeddings were
    // added included.
    SyncIndexesFromNames();
    TStringList indexes;
    TStringList names;
    // Example: with origin columns a, b, e (e an embedded field) and indexes "2","0", the entry
    // for e is dropped from its place, a stays, and e is appended, giving "0","2".
    for (const std::string &entry : ColumnIndexes) {
        const int origin = StrToInt(entry);
        const std::string name = origin >= 0 && origin < OriginColumnNames.Count()
                                     ? OriginColumnNames[origin]
                                     : std::string();
        if (Embeddings.Find(name))
            continue;
        indexes.Add(entry);
        names.Add(name);
    }
    for (const TEmbedding &embedding : Embeddings.Items()) {
        // An embedded field missing from OriginColumnNames gets the index -1 from IndexOf.
        indexes.Add(std::to_string(OriginColumnNames.IndexOf(embedding.Field)));
        names.Add(embedding.Field);
    }
    // When the order is already right, nothing is rebuilt and the reader is not configured again.
    if (indexes == ColumnIndexes)
        return;
    ColumnIndexes.Assign(indexes);
    // SelectedColumnNames is rewritten only when it was in use; an empty list stays empty.
    if (!SelectedColumnNames.IsEmpty())
        SelectedColumnNames.Assign(names);
    // The struct and the reader are both rebuilt after the new order is in place, because both
    // read the selection.
    ApplySelectionToStruct();
    ConfigureReader();
}

// Lookup is case-insensitive. When no entry matches, operator[] inserts an empty entry under the
// name exactly as given and returns it.
TEmbeddings &TTableSourceOptions::EmbeddingsOf(const std::string &table)
{
    for (auto &[name, embeddings] : TableEmbeddings)
        if (SameText(name, table))
            return embeddings;
    return TableEmbeddings[table];
}

// configureReader clears all keyed settings first, and then the incremental and resume settings
// are copied. IncrementalFrom is passed only together with an incremental column, so a leftover
// start value cannot filter a full read.
void TTableSourceOptions::ConfigureReader()
{
    configureReader(GetSelectStatement());
    m_reader->IncrementalColumn = IncrementalColumn;
    if (!IncrementalColumn.empty())
        m_reader->IncrementalFrom = IncrementalFrom;
    m_reader->ResumeAfter = ResumeAfter;
    m_reader->OnSettledKey = OnSettledKey;
    const TTableCatalogue catalogue = Catalogue();
    const TStringList key = catalogue.ReadingKey();
    const TKeyPartition &partition = m_factory->Partition;
    // Embeddings are refused as soon as the table has no reading key, before any embedding is
    // resolved.
    if (!Embeddings.IsEmpty()) {
        if (key.IsEmpty())
            throw Exception(TUniDBReader::EmbeddingRefusal(SchemaName(), TableName()));
        m_reader->Embeddings = catalogue.ResolvedEmbeddings(Embeddings);
    }
    // Without a key, the reader streams rows in the server's order; this is allowed only when the
    // run is not split.
    if (key.IsEmpty()) {
        if (partition.IsSplit())
            throw Exception(PartitionRefusal(SchemaName(), TableName()));
        return;
    }
    m_reader->Partition = partition;
    // Key columns that are not chosen are appended and counted. Example: chosen name, id and key
    // id, region give select name, id, region with KeyExtraColumns 1, and ID matches id because
    // the comparison ignores case.
    TStringList columns = tableColumnNames();
    int added = 0;
    for (const std::string &column : key) {
        const bool chosen =
            std::any_of(columns.begin(), columns.end(),
                        [&column](const std::string &name) { return SameText(name, column); });
        if (!chosen) {
            columns.Add(column);
            ++added;
        }
    }
    m_reader->KeyColumns = key;
    m_reader->KeyExtraColumns = added;
    m_reader->KeySelect = "select " + m_helper->ColumnList(columns) + " from " +
                          m_helper->QualifiedName(SchemaName(), TableName());
    m_reader->KeyRangeRows = KeyRangeRows > 0 ? KeyRangeRows : TDBReader::DefaultKeyRangeRows;
}

std::string TTableSourceOptions::PartitionRefusal(const std::string &schema,
                                                  const std::string &table)
{
    return "The table " + (schema.empty() ? table : schema + "." + table) +
           " has no primary key or unique key of non-null columns: a split run (partition=) "
           "cannot divide its rows between the parts";
}

std::optional<std::string> TTableSourceOptions::IncrementalMark() const
{
    return m_reader->IncrementalMark;
}

TTableCatalogue TTableSourceOptions::Catalogue() const
{
    return TTableCatalogue(*m_factory, SchemaName(), TableName());
}

// The selection can include embedded fields, since they appear as columns, but the server table
// has no such columns, so they are dropped here.
TStringList TTableSourceOptions::tableColumnNames() const
{
    TStringList names;
    for (const std::string &name : GetSelectedColumnNames())
        if (!Embeddings.Find(name))
            names.Add(name);
    return names;
}

std::string TTableSourceOptions::GetSelectStatement() const
{
    return "select " + m_helper->ColumnList(tableColumnNames()) + " from " +
           m_helper->QualifiedName(SchemaName(), TableName());
}

TStringList TTableSourceOptions::GetSelectedColumnNames() const
{
    // When the old "UnloadFields" list was loaded, it replaces the base class's selection
    // outright.
    if (UseLegacyFieldList)
        return SelectedColumnNames;
    return TDBSourceOptions::GetSelectedColumnNames();
}

std::vector<TSourceIndex> TTableSourceOptions::ReadIndexes()
{
    return Catalogue().Indexes();
}

void TTableSourceOptions::ApplySelectionToStruct()
{
    // The structure is rebuilt from the dictionary on every call, so fields appended by an earlier
    // call do not pile up.
    m_tableStruct->Clear();
    m_tableStruct->SchemaName = SchemaName();
    m_tableStruct->TableName = TableName();
    m_tableStruct->FillStruct(SchemaName(), TableName());
    // Each embedding's rows come as rows of their own, which the writer types by their own
    // columns' types: the column itself is settled by its source, as a JSON column is.
    for (const TEmbedding &embedding : Embeddings.Items()) {
        m_tableStruct->FieldNames.Add(embedding.Field);
        m_tableStruct->FieldTypes.Add(embedding.Field + "=" + FieldTypeName(TFieldType::ftJSON));
        m_tableStruct->DBFieldTypes.Add(embedding.Field + "=embedded " +
                                        EmbedKindText(embedding.Kind) + " " + embedding.Table);
    }
    // The selection is applied only once the origin column names are known.
    if (!OriginColumnNames.IsEmpty())
        m_tableStruct->SetSelectedFields(GetSelectedColumnNames());
}

void TTableSourceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    // Everything is written into one file object and saved to disk once, by UpdateFile at the end.
    TMyIniFile ini(fileName);
    writeSelection(ini, section);
    SchemaOptions->WriteIni(ini, section);
    TableOptions->WriteIni(ini, section);
    if (KeyRangeRows > 0)
        ini.WriteInteger(section, "KeyRangeRows", KeyRangeRows);
    // The key is also written when it already exists, so clearing the column overwrites the old
    // value instead of leaving it in the file.
    if (!IncrementalColumn.empty() || ini.ValueExists(section, "IncrementalColumn"))
        ini.WriteString(section, "IncrementalColumn", IncrementalColumn);
    // When per-table embeddings exist, they go to their own "Embed.<table>" sections and the item
    // section's embeddings are not written.
    if (TableEmbeddings.empty())
        Embeddings.WriteIni(ini, section);
    for (const auto &[table, embeddings] : TableEmbeddings)
        embeddings.WriteIni(ini, TableEmbeddingsSection + table);
    ini.UpdateFile();
}

void TTableSourceOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    readSelection(ini, section);
    SchemaOptions->ReadIni(ini, section);
    TableOptions->ReadIni(ini, section);
    // The table options' schema and view flag are overwritten from the schema options, so both
    // copies agree whatever the table keys held.
    TableOptions->Schema = SchemaOptions->Schema;
    TableOptions->ShowViews = SchemaOptions->ShowViews;
    // A negative stored value is read as 0, which means the reader's default.
    KeyRangeRows = std::max(0, ini.ReadInteger(section, "KeyRangeRows", 0));
    IncrementalColumn = Trim(ini.ReadString(section, "IncrementalColumn", ""));
    Embeddings.ReadIni(ini, section);
    readTableEmbeddings(ini);
    // The legacy list is read last, because it applies only when readSelection left
    // SelectedColumnNames empty.
    readLegacyFieldList(ini, section);
}

void TTableSourceOptions::LoadItemSections(const std::string &fileName)
{
    readTableEmbeddings(TMyIniFile(ModelIni::FullPath(fileName)));
}

// The map is cleared first, so sections that are no longer in the file are dropped. The prefix is
// matched case-insensitively, the table name is the rest of the section name as written, and a
// section named only "Embed." is skipped.
void TTableSourceOptions::readTableEmbeddings(const TMyIniFile &ini)
{
    TableEmbeddings.clear();
    const std::string prefix = LowerCase(TableEmbeddingsSection);
    for (const std::string &name : ini.ReadSections()) {
        if (!LowerCase(name).starts_with(prefix) || name.size() == prefix.size())
            continue;
        TEmbeddings embeddings;
        embeddings.ReadIni(ini, name);
        TableEmbeddings[name.substr(prefix.size())] = std::move(embeddings);
    }
}

// Applies only to a section named "Unload" in any case. "SelectedFields" is tried first, and only
// the fallback to "UnloadFields" sets UseLegacyFieldList. When both keys are empty,
// SplitStoredList gives one empty part, so one empty name is added.
void TTableSourceOptions::readLegacyFieldList(const TMyIniFile &ini, const std::string &section)
{
    if (LowerCase(section) != "unload" || !SelectedColumnNames.IsEmpty())
        return;
    std::string fields = ini.ReadString(section, "SelectedFields", "");
    if (fields.empty()) {
        fields = ini.ReadString(section, "UnloadFields", "");
        UseLegacyFieldList = true;
    }
    SelectedColumnNames.Clear();
    for (const std::string &entry : SplitStoredList(fields, ','))
        SelectedColumnNames.Add(unquoteLegacyName(entry));
}

// The incremental column is compared case-insensitively. Embeddings and the per-table map are
// compared with ==, so the map's table names must match exactly.
bool TTableSourceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TTableSourceOptions *>(&other);
    return options && SchemaOptions->SameAs(*options->SchemaOptions) &&
           TableOptions->SameAs(*options->TableOptions) && sameSelection(*options) &&
           KeyRangeRows == options->KeyRangeRows &&
           SameText(IncrementalColumn, options->IncrementalColumn) &&
           Embeddings == options->Embeddings && TableEmbeddings == options->TableEmbeddings;
}

// The field lists come from the table structure as ApplySelectionToStruct last filled it; lines
// are joined with CR LF.
std::string TTableSourceOptions::Describe() const
{
    std::string text = describeSource() + "\r\n" + SourceFieldTypeHeading;
    for (const std::string &line : m_tableStruct->GetFieldTypeNames())
        text += "\r\n" + line;
    text += "\r\nSource Field DB Type:";
    for (const std::string &line : m_tableStruct->DBFieldTypes)
        text += "\r\n" + line;
    return text;
}
