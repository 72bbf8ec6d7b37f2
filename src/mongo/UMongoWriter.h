#pragma once

#include "UBsonDocument.h"
#include "UBsonJson.h"
#include "UDataWriter.h"
#include "UDateDigits.h"
#include "UMongoInsertBatch.h"
#include "UMongoLease.h"
#include "UStringList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TMongoConnection;
class TMongoWire;
class TDateFormatParser;
class TVariantArray;

// How DECIMAL and NUMERIC columns are stored (the session's "DecimalAs"): Auto keeps columns
// of up to 15 digits as doubles and makes wider ones Decimal128; Double and Decimal128 store
// every such column so. A value the chosen kind cannot hold to the last digit fails its row.
enum class TDecimalAs : uint8_t
{
    Auto,
    Double,
    Decimal128,
};
// How binary columns are stored (the session's "BinaryAs"): Auto makes BLOBs and BIT(n > 1)
// binary data and keeps BINARY and VARBINARY as upper-case hexadecimal text; Hex and Binary
// store every binary column so.
enum class TBinaryAs : uint8_t
{
    Auto,
    Hex,
    Binary,
};
// The session texts "auto", "double", "decimal128" and "auto", "hex", "binary" (any letter
// case); nothing for other texts.
std::optional<TDecimalAs> DecimalAsFromText(std::string_view text);
std::optional<TBinaryAs> BinaryAsFromText(std::string_view text);
std::string DecimalAsText(TDecimalAs value);
std::string BinaryAsText(TBinaryAs value);

// The destination end of a conversion: types every text of a row (embedded document, array,
// integer, double, boolean, date or string) into one BSON document and inserts the documents
// into a collection, in unordered batches of BatchSize rows or one by one.
//
// "Replace" loads into a collection of its own, named at random for the run, and puts it in
// the target's place only when the run succeeded: with renameCollection and dropTarget where
// the server has it; where it renames only onto a free name, the target steps aside under a
// backup name first; a server that cannot rename at all gets the target dropped before the
// load, with a warning.
//
// A writer that takes a lease (the session's writers do) claims its target in the lease
// collection before it writes, so that no two runs write into one target at once, and
// removes what runs into the same target that died left behind.
class TMongoWriter : public TDataWriter
{
public:
    TMongoWriter();
    ~TMongoWriter() override;
    TMongoWriter(const TMongoWriter &) = delete;
    TMongoWriter &operator=(const TMongoWriter &) = delete;

    std::string CollectionName;
    // "Append" or "Replace"; any text other than "replace" in any case appends.
    std::string LoadType;
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;
    // Claims the target in the lease collection for the run (the writers of a pool fill the
    // collection their leader claimed, and take none).
    bool TakesLease = false;
    TLeaseTimes LeaseTimes;

    static constexpr int DefaultBatchSize = 1000;
    // Rows per insert message; 1 (or less) sends each row on its own as it is written.
    int BatchSize() const { return m_batchSize; }
    void SetBatchSize(int batchSize);

    void SetConnection(TMongoConnection *connection) { m_connection = connection; }
    TMongoConnection *Connection() const { return m_connection; }
    // Entry i names the field of column i; every "/" becomes "_". Two entries that name the
    // same field (also after that rule) fail with a message naming it: one value would be
    // lost.
    void SetFieldNames(const TStringList &names);
    void ResetDocument();
    // Replace: drops the target, ignoring only that it does not exist.
    void DropCollectionIfNeed();
    // Where this run's rows go: the target, or the collection a Replace loads into.
    const std::string &LoadCollection() const { return m_loadCollection; }

    // The current row as a document (a copy of its values, made when asked for).
    IBSONDocument &RowDocument() const;
    // The column caches as name=value lists would show them: the column's date format or
    // "not_date"; "int64", "float", "bool" or "not_number"; empty while the column has not
    // been typed by its values yet.
    std::string DateFormatCacheValue(std::string_view columnName) const;
    std::string NumberKindCacheValue(std::string_view columnName) const;
    // Gives another writer of the same fields the kinds this one's columns learned from their
    // first values, over whatever that writer knew: the writers of one run type every column
    // alike, whichever of them sees the column's first value.
    void ShareColumnKinds(TMongoWriter &other) const;
    // Rows other writers loaded into this writer's collection in this run (a pool's writers
    // fill the collection this one made), for what it tells when a Replace drops them.
    void AddLoadedRows(int64_t rows) { m_loadedRows += rows; }
    // Refreshes the claim's heartbeat when it is due; a claim another run took over fails the
    // run at its end.
    void KeepLease();
    // The run's id, drawn anew by every BeforeWork.
    const std::string &RunId() const { return m_lease.RunId(); }

    TStringList FieldNames() override { return m_fieldNames; }
    void BeforeWork() override;
    void AfterWork() override;
    bool AbortWork(bool lastItem) override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view text) override;
    void Write() override;
    bool IsBatch() override { return m_batching; }
    std::string BatchErrorRows() override { return m_batchErrorRows; }
    std::string BatchErrorText() override { return m_batchErrorText; }
    int BatchErrorCount() override { return m_batchErrorCount; }
    int BatchUnknownCount() override { return m_batchUnknownCount; }
    std::string BatchUnknownRows() override { return m_batchUnknownRows; }
    bool ConnectionLost() override { return m_connectionLost; }
    int PendingCount() override { return static_cast<int>(m_batchRows.size()); }
    void Flush() override;
    std::string Describe() override;
    // The source's column types settle what the texts of a column can be: a character column
    // stays text even where a value looks like a number, a floating-point column stays double
    // even where a value has no fraction, only a JSON column must hold JSON, binary columns
    // (their bytes as hexadecimal digits) and DECIMAL columns follow BinaryAs and DecimalAs.
    void InitBySourceTableStruct(TTableStruct *tableStruct) override;
    int64_t RowsLostAfterWork() override { return m_lostAfterWork; }
    bool RowsInDestinationAfterWork() override { return m_inDestinationAfterWork; }

private:
    enum class TNumberKind : uint8_t
    {
        Int64,
        Float,
        Bool,
        NotNumber,
    };
    // What the source says a column holds; Unknown leaves it to the column's first value.
    enum class TSourceKind : uint8_t
    {
        Unknown,
        Text,
        Integer,
        Float,
        Boolean,
        // DECIMAL of up to 15 digits, and wider.
        Decimal,
        WideDecimal,
        Json,
        // BINARY and VARBINARY; BLOBs and BIT(n > 1). Both as hexadecimal digits.
        HexBinary,
        Bytes,
    };
    // What a column's first value that reached the caches said about the column. Shared by
    // every column whose name differs from it only in case.
    struct TColumnKind
    {
        bool Known = false;
        // Empty: not a date column.
        std::string DateFormat;
        TDateDigitsLayout DateLayout;
        TNumberKind NumberKind = TNumberKind::NotNumber;
    };
    // A row held in the current batch: where its raw values are, which row it was and which
    // document of the message it became (-1: the row being written, still in m_values).
    struct TBatchRow
    {
        uint32_t FirstValue = 0;
        uint32_t ValueCount = 0;
        int RowNumber = 0;
        int Document = -1;
    };
    // Where the raw text of a value is found again should its row be rejected. Only texts that
    // the row's document cannot give back exactly are copied.
    enum class TRawOrigin : uint8_t
    {
        // An empty text (NULL).
        Empty,
        // Copied into m_batchValues, from Start to End.
        Copied,
        // The document's string of the column: exactly the text.
        String,
        // The document's 64-bit integer of the column, whose decimal digits are the text.
        Integer,
    };
    struct TRawValue
    {
        uint32_t Column = 0;
        TRawOrigin Origin = TRawOrigin::Empty;
        uint32_t Start = 0;
        uint32_t End = 0;
    };

    static TSourceKind sourceKindOf(std::string_view typeName);
    TSourceKind sourceKind(int index) const
    {
        return static_cast<size_t>(index) < m_sourceKinds.size() ? m_sourceKinds[index]
                                                                 : TSourceKind::Unknown;
    }
    TColumnKind &columnKind(int index)
    {
        TColumnKind *const slot = m_columnSlots[static_cast<size_t>(index)];
        return slot ? *slot : findColumnKind(index);
    }
    TColumnKind &findColumnKind(int index);
    void learnColumn(TColumnKind &kind, std::string_view text, TSourceKind sourceKind);
    void setCachedValue(TVariant &value, TColumnKind &kind, std::string_view text);
    // A JSON object, array or (JSON columns) scalar; false when the text is no JSON of the
    // kind, with the reader's error raised instead when required.
    bool setJson(int index, std::string_view text, bool required);
    bool setJsonMember(int index, std::string_view text, bool arrayOnly, bool required);
    void setNumberText(TVariant &value, std::string_view text);
    void setDecimal(TVariant &value, std::string_view text, bool wide);
    void setDecimal128(TVariant &value, std::string_view text);
    void setBinary(TVariant &value, int index, std::string_view hexText);
    // Fails the row when the server cannot store Decimal128 values; asked once per run.
    void requireDecimal128Server(std::string_view text);

    // How a Replace run puts its rows in the target's place.
    enum class TReplaceMode : uint8_t
    {
        // Not a Replace run (or its rows already took the target's place).
        None,
        // Load aside, then renameCollection with dropTarget.
        Rename,
        // Load aside, then rename the target to a backup name, the load collection onto the
        // target's name, and drop the backup.
        Swap,
        // Drop the target, then load into it.
        DropFirst,
    };

    TMongoWire &connectedWire() const;
    void dropCollection(const std::string &collection);
    TReplaceMode probeReplace();
    void renameCollection(const std::string &from, const std::string &to, bool dropTarget);
    void removeLeftovers();
    void swapThroughBackup();
    // The load collection is gone at the end of a run: its rows' outcome is unknown.
    [[noreturn]] void throwVanished();
    void releaseLease();
    // A Replace that did not complete: its load collection goes, the target stays.
    void dropLoadCollection();
    void startBatch(TMongoWire &wire);
    void writeOne();
    void writeBatched();
    // Every write error names a different row of a batch of that many rows.
    bool writeErrorsFitTheBatch(int rows) const;
    std::string brokenWriteErrorsText(int rows) const;
    // Sends the gathered rows; true when the server took them all.
    bool sendBatch();
    void clearBatchErrors();
    void rejectAll(const std::string &message);
    void rejectRow(const TBatchRow &row, const std::string &message);
    // Every row of the batch: its fate is unknown.
    void lostRows(const std::string &message);
    void appendRowLine(std::string &lines, const std::vector<std::string> &texts) const;
    // The raw texts of the row's values, copied ones as they were kept and the others read
    // back from the row's document.
    std::vector<std::string> rowTexts(const TBatchRow &row) const;
    // What storeValue stored: the text itself as a string, or a value whose text may be read
    // back from it (Value), or neither.
    struct TStored
    {
        const TVariant *Value = nullptr;
        bool Text = false;
        // Value is a 64-bit integer read from the text, which its digits may give back.
        bool IntegerOfText = false;
    };
    // Stores the value among the row's values.
    TStored storeValue(int index, std::string_view text);
    // The column's value in the current row, to be set: the column joins the row's fields in
    // the order columns are first set, as a document's keys would.
    TVariant &putValue(int index);
    // The row's values as one document, in the order of m_fieldOrder.
    void encodeRow(TMemoryStream &stream) const;
    void addRowElement(uint32_t column);
    // How the raw text of the value just stored is found again.
    void keepRawValue(int index, std::string_view text, TStored stored);
    // A column set again in the same row: its earlier text is copied before the document's
    // value is overwritten.
    void keepOverwrittenValue(int index);
    void copyRawText(TRawValue &raw, std::string_view text);
    void commitRow(const TBatchRow &row);
    // Drops the sent rows' values, keeping those of the row being written.
    void dropSentRows();
    void dropUncommittedValues();
    void discardBatch();

    TMongoConnection *m_connection = nullptr;
    TStringList m_fieldNames;
    std::string m_loadCollection;
    std::string m_backupCollection;
    // m_loadCollection is this run's own (its name holds the run's id) and has not been handed
    // over: it is this run's to drop.
    bool m_loadCreated = false;
    TReplaceMode m_replaceMode = TReplaceMode::None;
    TMongoLease m_lease;
    // Why the claim was lost while the run wrote, if it was.
    std::string m_leaseTrouble;
    int64_t m_lostAfterWork = 0;
    bool m_inDestinationAfterWork = true;
    // An item of the current run did not complete.
    bool m_runFailed = false;
    // Rows the server took in this run.
    int64_t m_loadedRows = 0;
    bool m_connectionLost = false;
    // The values of the row being written, by column, refilled row after row: rows are
    // encoded from them straight into the batch message, with no document in between.
    std::vector<TVariant> m_values;
    // The columns in the order they were first set since the field order began: a row's
    // fields follow it. ResetDocument, and new field names, begin it again.
    std::vector<uint32_t> m_fieldOrder;
    std::vector<uint8_t> m_inFieldOrder;
    // Key and value of each column of m_fieldOrder, in its order: what a row saves.
    std::vector<TBsonElementRef> m_rowElements;
    // The copy RowDocument gives.
    PBSONDocument m_rowDocument;
    std::unique_ptr<TDateFormatParser> m_dateParser;
    // Keyed by the lower-case column name; never cleared while the writer lives.
    std::unordered_map<std::string, TColumnKind> m_columnKinds;
    // Column index to its entry of m_columnKinds, found once per field list.
    std::vector<TColumnKind *> m_columnSlots;
    // Column index to the source's kind of the column, for the current run.
    std::vector<TSourceKind> m_sourceKinds;
    std::string m_jsonText;
    TJsonBsonEncoder m_jsonEncoder;
    // Column index to the encoded document of its JSON object texts, refilled row after row.
    std::vector<std::shared_ptr<TRawBSONDocument>> m_jsonDocuments;
    // Column index to the bytes of its binary values, refilled row after row.
    std::vector<std::shared_ptr<TVariantArray>> m_binaryValues;
    // Whether the server of this run can store Decimal128, once asked: empty when it can,
    // else why not.
    bool m_decimalServerKnown = false;
    std::string m_decimalRefusal;

    int m_batchSize = DefaultBatchSize;
    bool m_batching = true;
    TMongoInsertBatch m_batch;
    TWriteOutcome m_outcome;
    bool m_batchStarted = false;
    int m_maxBatchCount = DefaultBatchSize;
    // The raw values of the rows in the batch, for the bad-row file and the log, and the
    // texts of those that the documents cannot give back.
    std::vector<TRawValue> m_rawValues;
    std::string m_batchValues;
    std::vector<TBatchRow> m_batchRows;
    // Values and copied bytes of the rows in m_batchRows; later ones belong to the row being
    // written.
    uint32_t m_committedValues = 0;
    uint32_t m_committedBytes = 0;
    // Column index to the last of m_rawValues that the column set.
    std::vector<uint32_t> m_columnValues;
    // The row being written set its columns 0, 1, 2... so far.
    bool m_columnsInOrder = true;
    // The row of the current item, counted by BeginRecord as the reader counts its rows.
    int m_rowNumber = 0;
    int m_batchErrorCount = 0;
    std::string m_batchErrorRows;
    std::string m_batchErrorText;
    // The text the failing Write or Flush raises: the first rejected row's message.
    std::string m_batchErrorMessage;
    int m_batchUnknownCount = 0;
    std::string m_batchUnknownRows;
};
