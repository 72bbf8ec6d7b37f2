#pragma once

#include "UExceptions.h"
#include "UObject.h"
#include "UStringList.h"
#include "UStringUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The longest part of a value a log line shows: a rejected row's values may be megabytes
// each, and the bad-row file keeps them whole.
constexpr size_t LoggedValueBytes = 200;
// The value for a log line: its first LoggedValueBytes bytes (cut at a whole UTF-8 character)
// followed by "... (N bytes)" when it is longer, else the value itself.
std::string LoggedValueText(std::string_view value);
// "Col: <column>  Value: <value without blanks around>  Length: <characters>" and a line break,
// the value as LoggedValueText shows it: the line of one value of a rejected row.
std::string ValueLogLine(int column, std::string_view value);

// Defined by the database side; the engine only passes it from the source to the writer.
class TTableStruct;
class TNestedRows;

// An index the destination is to get: the source's index over the fields its columns became.
struct TDestIndex
{
    std::string Name;
    bool Unique = false;
    // In the source index's order.
    std::vector<std::string> Fields;
};

// The row sink of a conversion: receives a record's values as text and stores the record.
class TDataWriter : public TObject
{
public:
    // Whether the run was asked to stop, for a writer that waits before its first row (for
    // another run's target); set by the converter.
    std::function<bool()> StopRequested;

    // Position i receives column i; the count is the writer's field count.
    virtual TStringList FieldNames() = 0;
    virtual void BeforeWork() {}
    // The run ended as it should: what it wrote may now take the place of earlier data.
    virtual void AfterWork() {}
    // An item of the run did not end as it should (an error ended it, it was stopped, the
    // error allowance was exceeded): nothing it wrote may replace earlier data. lastItem: no
    // further item of the run follows, so whatever the run kept aside can go. Answers whether
    // the rows written stay in the destination (false: they were kept aside, not in it).
    virtual bool AbortWork(bool lastItem)
    {
        (void)lastItem;
        return true;
    }
    // After AfterWork failed: rows the run wrote that nobody can say are anywhere now (the
    // collection they were kept aside in vanished), which count as of unknown outcome; and
    // whether the other rows written are in the destination.
    virtual int64_t RowsLostAfterWork() { return 0; }
    virtual bool RowsInDestinationAfterWork() { return true; }
    virtual void BeginRecord() {}
    virtual void SetValue(int index, std::string_view text)
    {
        (void)index;
        (void)text;
    }
    // Whether SetBytes takes the bytes of binary columns (see TDataReader::GivesBytes) with
    // less work than their digits.
    virtual bool TakesBytes() { return false; }
    // Stores exactly what SetValue stores with the bytes' upper-case hexadecimal digits.
    virtual void SetBytes(int index, std::string_view bytes) { SetValue(index, HexText(bytes)); }
    // Whether SetNestedRows takes the embedded rows of a column (TDataReader::GivesNestedRows).
    virtual bool TakesNestedRows() { return false; }
    // Types the rows' values as it types a table's own columns and stores them under the
    // column's field: it reads as many rows as it stores (a writer that finds the value too
    // large for a record stops reading, and fails the row). An exception of the rows themselves
    // passes through unchanged.
    virtual void SetNestedRows(int index, TNestedRows &rows)
    {
        (void)rows;
        throw Exception("DataWriter class " + ClassName() + " cannot store the embedded rows of " +
                        "column " + std::to_string(index));
    }
    // The embedded rows last given to the column, as text for the log and the bad-row file
    // (as far as they were read); empty when there were none.
    virtual std::string NestedRowsText(int index)
    {
        (void)index;
        return std::string();
    }
    // An exception means the record was rejected.
    virtual void Write() {}
    // The writer buffers records and reports failures per batch.
    virtual bool IsBatch() { return false; }
    // The bad-row file lines of the rows the last batch rejected.
    virtual std::string BatchErrorRows() { return std::string(); }
    virtual std::string BatchErrorText() { return std::string(); }
    virtual int BatchErrorCount() { return 0; }
    // Rows of the last failure whose fate the server never told (the connection broke while
    // they were on their way): maybe stored, maybe not. Their bad-row file lines end with a
    // field that says so.
    virtual int BatchUnknownCount() { return 0; }
    virtual std::string BatchUnknownRows() { return std::string(); }
    // The last failure broke the connection: nothing more can be written in this item.
    virtual bool ConnectionLost() { return false; }
    // Rows taken by Write but not sent yet. A writer that holds rows back once the error
    // allowance is exceeded still counts them after its Flush.
    virtual int PendingCount() { return 0; }
    // The item's error allowance (0: no limit), before its first row: a writer that sends
    // rows on its own stops sending once more of them failed.
    virtual void SetErrorsToAllow(int errorsToAllow) { (void)errorsToAllow; }
    virtual void Flush() {}
    // The row number (as BeginRecord counts the item's rows from 1) up to which every row the
    // writer took is settled: stored, or refused by the destination for its values. Rows of
    // unknown outcome, rows not sent and rows on their way are not settled. -1: the writer
    // cannot tell.
    virtual int SettledRowNumber() { return -1; }
    virtual std::string Describe() { return std::string(); }
    virtual bool NeedSourceStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct *tableStruct) { (void)tableStruct; }
    virtual bool NeedSourceSample() { return false; }
    // Makes the index on what the run filled, after AfterWork; fails with the destination's
    // reason. False when the run made no destination to hold it (a source without rows). A
    // writer that keeps no indexes says so rather than drop one silently.
    virtual bool CreateIndex(const TDestIndex &index)
    {
        throw Exception("DataWriter class " + ClassName() + " cannot create the index " +
                        index.Name);
    }
    // A dry run types and checks every record as a real one would but stores nothing. A
    // writer that cannot tell checking from storing refuses it rather than write.
    virtual void SetDryRun(bool dryRun)
    {
        if (dryRun)
            throw Exception("DataWriter class " + ClassName() + " cannot make a dry run");
    }
    // Of a dry run, the first count records that pass the checks, each exactly as it would
    // be stored (the destination's own encoding), for a preview; 0 keeps none. A writer
    // without an encoding of its own keeps nothing and says so by answering none.
    virtual void KeepRecords(int count) { (void)count; }
    virtual std::vector<std::string> TakeKeptRecords() { return {}; }
    virtual void ReadSourceSample(const std::vector<TStringList> &rows) { (void)rows; }

    // "DataWriter class " + class name + "\r\n" + " Desc: " + Describe.
    std::string DescribeWriter()
    {
        return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + Describe();
    }
};
