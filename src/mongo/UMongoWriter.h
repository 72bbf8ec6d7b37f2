#pragma once

#include "UAppendBuffer.h"
#include "UBsonDocument.h"
#include "UBsonJson.h"
#include "UDataWriter.h"
#include "UMongoColumnTyping.h"
#include "UMongoInsertBatch.h"
#include "UMongoLease.h"
#include "UMongoReplace.h"
#include "UMongoRowValues.h"
#include "UStringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMongoConnection;
class TMongoWire;

// Told when a writer's batch goes to the server and when its reply has been read: what the
// batch's way to the server cost the thread that sends it.
class TSendMeter
{
public:
    virtual ~TSendMeter() = default;
    virtual void BatchSending() = 0;
    virtual void BatchAnswered() = 0;
};

// The destination end of a conversion: types every text of a row (embedded document, array,
// integer, double, boolean, date or string; TMongoColumnTyping) into one BSON document and
// inserts the documents into a collection, in unordered batches of BatchSize rows or one by
// one. "Replace" loads aside and puts the rows in the target's place at the end (TMongoReplace).
// "Upsert" writes into the target itself, each row's document in place of the document with
// its _id, or inserted where there is none.
//
// A writer that takes a lease (the session's writers do) claims its target in the lease
// collection before it writes, so that no two runs write into one target at once, and
// removes what runs into the same target that died left behind. A run that loses its claim
// sends no further batch: the rows it holds stay unsent and the item ends.
class TMongoWriter : public TDataWriter
{
public:
    TMongoWriter();
    ~TMongoWriter() override;
    TMongoWriter(const TMongoWriter &) = delete;
    TMongoWriter &operator=(const TMongoWriter &) = delete;

    std::string CollectionName;
    // "Append", "Replace" or "Upsert"; any other text appends. Letter case does not matter.
    std::string LoadType;
    // A row the server refuses because a document with its _id is already there counts as
    // stored: a resumed run sends again the rows the run that broke off may have stored.
    bool TakeStoredIds = false;
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;
    // Claims the target in the lease collection for the run (the writers of a pool fill the
    // collection their leader claimed, and take none).
    bool TakesLease = false;
    TLeaseTimes LeaseTimes;
    // A split run's part ("K/N"), or empty: a part's claim is "<collection> (part K/N)", so
    // that the other parts write beside it while a second run of the same part waits.
    std::string LeasePart;
    // The bytes SetBytes and the texts SetValue are given stay where they lie, unchanged,
    // until the next Flush returns (a pool's writers are given the values of the slab they
    // send, which is kept until then): a binary value, or a text its column stores as a
    // string, of at least BytesSentWhereTheyLie is then neither copied into the row nor, in an
    // insert, into the message, but sent from there. Otherwise such a binary value is copied
    // once, and its copy goes into the message only once the document is known to fit there:
    // a document that overflows the message was written into it whole before, and kept aside
    // whole again for the next message.
    bool BytesStayUntilFlush = false;
    // Smaller values are copied: a copy of 64 KiB costs less than the pieces a send gathers,
    // and at most a few hundred values this large fit one message of one largest document.
    static constexpr size_t BytesSentWhereTheyLie = 64 * 1024;
    // Told of every batch's send and reply (not owned; null: nobody measures).
    TSendMeter *SendMeter = nullptr;

    static constexpr int DefaultBatchSize = 1000;
    // Statements per update command of an Upsert (the session's "UpdateBatchSize"); 0: as many
    // as rows per batch, but DefaultLimitedUpdateBatchSize on a server that limits them
    // (FerretDB 1), whose limit also bounds a value set here.
    int UpdateBatchSize = 0;
    // FerretDB 1 holds a connection to its storage for every statement of an update that
    // finds its document, until the command ends, and waits for ever once about 100 are held
    // over all its clients (two writers' updates of 50 wedged it): 16 writers of 5 stay well
    // below. A statement costs the same in commands of 1 or of 25 (90 to 120 ms at 16,000
    // documents), so small commands lose nothing.
    static constexpr int DefaultLimitedUpdateBatchSize = 5;
    // The most statements one update or delete command of this server takes from a writer
    // (configured: the session's UpdateBatchSize, 0 for the writer's choice): the configured
    // number, else DefaultLimitedUpdateBatchSize on a server that limits them and no bound on
    // others, never above the server's limit. Asks the server's kind once.
    static int StatementsPerCommand(TMongoWire &wire, int configured);
    // Rows per insert message; 1 (or less) sends each row on its own as it is written.
    int BatchSize() const { return m_batchSize; }
    void SetBatchSize(int batchSize);

    void SetConnection(TMongoConnection *connection);
    TMongoConnection *Connection() const { return m_connection; }
    // Entry i names the field of column i; every "/" becomes "_". Two entries that name the
    // same field (also after that rule) fail with a message naming it: one value would be
    // lost.
    void SetFieldNames(const TStringList &names);
    void ResetDocument();
    // Replace: drops the target, ignoring only that it does not exist.
    void DropCollectionIfNeed();
    // Where this run's rows go: the target, or the collection a Replace loads into.
    const std::string &LoadCollection() const { return m_replace.LoadCollection(); }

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
    // Whether the column's values never reach the column caches: the source's type of the
    // column types them.
    bool KindSettledBySource(int index) const;
    // Rows other writers loaded into this writer's collection in this run (a pool's writers
    // fill the collection this one made), for what it tells when a Replace drops them.
    void AddLoadedRows(int64_t rows) { m_loadedRows += rows; }
    // The item's rows so far were written by others (a pool's writers): the next row this
    // writer takes is the item's row rowNumber + 1, and every row before it is settled.
    void ContinueAtRow(int rowNumber)
    {
        m_rowNumber = rowNumber;
        m_takenThrough = rowNumber;
    }
    // The claim of the run this writer writes for: its own (after BeforeWork), or the one a
    // pool's leader holds, given to the pool's writers; each batch waits for none of them
    // while it is lost.
    const std::shared_ptr<TClaimWatch> &ClaimWatch() const { return m_claim; }
    void WatchClaim(std::shared_ptr<TClaimWatch> claim) { m_claim = std::move(claim); }
    // The run's id, drawn anew by every BeforeWork.
    const std::string &RunId() const { return m_lease.RunId(); }

    TStringList FieldNames() override { return m_fieldNames; }
    void BeforeWork() override;
    void AfterWork() override;
    bool AbortWork(bool lastItem) override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view text) override;
    bool TakesBytes() override { return true; }
    void SetBytes(int index, std::string_view bytes) override;
    bool TakesNestedRows() override { return true; }
    void SetNestedRows(int index, TNestedRows &rows) override;
    std::string NestedRowsText(int index) override { return m_typing.NestedText(index); }
    // The column's embedded rows typed and encoded as SetNestedRows stores them, without
    // storing them: for the writers of a pool, which store the bytes (SetEncodedNestedRows).
    // The bytes stay this writer's until the column's next rows.
    std::string_view EncodeNestedRows(int index, TNestedRows &rows, TNestedForm &form);
    void SetEncodedNestedRows(int index, std::string_view bytes, TNestedForm form);
    void Write() override;
    bool IsBatch() override { return m_batching; }
    std::string BatchErrorRows() override { return m_batchErrorRows; }
    std::string BatchErrorText() override { return m_batchErrorText; }
    int BatchErrorCount() override { return m_batchErrorCount; }
    int BatchUnknownCount() override { return m_batchUnknownCount; }
    std::string BatchUnknownRows() override { return m_batchUnknownRows; }
    bool ConnectionLost() override { return m_connectionLost; }
    // Rows in the batch being gathered, and those held back, never sent, once the claim was
    // lost.
    int PendingCount() override { return static_cast<int>(m_batchRows.size()) + m_heldBackRows; }
    int SettledRowNumber() override;
    void Flush() override;
    std::string Describe() override;
    // The source's column types settle what the texts of a column can be: a character column
    // stays text even where a value looks like a number, a floating-point column stays double
    // even where a value has no fraction, only a JSON column must hold JSON, binary columns
    // (their bytes as hexadecimal digits) and DECIMAL columns follow BinaryAs and DecimalAs.
    void InitBySourceTableStruct(TTableStruct *tableStruct) override;
    // createIndexes on the target (after a Replace, the collection that took its place).
    bool CreateIndex(const TDestIndex &index) override;
    // Rows are typed and measured, never sent; nothing is claimed, dropped or made.
    void SetDryRun(bool dryRun) override { m_dryRun = dryRun; }
    void KeepRecords(int count) override;
    std::vector<std::string> TakeKeptRecords() override;
    int64_t RowsLostAfterWork() override { return m_replace.LostRows(); }
    bool RowsInDestinationAfterWork() override { return m_inDestinationAfterWork; }

private:
    // Fails, giving its claim up, when a run of the other kind (split or not) holds a live
    // claim on the same collection.
    void refuseBesideOtherKindOfRun();
    // The refusal of a row whose _id is already stored, which TakeStoredIds takes as stored.
    bool isStoredId(const TWriteError &error) const;
    // A row held in the current batch: where its raw values are, which row it was and which
    // document of the message it became (-1: the row being written, still in m_row).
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
        // The document's binary value of the column, whose upper-case hexadecimal digits are
        // the text: a blob's text is twice its bytes, and kept aside it doubled what a batch
        // of large blobs held.
        Binary,
        // The document's embedded rows of the column (a document or an array), whose JSON is
        // the text.
        Nested,
    };
    struct TRawValue
    {
        uint32_t Column = 0;
        TRawOrigin Origin = TRawOrigin::Empty;
        uint32_t Start = 0;
        uint32_t End = 0;
    };

    TMongoWire &connectedWire() const;
    void releaseLease();
    // Fails (EMongoClaimLost) when the run's claim is lost; a heartbeat overdue is made sure of
    // over the wire first.
    void checkClaim(TMongoWire &wire);
    // The claim is lost: the batch's rows are never sent.
    void holdBackBatch(const std::string &reason);
    // The most statements an update command of this server takes from this writer.
    int updateStatements(TMongoWire &wire) const;
    // An Upsert inserts its rows first, and sends again as upserts those the server refused.
    bool insertsFirst() const
    {
        return m_batch.Kind() == TMongoInsertBatch::TWriteKind::UpsertByInsert;
    }
    void startBatch(TMongoWire &wire);
    void writeOne();
    // A dry run's Write: the row's document as the server would get it, for its size.
    void checkDocument();
    void writeBatched();
    // Every write error names a different row of a batch of that many rows.
    bool writeErrorsFitTheBatch(int rows) const;
    std::string brokenWriteErrorsText(int rows) const;
    // Sends the gathered rows; true when the server took them all.
    bool sendBatch();
    // Upserts whose reply does not account for each of them are sent again one by one
    // (harmless: each puts the same document in place), so that every refused row is known.
    void sendEachAgain(TMongoWire &wire, int rows);
    void clearBatchErrors();
    void rejectAll(const std::string &message);
    void rejectRow(const TBatchRow &row, const std::string &message);
    // Every row of the batch: its fate is unknown.
    void lostRows(const std::string &message);
    void appendRowLine(std::string &lines, const std::vector<std::string> &texts) const;
    // The raw texts of the row's values, copied ones as they were kept and the others read
    // back from the row's document.
    std::vector<std::string> rowTexts(const TBatchRow &row) const;
    // How the raw text of the value just stored is found again.
    void keepRawValue(int index, std::string_view text, TMongoColumnTyping::TStored stored);
    // Before a batched row's column is set: the column's index is checked, and an earlier
    // value of the row in the column keeps its text. Inline: while a row sets its columns in
    // their order, as the converter does, that is one comparison a value.
    void prepareRawValue(int index);
    // The rest of prepareRawValue: an index out of range, a row that sets its columns in
    // another order or one of them again.
    void prepareValueOutOfOrder(int index);
    // A column set again in the same row: its earlier text is copied before the document's
    // value is overwritten.
    void keepOverwrittenValue(int index);
    // The raw value of a column set without a text (bytes, embedded rows): found in the row's
    // document.
    void keepStoredValue(int index, TRawOrigin origin, TMongoColumnTyping::TStored stored);
    static bool isUpperCaseHexOf(std::string_view text, const TVariant &value);
    // Writes the values the message refers to into it, unless they stay where they lie.
    void writeCopiedValues();
    // A row's binary value: its bytes copied, or where they lie.
    static bool isBinaryValue(const TVariant &value);
    static std::string_view heldBytes(const TVariant &value);
    // A row's text that lies where the writer was given it, and a text either way.
    static bool isTextReference(const TVariant &value);
    static std::string_view heldText(const TVariant &value);
    void copyRawText(TRawValue &raw, std::string_view text);
    void commitRow(const TBatchRow &row);
    // Drops the sent rows' values, keeping those of the row being written.
    void dropSentRows();
    void dropUncommittedValues();
    void discardBatch();

    TMongoConnection *m_connection = nullptr;
    TStringList m_fieldNames;
    TMongoColumnTyping m_typing;
    TMongoRowValues m_row;
    TMongoReplace m_replace;
    TMongoLease m_lease;
    std::shared_ptr<TClaimWatch> m_claim;
    // Rows held back since the claim was lost, and the number of the first of them.
    int m_heldBackRows = 0;
    int m_firstHeldBackRow = 0;
    bool m_inDestinationAfterWork = true;
    // An item of the current run did not complete.
    bool m_runFailed = false;
    // Rows the server took in this run.
    int64_t m_loadedRows = 0;
    bool m_connectionLost = false;
    // This run replaces documents by their _id, or inserts them, rather than inserting.
    bool m_upsert = false;
    bool m_dryRun = false;
    // A preview's documents: how many to keep, and those kept (BSON bytes).
    size_t m_recordsToKeep = 0;
    std::vector<std::string> m_keptRecords;

    int m_batchSize = DefaultBatchSize;
    bool m_batching = true;
    TMongoInsertBatch m_batch;
    TWriteOutcome m_outcome;
    bool m_batchStarted = false;
    int m_maxBatchCount = DefaultBatchSize;
    // Statements per update command of an Upsert.
    int m_updateStatements = DefaultBatchSize;
    // The raw values of the rows in the batch, for the bad-row file and the log, and the
    // texts of those that the documents cannot give back.
    std::vector<TRawValue> m_rawValues;
    TAppendBuffer m_batchValues;
    std::vector<TBatchRow> m_batchRows;
    // Values and copied bytes of the rows in m_batchRows; later ones belong to the row being
    // written.
    uint32_t m_committedValues = 0;
    uint32_t m_committedBytes = 0;
    // The digits of a value that came as bytes into a column that keeps digits.
    std::string m_bytesDigits;
    // Column index to the last of m_rawValues that the column set in the row being written,
    // kept only once the row leaves its columns' order: in that order, the row's value of
    // column c is its c-th, and an entry a value.
    std::vector<uint32_t> m_columnValues;
    // The row being written set its columns 0, 1, 2... so far; set again where a row begins.
    bool m_columnsInOrder = true;
    // The row of the current item, counted by BeginRecord as the reader counts its rows.
    int m_rowNumber = 0;
    // The number of the last row Write took.
    int m_takenThrough = 0;
    int m_batchErrorCount = 0;
    std::string m_batchErrorRows;
    std::string m_batchErrorText;
    // The text the failing Write or Flush raises: the first rejected row's message.
    std::string m_batchErrorMessage;
    int m_batchUnknownCount = 0;
    std::string m_batchUnknownRows;
};
