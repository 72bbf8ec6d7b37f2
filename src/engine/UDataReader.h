#pragma once

#include "UObject.h"

#include <cstdint>
#include <string>
#include <string_view>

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
    // -1 when the source cannot be counted.
    virtual int RowCount() = 0;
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
