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
    bool GivesBytes(int index) override { return Inner->GivesBytes(index); }
    std::string_view BytesValue(int index) override { return Inner->BytesValue(index); }
    bool GivesNestedRows(int index) override { return Inner->GivesNestedRows(index); }
    TNestedRows &NestedRows(int index) override { return Inner->NestedRows(index); }
    int RowCount() override { return Inner->RowCount(); }
    int RowCountSoFar() override { return Inner->RowCountSoFar(); }
    bool RowCountEstimated() override { return Inner->RowCountEstimated(); }
    bool BoundsItsRead() override { return Inner->BoundsItsRead(); }
    int ColumnCount() override { return Inner->ColumnCount(); }
    std::string Description() override { return Inner->Description(); }
    std::string BadFileName() override { return Inner->BadFileName(); }
    int64_t SkippedRows() override { return Inner->SkippedRows(); }
    bool RowOrderIsServers() override { return Inner->RowOrderIsServers(); }
    bool TracksSettledRows() override { return Inner->TracksSettledRows(); }
    std::string RowKey() override { return Inner->RowKey(); }
    void RowsSettledThrough(const std::string &key) override { Inner->RowsSettledThrough(key); }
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
    bool GivesBytes(int index) override;
    std::string_view BytesValue(int index) override;
    bool GivesNestedRows(int index) override;
    TNestedRows &NestedRows(int index) override;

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
// most MaxRows rows. The window holds by itself: the first look at the data moves the inner
// reader to the window's start, and the data ends after MaxRows rows, whether or not the
// converter knows a total. Row numbers are 64-bit here, so that a start near the end of the
// 32-bit range cannot wrap.
class TPartRowDataReader : public TFilterDataReader
{
public:
    TPartRowDataReader(TDataReader *inner, int64_t startIndex, int64_t maxRows)
        : TFilterDataReader(inner), StartIndex(startIndex), MaxRows(maxRows)
    {}

    int64_t StartIndex = 1;
    int64_t MaxRows = 0;

    // The rows of the window, or -1 when the inner reader cannot count its rows.
    int RowCount() override;
    // The window's rows follow from the inner reader's count, which the window waits for.
    int RowCountSoFar() override { return RowCount(); }
    bool RowCountEstimated() override { return false; }
    int CurrentRow() override;
    void GotoIndex(int index) override;
    bool HasData() override;
    void Open() override;
    int64_t SkippedRows() override { return m_skipped; }

private:
    void moveToStart();

    bool m_atStart = false;
    int64_t m_skipped = 0;
};
