#pragma once

#include "UDBSourceOptions.h"
#include "UEmbedding.h"
#include "UIncrementalSource.h"
#include "USourceSubOptions.h"
#include "UTableCatalogue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class TDBHelper;

// A table or view of a schema as the source. What the database tells of the table (its key,
// its incremental columns, its indexes, what it may embed) comes from its Catalogue.
class TTableSourceOptions : public TDBSourceOptions, public TIncrementalSource
{
public:
    explicit TTableSourceOptions(TDBObjectFactory *factory = nullptr);
    ~TTableSourceOptions() override;

    // Set when an old "Unload" section named its columns in "UnloadFields".
    bool UseLegacyFieldList = false;
    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceTableOptions> TableOptions;
    // Rows per key range of a keyed read ("KeyRangeRows"; 0 or missing: the reader's default).
    int KeyRangeRows = 0;
    // A column whose values only grow ("IncrementalColumn"; empty: every run reads the whole
    // table). A run reads the rows whose value is IncrementalFrom or more, when set; the run
    // (TRunProgress, through TIncrementalSource) sets it from the mark of the last successful
    // run, it is not saved.
    std::string IncrementalColumn;
    std::optional<std::string> IncrementalFrom;
    // Rows of other tables embedded into each row, each under a field of its own that follows
    // the table's columns (a column of the source named by the field).
    TEmbeddings Embeddings;
    // The kinds that read several tables keep each table's embeddings in a section of its own,
    // "[Embed.<table>]", with the keys Embeddings holds in the item's section; by table name.
    // While a table is the item, Embeddings holds a copy of its entry (none: no embeddings).
    std::map<std::string, TEmbeddings> TableEmbeddings;
    static constexpr const char *TableEmbeddingsSection = "Embed.";

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    std::string Describe() const override;

    // "DB: <connection name>, Table: [schema.]table"
    std::string GetItemName() const override;
    std::string GetTableName() const override;
    std::string ResumableTable() const override;
    bool ReadsIncrementally() const override { return !IncrementalColumn.empty(); }
    void SetItem(const std::string &name) override;
    TDataReader *DataReader() override;
    void ConfigureReader() override;
    void ConfigureSampleReader() override;
    void ApplySelectionToStruct() override;
    TStringList GetSelectedColumnNames() const override;
    // The table's indexes, as its catalogue reads them.
    std::vector<TSourceIndex> ReadIndexes() override;
    // select <chosen columns> from <schema>.<table>, names quoted.
    std::string GetSelectStatement() const;
    // The dictionary's word on the table as it is chosen now.
    TTableCatalogue Catalogue() const;
    // Why a split run refuses a table without a reading key.
    static std::string PartitionRefusal(const std::string &schema, const std::string &table);
    // The largest value of IncrementalColumn as the last read began (the next run's mark).
    std::optional<std::string> IncrementalMark() const override;
    std::string IncrementalColumnName() const override { return IncrementalColumn; }
    void SetIncrementalFrom(const std::optional<std::string> &from) override
    {
        IncrementalFrom = from;
    }

    // The embeddings kept for a table by the kinds of several tables (made empty when new).
    TEmbeddings &EmbeddingsOf(const std::string &table);
    TStringList EmbeddedFieldNames() const override;
    void PrepareConvert() override;
    void LoadItemSections(const std::string &fileName) override;

    std::string SchemaName() const;
    std::string TableName() const;
    void SetSchemaName(const std::string &name);
    void SetTableName(const std::string &name);

private:
    void configureReader(const std::string &statement);
    void readTableEmbeddings(const TMyIniFile &ini);
    // The chosen columns that are the table's own, not embedded rows.
    TStringList tableColumnNames() const;
    void readLegacyFieldList(const TMyIniFile &ini, const std::string &section);

    std::unique_ptr<TDBHelper> m_helper;
};
