#pragma once

#include "LogCapture.h"

#include "UDataReader.h"
#include "UDataWriter.h"
#include "UDestOptions.h"
#include "ULog.h"
#include "USourceOptions.h"
#include "USourceSetChoiceOptions.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using TRows = std::vector<std::vector<std::string>>;

// Rows of n numbered records with the columns id, name.
TRows NumberedRows(int count);

// A source held in memory: row r (1-based) is Rows[r - 1].
class TMemoryReader : public TDataReader
{
public:
    TStringList Columns{"id", "name"};
    TRows Rows;
    bool Countable = true;
    bool CountUnknown = false;
    // Counts its rows only while open, as a database reader does.
    bool CountOnlyWhenOpen = false;
    bool Opened = false;
    std::string BadFile;
    std::string SourceName = "memory";
    // Next fails on this row without moving (0: never).
    int FailNextAtRow = 0;
    // FilteredValue fails for this row and column (0: never).
    int FailValueRow = 0;
    int FailValueColumn = 0;
    int OpenCount = 0;
    int CloseCount = 0;

    void Open() override;
    void Close() override
    {
        ++CloseCount;
        Opened = false;
    }
    void GotoIndex(int index) override;
    bool HasData() override { return RecNo >= 1 && RecNo <= static_cast<int>(Rows.size()); }
    void Next() override;
    std::string ColumnName(int index) override { return Columns[index]; }
    std::string_view Value(int index) override { return Rows[RecNo - 1][index]; }
    std::string_view FilteredValue(int index) override;
    // The count it gives instead of its rows' number (rows added or removed after counting).
    std::optional<int> CountAs;
    // Counts beside its read and ends by itself at its rows: the count arrives once the reader
    // stands on row CountArrivesAtRow (0: never, as a count that failed or was stopped).
    bool CountsBeside = false;
    int CountArrivesAtRow = 0;
    // Counting beside, it gives CountAs as the server's estimate from the start instead.
    bool Estimated = false;

    int RowCount() override
    {
        if (CountOnlyWhenOpen && !Opened)
            return 0;
        if (CountsBeside && CountArrivesAtRow == 0)
            return -1;
        if (CountAs)
            return *CountAs;
        return Countable ? static_cast<int>(Rows.size()) : -1;
    }
    int RowCountSoFar() override
    {
        if (Estimated)
            return CountAs.value_or(-1);
        if (CountsBeside && (CountArrivesAtRow == 0 || RecNo < CountArrivesAtRow))
            return -1;
        return RowCount();
    }
    bool BoundsItsRead() override { return CountsBeside; }
    bool RowCountEstimated() override { return Estimated; }
    int ColumnCount() override { return Columns.Count(); }
    bool RowCountUnknown() override { return CountUnknown; }
    std::string Description() override { return "From Table: " + SourceName; }
    std::string BadFileName() override { return BadFile; }
};

// A destination held in memory. A record holding the value "bad" is rejected by Write, the
// value "unsettable" by SetValue; a record holding "lost" breaks the connection while it is
// sent (outcome unknown). In batch mode records are kept until BatchSize is reached or Flush is
// called; the rejected ones of a batch are reported together, and a batch with a "lost" record
// is lost as a whole.
class TMemoryWriter : public TDataWriter
{
public:
    TStringList Fields{"id", "name"};
    TRows Records;
    int BeforeWorkCount = 0;
    int AfterWorkCount = 0;
    int AbortWorkCount = 0;
    bool AbortedAsLastItem = false;
    bool Batch = false;
    int BatchSize = 4;
    std::string FailMessage = "Document rejected";
    std::string BatchText = "Batch Write Error";
    // Checks records without keeping them when asked to; otherwise refuses a dry run as a
    // writer that cannot tell checking from storing does.
    bool CanDryRun = false;
    bool DryRun = false;

    TStringList FieldNames() override { return Fields; }
    void BeforeWork() override { ++BeforeWorkCount; }
    void AfterWork() override { ++AfterWorkCount; }
    bool AbortWork(bool lastItem) override
    {
        ++AbortWorkCount;
        AbortedAsLastItem = lastItem;
        m_buffer.clear();
        return true;
    }
    void BeginRecord() override { m_record.clear(); }
    void SetValue(int index, std::string_view text) override;
    void Write() override;
    bool IsBatch() override { return Batch; }
    std::string BatchErrorRows() override { return m_batchRows; }
    std::string BatchErrorText() override { return BatchText; }
    int BatchErrorCount() override { return m_batchErrors; }
    int PendingCount() override { return static_cast<int>(m_buffer.size()); }
    int BatchUnknownCount() override { return m_unknown; }
    std::string BatchUnknownRows() override { return m_unknownRows; }
    bool ConnectionLost() override { return m_unknown > 0; }
    void Flush() override;
    std::string Describe() override { return "To Collection: memory"; }
    bool NeedSourceStruct() override { return false; }
    void SetDryRun(bool dryRun) override
    {
        if (!CanDryRun)
            TDataWriter::SetDryRun(dryRun);
        DryRun = dryRun;
    }

private:
    TRows m_buffer;
    std::vector<std::string> m_record;
    std::string m_batchRows;
    int m_batchErrors = 0;
    std::string m_unknownRows;
    int m_unknown = 0;
};

// The tables of the in-memory "database" the test source options read.
struct TMemoryDatabase
{
    static inline std::map<std::string, TRows> Tables;
};

// Source options over TMemoryDatabase; the table "broken" cannot be prepared.
class TEngineTestSourceOptions : public TSourceOptions
{
public:
    TEngineTestSourceOptions();
    std::string Table;
    std::unique_ptr<TMemoryReader> Reader;

    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    std::string GetItemName() const override { return Table; }
    std::string GetTableName() const override { return Table; }
    void SetItem(const std::string &name) override { Table = name; }
    void PrepareConvert() override;
    TDataReader *DataReader() override { return Reader.get(); }
    TTableStruct *TableStruct() override { return nullptr; }
};

class TEngineTestChoiceOptions : public TSourceSetChoiceOptions
{
public:
    TStringList Items;
    static inline TStringList Converted;

    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    std::string FirstItem() const override { return Items[0]; }
    int ItemCount() const override { return Items.Count(); }
    void ConfigureSource(TSourceOptions &sourceOptions, int k) override;
    int IndexOf(const std::string &name) const override { return Items.IndexOf(name); }
    TStringList ItemNames() const override { return Items; }
    std::string DescribeChoice() const override { return "memory"; }
    void MarkConverted(const TStringList &names) override { Converted = names; }
};

class TEngineTestDestOptions : public TDestOptions
{
public:
    TEngineTestDestOptions();
    std::string Collection = "target";
    std::unique_ptr<TMemoryWriter> Writer;

    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    void ConfigureDataWriter() override;
    TDataWriter *DataWriter() override { return Writer.get(); }
    bool RemapEachItem() const override { return true; }
    void SetDestFields(const TStringList &names) override;
    std::string GetShortDescription() const override { return "Collection: " + Collection; }
    std::string GetDestName() const override { return Collection; }
};

// Registers the engine classes and the test models under the names the session object
// factory creates (idempotent).
void RegisterEngineTestModels();
