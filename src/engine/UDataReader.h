#pragma once

#include "UObject.h"

#include "UStringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What the rows of another table embedded under one field hold: their columns, and the rows
// each of them embeds one level further down.
struct TNestedShape
{
    // One-to-many: the rows become an array; many-to-one: the one row becomes a sub-document,
    // and no row leaves the field out.
    bool Many = true;
    // Per column: the field it becomes and the client layer's name of its data type
    // ("ftInteger", ...), as a table's own columns are described to the writer.
    TStringList Fields;
    TStringList TypeNames;
    // The rows each row embeds in turn, under NestedField; none when Nested is null.
    std::string NestedField;
    std::shared_ptr<const TNestedShape> Nested;
};

// The rows of another table that one row embeds (a column of a reader that GivesNestedRows),
// read forward, one parent's rows at a time. A reader hands out the values of an embedded row
// exactly as it hands out the values of a table's own columns, so that a writer types both
// with the same code. Views stay valid until the rows move on.
class TNestedRows
{
public:
    virtual ~TNestedRows() = default;
    // The same object for every parent of a read: a writer may keep it to see that it is.
    virtual const std::shared_ptr<const TNestedShape> &Shape() = 0;
    // Moves to the next row of the parent's (the first one on the first call); false when none
    // is left. A reader may stop asking at any row: the rest are passed over. A row's values
    // are read before its own nested rows, which move the rows past it.
    virtual bool NextRow() = 0;
    // A value of the current row as Value gives a table's own column (NULL is empty).
    virtual std::string_view Value(int column) = 0;
    virtual bool GivesBytes(int column)
    {
        (void)column;
        return false;
    }
    virtual std::string_view BytesValue(int column) { return Value(column); }
    // The current row's own embedded rows (those of Shape()->Nested), before their first.
    virtual TNestedRows &NestedRows() = 0;
};

// The row source of a conversion. Values come out as text views so that a reader can hand out
// its own row buffers without copying: a view stays valid until the next call on the reader.
class TDataReader : public TObject
{
public:
    // The current row number, 1 for the first row after Open.
    int RecNo = 0;
    // True only for file sources whose first line names the columns.
    bool HasHeaderRow = false;

    virtual int CurrentRow();
    // Where the reader stands, for messages: " Row " + the current row number.
    virtual std::string PositionText();
    virtual bool IsHeaderFirst();
    virtual std::string Describe();
    // Executes or opens the source and stands on row 1; column names are known afterwards.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Opens for a preview of the first n rows; an implementation may fetch only those.
    virtual void OpenFirst(int rowCount);
    // Moves forward until CurrentRow is index (never backwards).
    virtual void GotoIndex(int index) = 0;
    virtual bool HasData() = 0;
    virtual void Next() = 0;
    virtual std::string ColumnName(int index) = 0;
    virtual std::string_view Value(int index) = 0;
    // The text handed to the writer for the column.
    virtual std::string_view FilteredValue(int index);
    // Whether the column's values are bytes that FilteredValue gives as upper-case
    // hexadecimal digits; BytesValue then gives the bytes themselves, half the size and not
    // converted, for a writer that takes them so. Fixed for a column once the reader is open.
    virtual bool GivesBytes(int index)
    {
        (void)index;
        return false;
    }
    // Of a column that GivesBytes: the bytes whose digits FilteredValue would give.
    virtual std::string_view BytesValue(int index) { return FilteredValue(index); }
    // Whether the column holds, for each row, rows of another table embedded into it rather
    // than a text (its Value is empty): NestedRows then gives them. Fixed for a column once the
    // reader is open.
    virtual bool GivesNestedRows(int index)
    {
        (void)index;
        return false;
    }
    // Of a column that GivesNestedRows: the current row's embedded rows, before the first of
    // them; read once per row, valid until the reader moves on.
    virtual TNestedRows &NestedRows(int index);
    // -1 when the source cannot be counted. A reader that counts its rows beside the read
    // waits here for the count.
    virtual int RowCount() = 0;
    // The row count as far as it is known now, without waiting for a count still on its way
    // (-1 until it arrives).
    virtual int RowCountSoFar() { return RowCount(); }
    // RowCountSoFar is the server's estimate of the rows (its statistics), not a count; the
    // rows read are the exact figure. RowCount still counts.
    virtual bool RowCountEstimated() { return false; }
    // The reader ends by itself at the rows its source held as the read began (a table read
    // along its key up to the largest key then), so its count need not bound the read.
    virtual bool BoundsItsRead() { return false; }
    virtual int ColumnCount() = 0;
    virtual bool RowCountUnknown();
    // One line naming the source.
    virtual std::string Description() = 0;
    virtual std::string BadFileName() = 0;
    // Rows of the source the reader passed over without handing them out (a row window's
    // start); they count as read and skipped in an item's accounting.
    virtual int64_t SkippedRows() { return 0; }
    // The rows come in whatever order the server gives them, which two reads need not share:
    // a window of rows is then no fixed part of the source.
    virtual bool RowOrderIsServers() { return false; }

    // Progress of a read in key order, for a run that may be resumed. TracksSettledRows: the
    // reader wants to hear how far the destination holds its rows; RowKey is then the
    // current row's key in the reader's own form (asked for every row, so cheap to make), and
    // RowsSettledThrough is told such a key of a row up to which every row handed out is
    // stored (or refused by the destination for its values).
    virtual bool TracksSettledRows() { return false; }
    virtual std::string RowKey() { return std::string(); }
    virtual void RowsSettledThrough(const std::string &key) { (void)key; }
};
