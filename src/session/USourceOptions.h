#pragma once

#include "UDataConvertModel.h"
#include "UStringList.h"

#include <functional>
#include <string>
#include <vector>

class TDataReader;
class TTableStruct;

// An index of a source table as its dictionary tells it.
struct TSourceIndex
{
    std::string Name;
    // The table's primary key.
    bool Primary = false;
    bool Unique = false;
    // Column names in the index's order.
    std::vector<std::string> Columns;
    // Why a collection can have no such index (a full-text index, an expression in place of
    // a column); empty when it can.
    std::string Unsupported;
};

// What a conversion reads, as every layer above the models sees it: the item it stands for,
// how it is used in a set, and which of its columns are selected. The database side (tables,
// queries) derives from it; the destination side and the item maps only use this contract.
// TDataReader and TTableStruct are only named here: the engine and the database side define
// them, the session never touches them.
class TSourceOptions : public TDataConvertModel
{
public:
    // "SetType1To1", or "SetTypeNTo1"/"SetTypeNToN" once a table set owns the options.
    std::string SetType = "SetType1To1";
    std::string ItemName;
    std::string DestItemName;
    bool MapColumns = false;
    // Selected columns as 0-based numbers in decimal, in selection order.
    TStringList ColumnIndexes;
    // Entry i names the column of entry i of ColumnIndexes.
    TStringList SelectedColumnNames;
    // Every column of the source, as read by the last preview.
    TStringList OriginColumnNames;
    // The columns of the source table's primary key (in the columns' order), as the last
    // preview's result described them; empty where the source has none.
    TStringList KeyColumnNames;
    // Up to ten rows of the source, as read by the last preview.
    std::vector<TStringList> SampleRows;
    // Set while a window loads a session: a preview that fails (a table dropped since the
    // session was saved) leaves the source without columns and the load goes on, so that the
    // pages open and say what is missing. Runs never set it.
    bool KeepLoadingWithoutPreview = false;
    // A read in key order that resumes after a row of an earlier run, and is told how far the
    // destination holds its rows (the reader's ResumeAfter and OnSettledKey); set by the run
    // (TRunProgress), used by a source that reads a table.
    std::string ResumeAfter;
    std::function<void(const std::string &key)> OnSettledKey;

    virtual std::string GetItemName() const = 0;
    virtual std::string GetTableName() const = 0;
    virtual void SetItem(const std::string &name) = 0;

    // Prepares the reader for a conversion of the current item.
    virtual void PrepareConvert() = 0;
    // The configured reader, owned by the options.
    virtual TDataReader *DataReader() = 0;
    // The structure of the source, owned by the options; may be null.
    virtual TTableStruct *TableStruct() = 0;
    // The primary key, unique and secondary indexes of the current item's table, read from
    // the source; none for a source that is no table.
    virtual std::vector<TSourceIndex> ReadIndexes() { return {}; }
    // The table a run may resume ("schema.table"); empty for a source that is no table.
    virtual std::string ResumableTable() const { return std::string(); }
    // Whether a run reads only the rows from the last run's mark on.
    virtual bool ReadsIncrementally() const { return false; }
    // The columns the source adds after its own for rows of other tables it embeds; each
    // keeps its name as its field where a field map made without it does not reach it.
    virtual TStringList EmbeddedFieldNames() const { return {}; }
    // Reads what the file keeps per item in sections of their own, without the shared keys
    // of the item's section (which LoadFromIni reads too).
    virtual void LoadItemSections(const std::string &fileName) { (void)fileName; }

    int SelectedColumnCount() const { return ColumnIndexes.Count(); }
    int OriginColumnCount() const { return OriginColumnNames.Count(); }
    // Position of the name among OriginColumnNames, without regard to case; -1 when absent.
    int IndexOfColumn(const std::string &name) const;
    bool IsColumnSelected(int columnNumber) const;
    int PositionInSelection(int columnNumber) const;
    void ClearSelection();
    void AddSelectedColumn(int columnNumber, const std::string &name);
    void SelectAllColumns();
    void SyncIndexesFromNames();
    void ClearSelectionUnlessMapped();
};
