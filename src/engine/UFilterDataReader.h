#pragma once

#include "UDataReader.h"
#include "UStringList.h"

#include <memory>

// Passes the reader contract to an inner reader, so that subclasses change only what they
// narrow. The row count stays "known" (the base answer): a filter decides its own total.
class TFilterDataReader : public TDataReader
{
public:
    explicit TFilterDataReader(TDataReader *inner = nullptr) : Inner(inner) {}

    // Not owned.
    TDataReader *Inner = nullptr;

    int CurrentRow() override { return Inner->CurrentRow(); }
    std::string PositionText() override { return Inner->PositionText(); }
    bool IsHeaderFirst() override { return Inner->IsHeaderFirst(); }
    std::string Describe() override;
    void Open() override { Inner->Open(); }
    void Close() override { Inner->Close(); }
    void OpenFirst(int rowCount) override;
    void GotoIndex(int index) override { Inner->GotoIndex(index); }
    bool HasData() override { return Inner->HasData(); }
    void Next() override { Inner->Next(); }
    std::string ColumnName(int index) override { return Inner->ColumnName(index); }
    std::string_view Value(int index) override { return Inner->Value(index); }
    std::string_view FilteredValue(int index) override { return Inner->FilteredValue(index); }
    int RowCount() override { return Inner->RowCount(); }
    int ColumnCount() override { return Inner->ColumnCount(); }
    std::string Description() override { return Inner->Description(); }
    std::string BadFileName() override { return Inner->BadFileName(); }
};

// Narrows a source to some of its columns: line k of ColumnMap holds the inner column that
// serves column k, "-1" a column without source (empty name and values).
class TPartColumnDataReader : public TFilterDataReader
{
public:
    TPartColumnDataReader(TDataReader *inner, const TStringList *columnMap)
        : TFilterDataReader(inner), ColumnMap(columnMap)
    {}

    // Not owned.
    const TStringList *ColumnMap = nullptr;

    int ColumnCount() override { return ColumnMap->Count(); }
    std::string ColumnName(int index) override;
    std::string_view Value(int index) override;
    std::string_view FilteredValue(int index) override;

private:
    // The inner column of column index, -1 for none; a line that is no number fails with
    // EConvertError when the column is read, a number that names no inner column with
    // EInvalidOperation.
    int innerColumn(int index) const;
};

// Holds the one column-narrowing reader the source options use.
class TPartColumnDataReaderAdapter
{
public:
    TPartColumnDataReader *Wrap(TDataReader *inner, const TStringList *columnMap);
    TPartColumnDataReader *Reader() const { return m_reader.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> m_reader;
};

// Narrows a source to a window of its rows: from source row StartIndex (counted from 1), at
// most MaxRows rows. The converter starts with GotoIndex(1) and stops once CurrentRow is above
// RowCount, so these three operations are all it takes.
class TPartRowDataReader : public TFilterDataReader
{
public:
    TPartRowDataReader(TDataReader *inner, int startIndex, int maxRows)
        : TFilterDataReader(inner), StartIndex(startIndex), MaxRows(maxRows)
    {}

    int StartIndex = 1;
    int MaxRows = 0;

    int RowCount() override;
    int CurrentRow() override { return Inner->CurrentRow() - StartIndex + 1; }
    void GotoIndex(int index) override { Inner->GotoIndex(index + StartIndex - 1); }
};
