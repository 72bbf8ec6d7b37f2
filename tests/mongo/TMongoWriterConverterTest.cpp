// Whole conversions through the engine's converter into FerretDB at different batch sizes:
// what arrived, the bad-row file and the counts.

#include "UBadFileCreator.h"
#include "UConvertItem.h"
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UDataReader.h"
#include "UFileUtils.h"
#include "UGridDataConverter.h"
#include "UMongoAccessPoints.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoConnection.h"
#include "UMongoObjectFactory.h"
#include "UMongoWriter.h"
#include "UMongoWriterPool.h"
#include "USourceOptions.h"
#include "UStringUtils.h"
#include "UTableStruct.h"

#include "MockMongoServer.h"
#include "TMongoWriterTestSupport.h"
#include "TestServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Rows of a source held in memory, read as the converter reads a table.
class TRowsReader : public TDataReader
{
public:
    TStringList Columns;
    std::vector<std::vector<std::string>> Rows;
    std::string BadFile;
    // The last row whose values were read.
    int LastRowRead = 0;

    void Open() override { RecNo = 1; }
    void Close() override {}
    void GotoIndex(int index) override
    {
        while (RecNo < index)
            ++RecNo;
    }
    bool HasData() override { return RecNo >= 1 && RecNo <= static_cast<int>(Rows.size()); }
    void Next() override
    {
        ++RecNo;
        if (OnNext)
            OnNext();
        if (SleepMicroseconds > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(SleepMicroseconds));
    }
    // A slow source: every row takes so long to read.
    int SleepMicroseconds = 0;
    // Called as the source moves to the next row (on the converter's thread).
    std::function<void()> OnNext;
    std::string ColumnName(int index) override { return Columns[index]; }
    std::string_view Value(int index) override
    {
        LastRowRead = RecNo;
        return Rows[static_cast<size_t>(RecNo - 1)][static_cast<size_t>(index)];
    }
    int RowCount() override { return static_cast<int>(Rows.size()); }
    int ColumnCount() override { return Columns.Count(); }
    std::string Description() override { return "From Table: rows"; }
    std::string BadFileName() override { return BadFile; }
    // Columns whose values (hexadecimal digits) are also given as their bytes.
    std::vector<bool> BytesColumns;
    int BytesValuesRead = 0;
    bool GivesBytes(int index) override
    {
        return static_cast<size_t>(index) < BytesColumns.size() &&
               BytesColumns[static_cast<size_t>(index)];
    }
    std::string_view BytesValue(int index) override
    {
        ++BytesValuesRead;
        EXPECT_TRUE(AssignHexBytes(m_bytes, Value(index)));
        return m_bytes;
    }

private:
    std::string m_bytes;
};

// The destination with a pool of its own over its writer, of any number of writers (the
// session makes one only for two and more) and a byte allowance.
class TPoolDestOptions : public TMongoCollectionDestOptions
{
public:
    int PoolWriters = 0;
    size_t BytesInFlight = 0;
    // The pool starts with one writer and opens up to PoolWriters.
    bool Automatic = false;
    std::function<void()> BeforeSlab;
    double LeaderProcessorWaitShare = TLeaderMove::ProcessorWaitShare;
    double WriterProcessorWaitShare = TWriterOpening::ProcessorWaitShare;

    void ConfigureDataWriter() override
    {
        TMongoCollectionDestOptions::ConfigureDataWriter();
        if (PoolWriters > 0 && !Pool) {
            Pool = std::make_unique<TMongoWriterPool>(*Writer(), PoolWriters, Automatic);
            Pool->SetBytesInFlight(BytesInFlight);
            Pool->BeforeSlab = BeforeSlab;
            Pool->LeaderProcessorWaitShare = LeaderProcessorWaitShare;
            Pool->WriterProcessorWaitShare = WriterProcessorWaitShare;
        }
    }
    TDataWriter *DataWriter() override
    {
        return Pool ? Pool.get() : TMongoCollectionDestOptions::DataWriter();
    }

    std::unique_ptr<TMongoWriterPool> Pool;
};

class TRowsSourceOptions : public TSourceOptions
{
public:
    TRowsReader Reader;

    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    std::string GetItemName() const override { return "rows"; }
    std::string GetTableName() const override { return "rows"; }
    void SetItem(const std::string &) override {}
    void PrepareConvert() override
    {
        Reader.RecNo = 0;
        OriginColumnNames = Reader.Columns;
        SelectAllColumns();
    }
    TDataReader *DataReader() override { return &Reader; }
    // The columns' types where a run gives them, else none.
    TTableStruct *TableStruct() override { return Types.FieldNames.IsEmpty() ? nullptr : &Types; }

    TTableStruct Types;
};

std::vector<std::string> sortedLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What one conversion of the rows into a collection left behind.
struct TRunOutcome
{
    int RowCount = 0;
    int ErrorCount = 0;
    int UnknownCount = 0;
    int64_t SkippedCount = 0;
    int64_t ReadCount = 0;
    // Rows the reader handed out.
    int RowsRead = 0;
    int BytesValuesRead = 0;
    // The item's failure; empty when it ran to its end.
    std::string Failure;
    std::string BadRows;
    std::string Documents;
    // The written rows as each progress report showed them.
    std::vector<int> Progress;
    // The first line of every failed row's text, as the log shows them.
    std::vector<std::string> FailedRows;
    // The most bytes of row texts the pool held at once (with PoolWriters), the writers it
    // used and how often its rule decided.
    size_t PeakBytesInFlight = 0;
    int WritersUsed = 0;
    int MeasuredWindows = 0;
    // The row after which an automatic pool moved from its leader to its writers (0: never),
    // and the row after which it handed the rows back to the leader (0: never).
    int MovedAtRow = 0;
    int HandedBackAtRow = 0;
    // The last row the pool told settled once the run ended.
    int SettledRowNumber = 0;
    // Of a preview: the documents kept, as lower-case hexadecimal, and the reasons of the
    // rows refused.
    std::vector<std::string> Kept;
    std::vector<TGridDataConverter::TRejectReason> Rejected;
};

// How a conversion runs: the columns (also the fields) and the writers.
struct TRunSettings
{
    std::vector<std::string> Columns = {"_id", "name", "amount"};
    int Writers = 1;
    // Sorts the collection's dump.
    std::string SortField = "_id";
    // Stops the converter once the progress has seen so many rows read (0: never).
    int StopAfterRows = 0;
    // A pool of so many writers (also 1) holding at most BytesInFlight of row texts, in place
    // of what Writers makes.
    int PoolWriters = 0;
    size_t BytesInFlight = TMongoWriterPool::DefaultBytesInFlight;
    // The pool starts with one writer and opens up to PoolWriters; each of its writers runs
    // BeforeSlab before each slab; the source takes ReaderSleepMicroseconds for each row.
    bool AutomaticPool = false;
    std::function<void()> BeforeSlab;
    int ReaderSleepMicroseconds = 0;
    // The share of a window the converter's thread may wait for a processor and still move
    // from the leader to the pool.
    double LeaderProcessorWaitShare = TLeaderMove::ProcessorWaitShare;
    // The share of their time the pool's writers may wait for a processor and another still
    // open.
    double WriterProcessorWaitShare = TWriterOpening::ProcessorWaitShare;
    // Called with a pool as the source moves to each row (its number) on the converter's
    // thread; it may change the source's time per row.
    std::function<void(const TMongoWriterPool &pool, int row, int &sleepMicroseconds)> OnNextRow;
    // A preview: a dry run of at most PreviewRows rows keeping PreviewRecords documents.
    int PreviewRows = 0;
    int PreviewRecords = 0;
    // The source's type of each column ("ftJSON", ...); empty: the source gives none.
    std::vector<std::string> SourceTypes;
    // The columns the source gives as bytes too.
    std::vector<bool> BytesColumns;
};

TRunOutcome convertRows(const TTestServer &server, TMongoConnection &connection,
                        const std::string &collection, int batchSize,
                        const std::vector<std::vector<std::string>> &rows, int errorsToAllow,
                        const std::string &loadType = "Replace",
                        const TRunSettings &settings = TRunSettings())
{
    const std::string folder = MakeTempFolder("writer-" + std::to_string(batchSize));
    // The destination asks the process's MongoDB object factory for the collection's fields.
    TMongoObjectFactory factory;
    connectTo(factory.GetConnection(), server);
    TMongoAccessPoints::MongoObjectFactory = &factory;
    TRowsSourceOptions source;
    for (const std::string &column : settings.Columns)
        source.Reader.Columns.Add(column);
    source.Reader.Rows = rows;
    source.Reader.BytesColumns = settings.BytesColumns;
    for (size_t column = 0; column < settings.SourceTypes.size(); ++column) {
        source.Types.FieldNames.Add(settings.Columns[column]);
        source.Types.FieldTypes.Add(settings.Columns[column] + "=" + settings.SourceTypes[column]);
    }
    source.Reader.BadFile = folder + "/rows_bad.csv";
    TPoolDestOptions dest;
    dest.PoolWriters = settings.PoolWriters;
    dest.BytesInFlight = settings.BytesInFlight;
    dest.Automatic = settings.AutomaticPool;
    dest.BeforeSlab = settings.BeforeSlab;
    dest.LeaderProcessorWaitShare = settings.LeaderProcessorWaitShare;
    dest.WriterProcessorWaitShare = settings.WriterProcessorWaitShare;
    source.Reader.SleepMicroseconds = settings.ReaderSleepMicroseconds;
    if (settings.OnNextRow) {
        source.Reader.OnNext = [&source, &dest, &settings] {
            if (dest.Pool)
                settings.OnNextRow(*dest.Pool, source.Reader.RecNo,
                                   source.Reader.SleepMicroseconds);
        };
    }
    dest.Writer()->SetConnection(&connection);
    dest.Collection = collection;
    dest.LoadType = loadType;
    dest.BatchSize = batchSize;
    dest.Writers = settings.Writers;
    for (const std::string &field : settings.Columns)
        dest.AddItem(TDestItemInfo{field, "", "", false});
    TConvertRowsSelectOptions select;
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = errorsToAllow;
    TConvertItem item;
    item.SourceOptions = &source;
    item.DestOptions = &dest;
    item.RowsSelectOptions = &select;
    item.MiscOptions = &misc;
    TGridDataConverter converter;
    converter.SetConvertItem(&item);
    if (settings.PreviewRows > 0) {
        converter.SetDryRun(true);
        converter.SetPreview(settings.PreviewRows, settings.PreviewRecords);
    }
    TRunOutcome outcome;
    converter.Status().OnProgress = [&](TConvertStatus &status) {
        outcome.Progress.push_back(status.RowCount);
        if (settings.StopAfterRows > 0 && source.Reader.LastRowRead == settings.StopAfterRows)
            converter.Stop();
    };
    converter.Status().OnError = [&outcome](TConvertStatus &status) {
        for (const std::string &line : sortedLines(status.ErrorText)) {
            if (line.starts_with("Write Data Error") || line.starts_with("Set Value Error"))
                outcome.FailedRows.push_back(line);
        }
    };
    try {
        converter.Convert();
    } catch (const std::exception &error) {
        outcome.Failure = error.what();
    }
    TMongoAccessPoints::MongoObjectFactory = nullptr;

    const TConvertStatus &status = converter.Status();
    outcome.RowCount = status.RowCount;
    outcome.ErrorCount = status.ErrorCount;
    outcome.UnknownCount = status.UnknownCount;
    outcome.SkippedCount = status.SkippedCount;
    outcome.ReadCount = status.ReadCount;
    outcome.RowsRead = source.Reader.LastRowRead;
    outcome.BytesValuesRead = source.Reader.BytesValuesRead;
    if (dest.Pool) {
        outcome.PeakBytesInFlight = dest.Pool->PeakBytesInFlight();
        outcome.WritersUsed = dest.Pool->WritersUsed();
        outcome.MeasuredWindows = dest.Pool->MeasuredWindows();
        outcome.MovedAtRow = dest.Pool->MovedAtRow();
        outcome.HandedBackAtRow = dest.Pool->HandedBackAtRow();
        outcome.SettledRowNumber = dest.Pool->SettledRowNumber();
    }
    for (const std::string &record : converter.KeptRecords())
        outcome.Kept.push_back(HexText(record, THexCase::Lower));
    outcome.Rejected = converter.RejectReasons();
    if (FileExists(source.Reader.BadFile))
        outcome.BadRows = ReadFile(source.Reader.BadFile);
    outcome.Documents =
        dumpCollection(server, collection, settings.SortField, settings.SortField == "_id");
    return outcome;
}

} // namespace

TEST(TMongoWriterConverter, BatchedAndRowByRowRunsLeaveTheSameDocumentsAndBadRows)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 2500; ++i) {
        // Every 300th row repeats the previous _id; one row holds a number too long for its
        // NumberLong.
        const int id = i % 300 == 0 ? i - 1 : i;
        rows.push_back({std::to_string(id), "name " + std::to_string(i),
                        i == 1234 ? "NumberLong(99999999999999999999)"
                                  : std::to_string(i) + ".5"});
    }
    const std::string collection = freshCollection(server, "sameoutput");
    const TRunOutcome single = convertRows(server, *connection, collection, 1, rows, 50);
    const TRunOutcome batched = convertRows(server, *connection, collection, 1000, rows, 50);
    // Eight repeated ids and one NumberLong beyond 64 bits.
    EXPECT_EQ(single.ErrorCount, 9);
    EXPECT_EQ(single.RowCount, 2491);
    EXPECT_EQ(batched.ErrorCount, single.ErrorCount);
    EXPECT_EQ(batched.RowCount, single.RowCount);
    // A row that fails before it reaches the writer goes to the file at once, rejected rows
    // of a batch when the batch is answered: the same lines, in another order.
    EXPECT_EQ(sortedLines(batched.BadRows), sortedLines(single.BadRows));
    EXPECT_NE(single.BadRows.find("\"299\",\"name 300\",\"300.5\"\r\n"), std::string::npos);
    EXPECT_NE(single.BadRows.find(
                  "\"1234\",\"name 1234\",\"NumberLong(99999999999999999999)\"\r\n"),
              std::string::npos);
    EXPECT_EQ(batched.Documents, single.Documents);
    EXPECT_EQ(std::count(batched.Documents.begin(), batched.Documents.end(), '\n'), 2491);
}

TEST(TMongoWriterConverter, TheErrorAllowanceIsCheckedAfterEveryBatch)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    std::vector<std::vector<std::string>> rows;
    // Rows 1 to 100 have ten different _id values; 90 are rejected in the first batch.
    for (int i = 1; i <= 400; ++i)
        rows.push_back({std::to_string(i <= 100 ? i % 10 : i), "n", "1"});
    const std::string collection = freshCollection(server, "allowance");
    const TRunOutcome appended =
        convertRows(server, *connection, collection, 100, rows, 50, "Append");
    EXPECT_EQ(appended.ErrorCount, 90);
    // The first batch is in; the item stopped before the next batch was sent.
    EXPECT_EQ(countOf(server, collection), "10\n");
    // A Replace the allowance stopped keeps the collection as it was.
    const TRunOutcome replaced = convertRows(server, *connection, collection, 100, rows, 50);
    EXPECT_EQ(replaced.ErrorCount, 90);
    EXPECT_EQ(countOf(server, collection), "10\n");
}

namespace {

// Rows of every kind of value the writer types, with keys repeated in neighbouring batches
// and one value no document can hold.
std::vector<std::vector<std::string>> mixedRows(int count)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= count; ++i) {
        const int id = i % 97 == 0 ? i - 3 : i;
        std::string value;
        switch (i % 5) {
        case 0:
            value = "2024-01-" + std::to_string(10 + i % 20) + " 10:20:30";
            break;
        case 1:
            value = std::to_string(i) + ".25";
            break;
        case 2:
            value = "{\"n\": " + std::to_string(i) + ", \"list\": [\"a\", true]}";
            break;
        case 3:
            value = i % 2 == 0 ? "" : "text \"" + std::to_string(i) + "\"";
            break;
        default:
            value = i == 1234 ? "NumberLong(99999999999999999999)"
                              : "NumberInt(" + std::to_string(i) + ")";
            break;
        }
        rows.push_back({std::to_string(id), "name " + std::to_string(i), value});
    }
    return rows;
}

void expectSameRun(const TRunOutcome &two, const TRunOutcome &one)
{
    EXPECT_EQ(two.Failure, one.Failure);
    EXPECT_EQ(two.RowCount, one.RowCount);
    EXPECT_EQ(two.ErrorCount, one.ErrorCount);
    EXPECT_EQ(two.ReadCount, one.ReadCount);
    EXPECT_EQ(sortedLines(two.BadRows), sortedLines(one.BadRows));
    EXPECT_EQ(two.Documents, one.Documents);
    // Every failed row is logged under its row number in the item.
    std::vector<std::string> oneRows = one.FailedRows;
    std::vector<std::string> twoRows = two.FailedRows;
    std::sort(oneRows.begin(), oneRows.end());
    std::sort(twoRows.begin(), twoRows.end());
    EXPECT_EQ(twoRows, oneRows);
    EXPECT_EQ(static_cast<int>(oneRows.size()), one.ErrorCount);
}

// The documents of a collection as their stored bytes, one hexadecimal line each, sorted by
// the field; without a server-made _id (it differs from run to run).
std::string storedBytes(const TTestServer &server, const std::string &collection,
                        const std::string &sortField)
{
    return runPython(server, R"PY(
from bson.raw_bson import RawBSONDocument
from bson.codec_options import CodecOptions
import struct
raw = db.get_collection(")PY" + collection +
                                 R"PY(",
                        codec_options=CodecOptions(document_class=RawBSONDocument))
lines = []
for document in raw.find().sort(")PY" +
                                 sortField + R"PY(", 1):
    data = document.raw
    # A made _id (ObjectId) is the first element: type 7, "_id", 12 bytes.
    if data[4:9] == b"\x07_id\x00":
        data = struct.pack("<i", len(data) - 17) + data[21:]
    lines.append(data.hex())
print("\n".join(lines))
)PY");
}

} // namespace

TEST(TMongoWriterConverter, OneAndTwoWritersStoreTheSameDocumentsCountsAndBadRows)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::vector<std::vector<std::string>> rows = mixedRows(2000);
    struct TCase
    {
        const char *Name;
        std::vector<std::string> Columns;
        std::string LoadType;
    };
    const TCase cases[] = {
        {"_id mapped, Replace", {"_id", "name", "amount"}, "Replace"},
        // Repeated keys: the first of two rows with one _id is kept, the second rejected.
        {"_id mapped, Append", {"_id", "name", "amount"}, "Append"},
        {"no _id", {"id", "name", "amount"}, "Replace"},
        // The key as an embedded document, the other fields nested too: the rejected rows'
        // texts are read back from the nested fields.
        {"_id document, Append", {"_id.key", "row.name", "row.amount"}, "Append"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        TRunSettings settings;
        settings.Columns = test.Columns;
        const bool keyed = test.Columns[0].starts_with("_id");
        settings.SortField = keyed ? "_id" : "name";
        const std::string collection = freshCollection(server, "writers");
        const TRunOutcome one =
            convertRows(server, *connection, collection, 100, rows, 0, test.LoadType, settings);
        const std::string oneBytes = storedBytes(server, collection, settings.SortField);
        freshCollection(server, "writers");
        settings.Writers = 2;
        const TRunOutcome two =
            convertRows(server, *connection, collection, 100, rows, 0, test.LoadType, settings);
        expectSameRun(two, one);
        EXPECT_EQ(storedBytes(server, collection, settings.SortField), oneBytes);
        // The progress counts the rows of both writers as their batches are answered.
        ASSERT_FALSE(two.Progress.empty());
        EXPECT_TRUE(std::is_sorted(two.Progress.begin(), two.Progress.end()));
        EXPECT_EQ(two.Progress.back(), two.RowCount);
        EXPECT_TRUE(std::any_of(two.Progress.begin(), two.Progress.end(),
                                [&two](int rows) { return rows > 0 && rows < two.RowCount; }));
        // 20 repeated keys (with _id) and the NumberLong beyond 64 bits.
        const int repeated = keyed ? 20 : 0;
        EXPECT_EQ(one.ErrorCount, repeated + 1);
        EXPECT_EQ(countOf(server, collection), std::to_string(2000 - repeated - 1) + "\n");
        EXPECT_EQ(two.ReadCount, 2000);
    }
}

TEST(TMongoWriterConverter, TwoWritersTypeAColumnByItsFirstValueInTheSourcesOrder)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // Without the source's column types the first value decides: a date here, so that the
    // later digit texts stay strings; taken on their own they would make the column integers.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back(
            {std::to_string(i), "n", i == 1 ? "2024-01-31" : std::to_string(20240000 + i)});
    TRunSettings settings;
    const std::string collection = freshCollection(server, "kinds");
    const TRunOutcome one =
        convertRows(server, *connection, collection, 10, rows, 0, "Replace", settings);
    settings.Writers = 2;
    const TRunOutcome two =
        convertRows(server, *connection, collection, 10, rows, 0, "Replace", settings);
    expectSameRun(two, one);
    EXPECT_NE(one.Documents.find("amount=string:20240300"), std::string::npos) << one.Documents;
}

TEST(TMongoWriterConverter, TwoWritersTypeColumnsTheSourceTypesAsOneWriter)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // Columns whose source type alone types their values (JSON documents, arrays and
    // scalars, decimals, bytes) beside one typed by its first value.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 300; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({n,
                        i % 7 == 0    ? "[" + n + ", \"x\"]"
                        : i % 11 == 0 ? n
                                      : "{\"n\": " + n + ", \"s\": \"d\\u00e9\"}",
                        n + ".25", "41" + std::string(i % 3 == 0 ? "42" : ""),
                        i % 5 == 0 ? "{\"a\": 1}" : n});
    }
    TRunSettings settings;
    settings.Columns = {"_id", "doc", "amount", "bytes", "note"};
    settings.SourceTypes = {"ftInteger", "ftJSON", "ftBCD", "ftBlob", "ftString"};
    const std::string collection = freshCollection(server, "sourcekinds");
    const TRunOutcome one =
        convertRows(server, *connection, collection, 10, rows, 0, "Replace", settings);
    settings.Writers = 2;
    const TRunOutcome two =
        convertRows(server, *connection, collection, 10, rows, 0, "Replace", settings);
    expectSameRun(two, one);
    EXPECT_EQ(one.RowCount, 300);
    EXPECT_NE(one.Documents.find("_id=int64:1 doc=document:{n=int32:1,s=string:d\xC3\xA9}"),
              std::string::npos)
        << one.Documents;
}

// Rows the server rejects give the bad-row file the texts their values came from, byte for
// byte, whether the writer kept a text or reads it back from the value: numbers whose text
// is not the value's shortest form, decimals of 16 digits and more, dates, NULLs and texts of
// character columns that look like numbers or marked forms. A batch's writer and two writers
// write what a writer of row after row writes.
TEST(TMongoWriterConverter, RejectedRowsGiveBackTheTextsOfEveryKindOfValue)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // Lengths prime to ten: the rejected rows (every tenth) meet every text of every list.
    const std::vector<std::string> integers = {"7",   "-0", "007", "9223372036854775807",
                                               "-9223372036854775808", "",   "+5", "10", "-12"};
    const std::vector<std::string> doubles = {"-0",   "0.30000000000000004", "1.50",
                                              "",     "-342073.0257636749",  "1e300",
                                              "12345678901234567", "-0.0", "-889911.22877592061"};
    const std::vector<std::string> decimals = {"-78933105.9901", "0.0000", "", "-0.0001",
                                               "12.10", "99999999.9999", "-0.0000"};
    const std::vector<std::string> wideDecimals = {
        "1234567890123456.78", "-0.0000000001", "", "12345678901234567890.1234567890",
        "0.000000000000000000000000000000", "-9999999999999999.99", "10000000000000000.00"};
    const std::vector<std::string> dates = {"2024-02-29T23:59:59", "1970-01-01T00:00:00", "",
                                            "9999-12-31T23:59:59.999", "1969-12-31T23:59:59",
                                            "0001-01-01T00:00:00", "2023-12-31T08:00:00"};
    const std::vector<std::string> texts = {"12345", "NumberInt(5) apples", "Idaho", "",
                                            "{not json}", "[1,2", "-0.5", "d\xC3\xA9 \"q\"",
                                            "2024-01-31T00:00:00"};
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i <= 240; ++i) {
        // Every tenth row repeats the previous _id: the server rejects it.
        const size_t id = i % 10 == 0 ? i - 1 : i;
        rows.push_back({std::to_string(id), integers[i % integers.size()],
                        doubles[i % doubles.size()], decimals[i % decimals.size()],
                        wideDecimals[i % wideDecimals.size()], dates[i % dates.size()],
                        texts[i % texts.size()]});
    }
    TRunSettings settings;
    settings.Columns = {"_id", "integer", "real", "amount", "wide", "at", "note"};
    // The wide decimals' texts in a column of doubles: FerretDB stores no Decimal128.
    settings.SourceTypes = {"ftInteger", "ftLargeint", "ftFloat", "ftBCD", "ftFloat",
                            "ftDateTime", "ftString"};
    const std::string collection = freshCollection(server, "rejectedtexts");
    const TRunOutcome single =
        convertRows(server, *connection, collection, 1, rows, 100, "Append", settings);
    freshCollection(server, "rejectedtexts");
    const TRunOutcome batched =
        convertRows(server, *connection, collection, 100, rows, 100, "Append", settings);
    freshCollection(server, "rejectedtexts");
    settings.Writers = 2;
    const TRunOutcome two =
        convertRows(server, *connection, collection, 100, rows, 100, "Append", settings);
    EXPECT_EQ(single.ErrorCount, 24);
    EXPECT_EQ(batched.ErrorCount, single.ErrorCount);
    EXPECT_EQ(sortedLines(batched.BadRows), sortedLines(single.BadRows));
    expectSameRun(two, batched);
    EXPECT_EQ(batched.Documents, single.Documents);
    // Rows 40 and 70 (_id 39 and 69): every column's text as the source gave it.
    for (const char *line :
         {"\"39\",\"-9223372036854775808\",\"-342073.0257636749\",\"99999999.9999\","
          "\"-9999999999999999.99\",\"0001-01-01T00:00:00\",\"{not json}\"\r\n",
          "\"69\",\"10\",\"-0.0\",\"-78933105.9901\",\"1234567890123456.78\","
          "\"2024-02-29T23:59:59\",\"d\xC3\xA9 \"\"q\"\"\"\r\n"}) {
        EXPECT_NE(single.BadRows.find(line), std::string::npos) << single.BadRows;
        EXPECT_NE(batched.BadRows.find(line), std::string::npos) << batched.BadRows;
    }
}

// Binary values the source gives as bytes go to the writers so: the documents, the bad-row
// file and the log are those of their hexadecimal digits, with one writer and with two, for
// rows refused while set and rows the server refuses.
TEST(TMongoWriterConverter, BinaryValuesGivenAsBytesStoreAndFailAsTheirDigits)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const auto blobOf = [](int i) {
        std::string blob;
        for (int byte = 0; byte < i % 40; ++byte)
            blob += static_cast<char>((i * 7 + byte * 31) % 256);
        return blob;
    };
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 300; ++i) {
        const std::string n = std::to_string(i);
        // Every 50th row repeats the key before it; every 13th holds no JSON.
        rows.push_back({std::to_string(i % 50 == 0 ? i - 1 : i),
                        i % 10 == 0 ? "" : HexText(blobOf(i)), HexText(n),
                        i % 13 == 0 ? "{no json" : "{\"n\": " + n + "}"});
    }
    TRunSettings settings;
    settings.Columns = {"_id", "blob", "vb", "doc"};
    settings.SourceTypes = {"ftInteger", "ftBlob", "ftVarBytes", "ftJSON"};
    for (const int writers : {1, 2}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        settings.Writers = writers;
        settings.BytesColumns.clear();
        const std::string collection = freshCollection(server, "bytes");
        const TRunOutcome digits =
            convertRows(server, *connection, collection, 20, rows, 0, "Append", settings);
        const std::string digitsBytes = storedBytes(server, collection, "_id");
        freshCollection(server, "bytes");
        settings.BytesColumns = {false, true, true, false};
        const TRunOutcome bytes =
            convertRows(server, *connection, collection, 20, rows, 0, "Append", settings);
        EXPECT_EQ(bytes.BytesValuesRead, 600);
        expectSameRun(bytes, digits);
        EXPECT_EQ(storedBytes(server, collection, "_id"), digitsBytes);
        // 23 rows without JSON, and 5 repeated keys (row 300 repeats the key of a row
        // refused for its JSON).
        EXPECT_EQ(digits.ErrorCount, 23 + 5);
        // Refused while set and by the server.
        for (const int refused : {13, 50}) {
            EXPECT_NE(bytes.BadRows.find(HexText(blobOf(refused))), std::string::npos)
                << bytes.BadRows;
        }
    }
}

namespace {

// The SHA-256 of each stored document, one line each, sorted by the field: large documents
// compared without carrying their bytes around.
std::string storedDigests(const TTestServer &server, const std::string &collection,
                          const std::string &sortField)
{
    return runPython(server, R"PY(
import hashlib
from bson.raw_bson import RawBSONDocument
from bson.codec_options import CodecOptions
raw = db.get_collection(")PY" + collection +
                                 R"PY(",
                        codec_options=CodecOptions(document_class=RawBSONDocument))
for document in raw.find().sort(")PY" +
                                 sortField + R"PY(", 1):
    print(len(document.raw), hashlib.sha256(document.raw).hexdigest())
)PY");
}

// Words of letters with accents (two bytes each in UTF-8), from a letter.
std::string patternedText(size_t size, int seed)
{
    if (size == 0)
        return std::string();
    std::string text = "t";
    for (size_t index = 0; text.size() < size; ++index)
        text += index % 7 == 6 ? std::string(" ")
                : index % 5 == 0
                    ? std::string("\xC3\xA9")
                    : std::string(
                          1, static_cast<char>('a' + (index + static_cast<size_t>(seed)) % 26));
    return text;
}

std::string withoutByteOrderMark(const std::string &text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::string patternedBytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 256);
    return bytes;
}

} // namespace

// A pool's writers send binary values and texts of 64 KiB and more from the slab they lie in,
// without a copy in the row or the message, and one writer writes its copy of the bytes into
// the message once the document fits: the stored documents, the bad-row file and the log are
// those of one writer given the values as digits, which are written into the message as they
// are typed, also for a message that a large document overflows and a document beyond the
// server's limit.
TEST(TMongoWriterConverter, LargeValuesSentFromWhereTheyLieStoreAndFailAsCopiedOnes)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // Around the size from which values are sent where they lie, and beyond.
    const size_t sizes[] = {0, 10, 65535, 65536, 300000, 1200000};
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 44; ++i) {
        // Every 11th row repeats the key before it (the server refuses it), every 13th holds
        // no JSON (refused while set); the last rows fill more than one message.
        const size_t size = i <= 30 ? sizes[i % 6] : 1300000;
        const std::string n = std::to_string(i);
        rows.push_back({std::to_string(i % 11 == 0 ? i - 1 : i), HexText(patternedBytes(size, i)),
                        "", i % 13 == 0 ? "{no json" : "{\"n\": " + n + "}",
                        patternedText(sizes[(i + 2) % 6], i)});
    }
    // Two values that fit a document each but not together.
    rows.push_back({"45", HexText(patternedBytes(8500000, 45)),
                    HexText(patternedBytes(8500000, 46)), "{\"n\": 45}", "t"});
    TRunSettings settings;
    settings.Columns = {"_id", "blob", "blob2", "doc", "note"};
    settings.SourceTypes = {"ftInteger", "ftBlob", "ftBlob", "ftJSON", "ftMemo"};
    const std::string collection = freshCollection(server, "largebytes");
    const TRunOutcome one =
        convertRows(server, *connection, collection, 30, rows, 0, "Append", settings);
    const std::string oneDigits = storedDigests(server, collection, "_id");
    EXPECT_EQ(one.BytesValuesRead, 0);
    // 4 repeated keys, 3 rows without JSON, the row too large.
    EXPECT_EQ(one.ErrorCount, 8);
    EXPECT_EQ(countOf(server, collection), "37\n");
    EXPECT_NE(one.BadRows.find(HexText(patternedBytes(1300000, 44))), std::string::npos);
    EXPECT_NE(one.BadRows.find(HexText(patternedBytes(8500000, 46))), std::string::npos);
    // Row 33's text of 1,200,000 bytes, refused by the server.
    EXPECT_NE(one.BadRows.find(patternedText(1200000, 33)), std::string::npos);
    TRunOutcome oneUnmarked = one;
    oneUnmarked.BadRows = withoutByteOrderMark(one.BadRows);
    struct TCase
    {
        const char *Name;
        int Writers;
        int PoolWriters;
        size_t BytesInFlight;
    };
    const TCase cases[] = {
        {"1 writer", 1, 0, TMongoWriterPool::DefaultBytesInFlight},
        {"2 writers", 2, 0, TMongoWriterPool::DefaultBytesInFlight},
        // Whole batches in one slab: the 30 rows of a batch do not fit one message.
        {"1 pooled writer, whole batches", 1, 1, 256 * 1024 * 1024},
    };
    settings.BytesColumns = {false, true, true, false, false};
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        freshCollection(server, "largebytes");
        settings.Writers = test.Writers;
        settings.PoolWriters = test.PoolWriters;
        settings.BytesInFlight = test.BytesInFlight;
        TRunOutcome bytes =
            convertRows(server, *connection, collection, 30, rows, 0, "Append", settings);
        // The writers report their rows in their own order: the file's mark goes with
        // whichever line comes first.
        bytes.BadRows = withoutByteOrderMark(bytes.BadRows);
        expectSameRun(bytes, oneUnmarked);
        EXPECT_EQ(bytes.BytesValuesRead, 2 * 45);
        EXPECT_EQ(storedDigests(server, collection, "_id"), oneDigits);
    }
}

// Upserts write large values into their statements whole, also where a pool's writer has
// them from its slab: the documents and bad rows are those of the values given as digits.
TEST(TMongoWriterConverter, LargeBinaryValuesUpsertAsTheirDigits)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const size_t sizes[] = {65536, 300000, 1200000};
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 12; ++i) {
        // Every 4th row replaces the document of the row before it; row 7 holds no JSON.
        rows.push_back({std::to_string(i % 4 == 0 ? i - 1 : i),
                        HexText(patternedBytes(sizes[i % 3], i)),
                        i == 7 ? "{no json" : "{\"n\": " + std::to_string(i) + "}"});
    }
    TRunSettings settings;
    settings.Columns = {"_id", "blob", "doc"};
    settings.SourceTypes = {"ftInteger", "ftBlob", "ftJSON"};
    const std::string collection = freshCollection(server, "largeupsert");
    TRunOutcome digits =
        convertRows(server, *connection, collection, 5, rows, 0, "Upsert", settings);
    digits.BadRows = withoutByteOrderMark(digits.BadRows);
    const std::string digitsStored = storedDigests(server, collection, "_id");
    EXPECT_EQ(digits.ErrorCount, 1);
    EXPECT_EQ(countOf(server, collection), "9\n");
    settings.BytesColumns = {false, true, false};
    for (const int writers : {1, 2}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        freshCollection(server, "largeupsert");
        settings.Writers = writers;
        TRunOutcome bytes =
            convertRows(server, *connection, collection, 5, rows, 0, "Upsert", settings);
        bytes.BadRows = withoutByteOrderMark(bytes.BadRows);
        expectSameRun(bytes, digits);
        EXPECT_EQ(bytes.BytesValuesRead, 12);
        EXPECT_EQ(storedDigests(server, collection, "_id"), digitsStored);
    }
}

// A connection lost while a message of large values is still being sent: the rows of that
// message are of unknown outcome, each reported with its own digits.
TEST(TMongoWriterConverter, AConnectionLostWhileLargeValuesAreSentLeavesTheirRowsUnknown)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> rowLines;
    for (int i = 1; i <= 40; ++i) {
        rows.push_back({std::to_string(i), HexText(patternedBytes(1000000, i)), "n"});
        std::string line;
        for (const std::string &text : rows.back()) {
            if (!line.empty())
                line += ',';
            TBadFileCreator::AppendQuoted(line, text);
        }
        rowLines.push_back(line + ",\"outcome unknown: ");
    }
    // The second writer's connection (the third; the first is the logon's own) is cut once
    // 100,000 bytes of its first insert came: more than the kernels' buffers hold is still to
    // be sent.
    TMockMongoServer proxy("cut-" + std::to_string(server.Port) + "-3-1-100000");
    TTestServer throughProxy = server;
    throughProxy.Host = "127.0.0.1";
    throughProxy.Port = proxy.Port();
    const auto connection = connect(throughProxy);
    const std::string collection = freshCollection(server, "cutlarge");
    TRunSettings settings;
    settings.Columns = {"_id", "blob", "name"};
    settings.SourceTypes = {"ftInteger", "ftBlob", "ftString"};
    settings.BytesColumns = {false, true, false};
    settings.PoolWriters = 2;
    settings.BytesInFlight = 256 * 1024 * 1024;
    const TRunOutcome run =
        convertRows(server, *connection, collection, 20, rows, 50, "Append", settings);
    EXPECT_NE(run.Failure, "");
    EXPECT_GT(run.UnknownCount, 0);
    EXPECT_EQ(run.ReadCount, run.RowsRead);
    EXPECT_EQ(run.ReadCount, run.RowCount + run.ErrorCount + run.UnknownCount + run.SkippedCount);
    EXPECT_EQ(countOf(server, collection), std::to_string(run.RowCount) + "\n");
    int unknown = 0;
    for (const std::string &line : sortedLines(run.BadRows)) {
        if (line.find("outcome unknown") == std::string::npos)
            continue;
        ++unknown;
        EXPECT_TRUE(std::any_of(rowLines.begin(), rowLines.end(), [&line](const std::string &row) {
            return line.starts_with(row);
        })) << line.substr(0, 200);
    }
    EXPECT_EQ(unknown, run.UnknownCount);
    EXPECT_EQ(static_cast<int>(sortedLines(run.BadRows).size()),
              run.ErrorCount + run.UnknownCount);
}

TEST(TMongoWriterConverter, TwoWritersStopAtTheAllowanceWithinABatchEach)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // From row 500 on every other row holds a value no document can hold.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.push_back(
            {std::to_string(i), "n", i >= 500 && i % 2 == 0 ? "NumberInt(x)" : std::to_string(i)});
    for (const char *loadType : {"Append", "Replace"}) {
        SCOPED_TRACE(loadType);
        const std::string collection = freshCollection(server, "allowance2");
        TRunSettings settings;
        const TRunOutcome one =
            convertRows(server, *connection, collection, 100, rows, 50, loadType, settings);
        settings.Writers = 2;
        freshCollection(server, "allowance2");
        const TRunOutcome two =
            convertRows(server, *connection, collection, 100, rows, 50, loadType, settings);
        EXPECT_EQ(one.ErrorCount, 51);
        EXPECT_GT(two.ErrorCount, 50);
        // Each writer had at most one batch on its way when the count passed the allowance.
        EXPECT_LE(two.RowCount + two.ErrorCount, one.RowCount + one.ErrorCount + 2 * 100);
        // Every row read is accounted for: the rows that waited for their batch as skipped.
        EXPECT_EQ(two.ReadCount, two.RowsRead);
        EXPECT_EQ(two.ReadCount,
                  two.RowCount + two.ErrorCount + two.UnknownCount + two.SkippedCount);
        EXPECT_EQ(static_cast<int>(sortedLines(two.BadRows).size()), two.ErrorCount);
        const std::string expected =
            std::string(loadType) == "Append" ? std::to_string(two.RowCount) + "\n" : "0\n";
        EXPECT_EQ(countOf(server, collection), expected);
    }
}

TEST(TMongoWriterConverter, AWriterWhoseConnectionBreaksEndsTheItemWithEveryRowAccountedFor)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 5000; ++i)
        rows.push_back({std::to_string(i), "n", std::to_string(i)});
    for (const char *loadType : {"Append", "Replace"}) {
        SCOPED_TRACE(loadType);
        // The third connection (the second writer's; the first is the logon's own) is cut
        // when its fourth batch arrives, before the server sees it.
        TMockMongoServer proxy("cut-" + std::to_string(server.Port) + "-3-4");
        TTestServer throughProxy = server;
        throughProxy.Host = "127.0.0.1";
        throughProxy.Port = proxy.Port();
        const auto connection = connect(throughProxy);
        const std::string collection = freshCollection(server, "cut");
        runPython(server, "db['" + collection + "'].insert_one({'_id': 'kept'})\n");
        TRunSettings settings;
        settings.Writers = 2;
        const TRunOutcome run =
            convertRows(server, *connection, collection, 100, rows, 50, loadType, settings);
        EXPECT_NE(run.Failure, "");
        EXPECT_EQ(run.UnknownCount, 100);
        EXPECT_EQ(run.ReadCount, run.RowsRead);
        EXPECT_EQ(run.ReadCount,
                  run.RowCount + run.ErrorCount + run.UnknownCount + run.SkippedCount);
        EXPECT_LT(run.ReadCount, 5000);
        const std::vector<std::string> badRows = sortedLines(run.BadRows);
        EXPECT_EQ(static_cast<int>(badRows.size()), run.ErrorCount + run.UnknownCount);
        EXPECT_EQ(std::count_if(badRows.begin(), badRows.end(),
                                [](const std::string &line) {
                                    return line.find("outcome unknown") != std::string::npos;
                                }),
                  100);
        if (std::string(loadType) == "Append") {
            // The cut batch never reached the server: exactly the written rows are there.
            EXPECT_EQ(countOf(server, collection), std::to_string(run.RowCount + 1) + "\n");
        } else {
            // The collection is kept as it was, and the rows loaded aside are gone.
            EXPECT_EQ(countOf(server, collection), "1\n");
            EXPECT_EQ(runPython(server, "print([c for c in db.list_collection_names() if c."
                                        "startswith('" +
                                            collection + "_tarvelox_load')])\n"),
                      "[]\n");
        }
    }
}

// Stop ends the item after its row: what was taken is still sent, and every row is counted.
TEST(TMongoWriterConverter, StopEndsARunOfTwoWritersWithEveryRowAccountedFor)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.push_back({std::to_string(i), "n", std::to_string(i)});
    const std::string collection = freshCollection(server, "stopped");
    TRunSettings settings;
    settings.Writers = 2;
    settings.StopAfterRows = 750;
    const TRunOutcome run =
        convertRows(server, *connection, collection, 100, rows, 0, "Append", settings);
    EXPECT_EQ(run.Failure, "");
    EXPECT_EQ(run.RowsRead, 750);
    EXPECT_EQ(run.RowCount, 750);
    EXPECT_EQ(run.ReadCount, 750);
    EXPECT_EQ(countOf(server, collection), "750\n");
}

// Wide rows fill the pool's slabs by bytes long before BatchSize rows: the rows taken and not
// yet sent never hold more than the allowance and the row being taken, also where a row is
// wider than the allowance, and every row arrives once, the rows of one key in their order.
TEST(TMongoWriterConverter, APoolHoldsNoMoreThanItsBytesWithWideRows)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    constexpr size_t budget = 64 * 1024;
    std::vector<std::vector<std::string>> rows;
    size_t widest = 0;
    for (int i = 1; i <= 400; ++i) {
        // Every 50th row repeats the key before it: its first row must be the one kept.
        const int id = i % 50 == 0 ? i - 1 : i;
        const size_t width = i % 97 == 0 ? 3 * budget : 1000 + static_cast<size_t>(i % 13) * 1500;
        std::vector<std::string> row = {std::to_string(id), "row " + std::to_string(i),
                                        std::string(width, static_cast<char>('a' + i % 26))};
        widest = std::max(widest, row[0].size() + row[1].size() + row[2].size());
        rows.push_back(std::move(row));
    }
    struct TCase
    {
        const char *Name;
        std::vector<std::string> Columns;
    };
    const TCase cases[] = {
        {"_id mapped", {"_id", "name", "text"}},
        {"no _id", {"id", "name", "text"}},
    };
    for (const TCase &test : cases) {
        TRunSettings settings;
        settings.Columns = test.Columns;
        settings.SortField = test.Columns[0] == "_id" ? "_id" : "name";
        const std::string collection = freshCollection(server, "budget");
        const TRunOutcome one =
            convertRows(server, *connection, collection, 1000, rows, 0, "Append", settings);
        for (const int writers : {1, 2}) {
            SCOPED_TRACE(std::string(test.Name) + ", writers " + std::to_string(writers));
            freshCollection(server, "budget");
            settings.PoolWriters = writers;
            settings.BytesInFlight = budget;
            const TRunOutcome pooled =
                convertRows(server, *connection, collection, 1000, rows, 0, "Append", settings);
            expectSameRun(pooled, one);
            EXPECT_GT(pooled.PeakBytesInFlight, budget / 2);
            EXPECT_LE(pooled.PeakBytesInFlight, budget + widest);
        }
        const int repeated = test.Columns[0] == "_id" ? 8 : 0;
        EXPECT_EQ(one.ErrorCount, repeated);
        EXPECT_EQ(countOf(server, collection), std::to_string(400 - repeated) + "\n");
        if (repeated > 0) {
            EXPECT_NE(one.Documents.find("name=string:row 49 "), std::string::npos);
            EXPECT_EQ(one.Documents.find("name=string:row 50 "), std::string::npos);
        }
    }
}

// The summary page's preview: the first documents are the very bytes a run stores, rows the
// writer refuses are listed by reason, and nothing reaches the server, with one writer or a
// pool.
TEST(TMongoWriterConverter, APreviewKeepsTheDocumentsARunStoresAndWritesNothing)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::vector<std::vector<std::string>> rows = {
        {"1", "one", "1.5"},
        {"2", "two", "NumberLong(99999999999999999999)"},
        {"3", "three", "{\"a\": [1, \"x\"]}"},
        {"4", "four", "2024-01-02 03:04:05"},
        {"5", "five", "NumberLong(7)"},
        {"6", "six", "never read"},
    };
    const std::string collection = freshCollection(server, "preview");
    const std::vector<std::vector<std::string>> firstFive(rows.begin(), rows.begin() + 5);
    convertRows(server, *connection, collection, 100, firstFive, 0, "Replace");
    std::vector<std::string> stored;
    std::string hex = storedBytes(server, collection, "_id");
    for (size_t start = 0; start < hex.size();) {
        const size_t end = hex.find('\n', start);
        stored.push_back(hex.substr(start, end - start));
        start = end == std::string::npos ? hex.size() : end + 1;
    }
    ASSERT_EQ(stored.size(), 4u) << hex;
    for (const int writers : {1, 2}) {
        SCOPED_TRACE(writers);
        const std::string empty = freshCollection(server, "preview_empty");
        TRunSettings settings;
        settings.PoolWriters = writers;
        settings.PreviewRows = 5;
        settings.PreviewRecords = 3;
        const TRunOutcome preview =
            convertRows(server, *connection, empty, 100, rows, 0, "Replace", settings);
        EXPECT_EQ(preview.Kept, std::vector<std::string>(stored.begin(), stored.begin() + 3));
        ASSERT_EQ(preview.Rejected.size(), 1u);
        EXPECT_NE(preview.Rejected[0].Text.find("does not fit 64 bits"), std::string::npos)
            << preview.Rejected[0].Text;
        EXPECT_EQ(preview.Rejected[0].Rows, 1);
        EXPECT_EQ(preview.RowsRead, 5);
        EXPECT_EQ(countOf(server, empty), "0\n");
    }
}

// The rule on the figures of one measuring window: another writer opens only when reading
// waited for the writers more than a quarter of a complete window, the writers were not
// mostly blocked (waiting for the server) and waited for a processor at most a quarter of their
// time (more: the cores are busy, and another writer would wait as well).
TEST(TWriterOpening, OpensOnlyWhenTheWritersHoldReadingBackAndTheTargetKeepsUp)
{
    constexpr int64_t Millisecond = 1'000'000;
    struct TCase
    {
        const char *Name;
        int64_t Elapsed;
        int64_t Waited;
        int HandOvers;
        int64_t WritersBusy;
        int64_t WritersBlocked;
        bool Opens;
        int64_t WritersWaitedForProcessor = 0;
    };
    const TCase cases[] = {
        {"the writer is slow", 100 * Millisecond, 60 * Millisecond, 10, 100 * Millisecond,
         5 * Millisecond, true},
        {"the reader is slow", 100 * Millisecond, 2 * Millisecond, 10, 30 * Millisecond,
         3 * Millisecond, false},
        {"the target is slow", 100 * Millisecond, 60 * Millisecond, 10, 100 * Millisecond,
         70 * Millisecond, false},
        {"waits of a quarter", 100 * Millisecond, 25 * Millisecond, 10, 100 * Millisecond, 0,
         false},
        {"blocked half the time", 100 * Millisecond, 60 * Millisecond, 10, 100 * Millisecond,
         50 * Millisecond, true},
        {"a window too short", 40 * Millisecond, 30 * Millisecond, 10, 40 * Millisecond, 0, false},
        {"too few batches", 100 * Millisecond, 60 * Millisecond, 7, 100 * Millisecond, 0, false},
        {"the writers wait for a processor", 100 * Millisecond, 60 * Millisecond, 10,
         100 * Millisecond, 0, false, 30 * Millisecond},
        {"the writers wait a quarter for a processor", 100 * Millisecond, 60 * Millisecond, 10,
         100 * Millisecond, 0, true, 25 * Millisecond},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        TWriterOpening window;
        window.WritersWaitedForProcessor = test.WritersWaitedForProcessor;
        window.Elapsed = test.Elapsed;
        window.Waited = test.Waited;
        window.HandOvers = test.HandOvers;
        window.WritersBusy = test.WritersBusy;
        window.WritersBlocked = test.WritersBlocked;
        EXPECT_EQ(window.OpensWriter(), test.Opens);
    }
}

// The rule that moves an automatic run from its leader to the pool's writers: only when the
// leader's work took more than half of a complete window of the converter's thread, the
// leader was not mostly blocked waiting for the server's replies, the thread waited for a
// processor at most a quarter of the window and for the source's rows at most a fifth.
TEST(TLeaderMove, MovesOnlyWhenTheLeadersWorkHoldsTheConverterBackAndTheTargetKeepsUp)
{
    constexpr int64_t Millisecond = 1'000'000;
    struct TCase
    {
        const char *Name;
        int64_t Elapsed;
        int Batches;
        int64_t LeaderBusy;
        int64_t LeaderBlocked;
        bool Moves;
        int64_t WaitedForProcessor = 0;
        int64_t ThreadBlocked = 0;
    };
    const TCase cases[] = {
        {"the leader is slow", 100 * Millisecond, 10, 80 * Millisecond, 5 * Millisecond, true},
        {"the reader is slow", 100 * Millisecond, 10, 30 * Millisecond, 2 * Millisecond, false},
        {"the target is slow", 100 * Millisecond, 10, 80 * Millisecond, 60 * Millisecond, false},
        {"work of half the time", 100 * Millisecond, 10, 50 * Millisecond, 0, false},
        {"blocked half the work", 100 * Millisecond, 10, 80 * Millisecond, 40 * Millisecond,
         true},
        {"a window too short", 40 * Millisecond, 10, 40 * Millisecond, 0, false},
        {"too few batches", 100 * Millisecond, 7, 100 * Millisecond, 0, false},
        {"the cores are busy", 100 * Millisecond, 10, 80 * Millisecond, 0, false,
         30 * Millisecond},
        {"the cores are a quarter busy", 100 * Millisecond, 10, 80 * Millisecond, 0, true,
         25 * Millisecond},
        {"the source sets the pace", 100 * Millisecond, 10, 60 * Millisecond, 0, false, 0,
         30 * Millisecond},
        {"waiting a fifth for rows", 100 * Millisecond, 10, 60 * Millisecond, 0, true, 0,
         20 * Millisecond},
        {"waiting for replies is no waiting for rows", 100 * Millisecond, 10,
         80 * Millisecond, 30 * Millisecond, true, 0, 45 * Millisecond},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        TLeaderMove window;
        window.WaitedForProcessor = test.WaitedForProcessor;
        window.Elapsed = test.Elapsed;
        window.Batches = test.Batches;
        window.LeaderBusy = test.LeaderBusy;
        window.LeaderBlocked = test.LeaderBlocked;
        window.ThreadBlocked = test.ThreadBlocked;
        EXPECT_EQ(window.Moves(), test.Moves);
    }
}

// The rule that hands an automatic run's rows back from the pool's writers to the leader: only
// over a complete window in which the converter waited for the writers at most a quarter of it
// and its own time on a processor and the writers' work (but for their waits for a processor)
// fit in 90 % of it.
TEST(THandBack, HandsBackOnlyWhenOneThreadKeepsTheWindowsPace)
{
    constexpr int64_t Millisecond = 1'000'000;
    struct TCase
    {
        const char *Name;
        int64_t Elapsed;
        int HandOvers;
        int64_t ConverterRunning;
        int64_t WritersWork;
        bool HandsBack;
        int64_t Waited = 0;
    };
    const TCase cases[] = {
        {"the source sets the pace", 100 * Millisecond, 10, 30 * Millisecond, 40 * Millisecond,
         true},
        {"the writers idle", 100 * Millisecond, 10, 50 * Millisecond, 20 * Millisecond, true},
        {"work of 90 % of the window", 100 * Millisecond, 10, 50 * Millisecond,
         40 * Millisecond, true},
        {"work of more than one thread's time", 100 * Millisecond, 10, 55 * Millisecond,
         40 * Millisecond, false},
        {"the converter busy, the writers idle", 100 * Millisecond, 10, 95 * Millisecond,
         10 * Millisecond, false},
        {"the writers work most of the window", 100 * Millisecond, 10, 25 * Millisecond,
         70 * Millisecond, false},
        {"the writers hold reading back", 100 * Millisecond, 10, 5 * Millisecond,
         80 * Millisecond, false, 80 * Millisecond},
        // A writer's thread waiting for a processor: the converter waits for it, though one
        // thread would have had the time.
        {"waits of a quarter", 100 * Millisecond, 10, 10 * Millisecond, 30 * Millisecond, true,
         25 * Millisecond},
        {"waits of more than a quarter", 100 * Millisecond, 10, 10 * Millisecond,
         30 * Millisecond, false, 30 * Millisecond},
        {"a window too short", 40 * Millisecond, 10, 5 * Millisecond, 5 * Millisecond, false},
        {"too few hand-overs", 100 * Millisecond, 7, 5 * Millisecond, 5 * Millisecond, false},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        THandBack window;
        window.Elapsed = test.Elapsed;
        window.HandOvers = test.HandOvers;
        window.Waited = test.Waited;
        window.ConverterRunning = test.ConverterRunning;
        window.WritersWork = test.WritersWork;
        EXPECT_EQ(window.HandsBack(), test.HandsBack);
    }
}

namespace {

// A writer that spends each slab on the processor for so long, as typing costly values does.
// The time is the thread's own on the processor: on a machine busy with other work a spin by
// the clock would be partly spent waiting for a processor, which the pool does not count as a
// writer's work.
void spinFor(std::chrono::milliseconds duration)
{
    const auto onProcessor = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    };
    const auto end = onProcessor() + duration;
    while (onProcessor() < end) {
    }
}

} // namespace

// A writer slower than reading: the automatic run moves from its leader to the pool, whose
// writer is slow too, so that it opens a second one. The rows of each key (seven keys, each
// given again and again, upserted) keep their order across the move and the opening, so that
// the last row of every key wins, and the documents are byte-equal to one writer's.
TEST(TMongoWriterConverter, AnAutomaticPoolOpensASecondWriterWhenTheWriterHoldsReadingBack)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    constexpr int RowCount = 400;
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= RowCount; ++i)
        rows.push_back(
            {"k" + std::to_string(i % 7), "row " + std::to_string(i), std::to_string(i)});
    TRunSettings settings;
    const std::string collection = freshCollection(server, "automatic");
    const TRunOutcome one =
        convertRows(server, *connection, collection, 10, rows, 0, "Upsert", settings);
    const std::string oneBytes = storedBytes(server, collection, "_id");
    ASSERT_EQ(one.RowCount, RowCount) << one.Failure;

    freshCollection(server, "automatic");
    settings.PoolWriters = 2;
    settings.AutomaticPool = true;
    settings.BeforeSlab = [] { spinFor(std::chrono::milliseconds(30)); };
    // A machine busy with other work keeps a run on its leader and its writers to one; it
    // does not decide here.
    settings.LeaderProcessorWaitShare = 2;
    settings.WriterProcessorWaitShare = 2;
    const TRunOutcome automatic =
        convertRows(server, *connection, collection, 10, rows, 0, "Upsert", settings);
    EXPECT_EQ(automatic.Failure, "");
    EXPECT_EQ(automatic.RowCount, RowCount);
    EXPECT_EQ(automatic.WritersUsed, 2);
    // Right after one of the leader's batches (10 rows), before the last.
    EXPECT_GT(automatic.MovedAtRow, 0);
    EXPECT_LT(automatic.MovedAtRow, RowCount);
    EXPECT_EQ(automatic.MovedAtRow % 10, 0);
    // The rows after the move are told settled as the leader's were.
    EXPECT_EQ(automatic.SettledRowNumber, RowCount);
    EXPECT_EQ(automatic.Documents, one.Documents);
    EXPECT_EQ(storedBytes(server, collection, "_id"), oneBytes);
    for (int key = 0; key < 7; ++key) {
        int last = RowCount;
        while (last % 7 != key)
            --last;
        EXPECT_NE(automatic.Documents.find(":row " + std::to_string(last) + " "),
                  std::string::npos)
            << "key k" << key << ": " << automatic.Documents;
    }
}

// Reading slower than the writer: the rule decides, and the automatic pool keeps one writer.
TEST(TMongoWriterConverter, AnAutomaticPoolKeepsOneWriterWhenReadingIsSlow)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 200; ++i)
        rows.push_back({std::to_string(i), "row " + std::to_string(i), std::to_string(i)});
    TRunSettings settings;
    settings.PoolWriters = 2;
    settings.AutomaticPool = true;
    settings.ReaderSleepMicroseconds = 3000;
    const std::string collection = freshCollection(server, "automatic");
    const TRunOutcome automatic =
        convertRows(server, *connection, collection, 10, rows, 0, "Replace", settings);
    EXPECT_EQ(automatic.Failure, "");
    EXPECT_EQ(automatic.RowCount, 200);
    EXPECT_GE(automatic.MeasuredWindows, 1);
    EXPECT_EQ(automatic.WritersUsed, 1);
}

// Reading slower than the leader: the automatic run stays on its leader, over the logon's
// connection, and writes what one writer writes: the same documents, byte for byte, the same
// counts and the same bad rows.
TEST(TMongoWriterConverter, AnAutomaticRunThatStaysOnItsLeaderWritesAsOneWriter)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 300; ++i) {
        // Every 50th row repeats the previous _id; one value does not fit its NumberLong.
        const int id = i % 50 == 0 ? i - 1 : i;
        rows.push_back({std::to_string(id), "row " + std::to_string(i),
                        i == 123 ? "NumberLong(99999999999999999999)"
                                 : std::to_string(i) + ".25"});
    }
    TRunSettings settings;
    settings.ReaderSleepMicroseconds = 2000;
    const std::string collection = freshCollection(server, "leader");
    const TRunOutcome one = convertRows(server, *connection, collection, 20, rows, 50, "Replace",
                                        settings);
    const std::string oneBytes = storedBytes(server, collection, "_id");
    ASSERT_EQ(one.ErrorCount, 7) << one.Failure;

    settings.PoolWriters = 2;
    settings.AutomaticPool = true;
    const TRunOutcome automatic = convertRows(server, *connection, collection, 20, rows, 50,
                                              "Replace", settings);
    EXPECT_EQ(automatic.Failure, "");
    EXPECT_GE(automatic.MeasuredWindows, 1);
    EXPECT_EQ(automatic.MovedAtRow, 0);
    EXPECT_EQ(automatic.WritersUsed, 1);
    EXPECT_EQ(automatic.RowCount, one.RowCount);
    EXPECT_EQ(automatic.ErrorCount, one.ErrorCount);
    EXPECT_EQ(automatic.Progress, one.Progress);
    EXPECT_EQ(automatic.BadRows, one.BadRows);
    EXPECT_EQ(automatic.Documents, one.Documents);
    EXPECT_EQ(storedBytes(server, collection, "_id"), oneBytes);
}

// Writers slower than reading at first, then a source slower than the writers: the automatic
// run moves from its leader to the pool and, once the source sets the pace, hands the rows back
// to the leader. Upserts of keys given again and again keep the last row of every key, inserts
// of repeated keys reject the same rows, and the documents, bad rows, counts and the failed
// rows' numbers equal one writer's, byte for byte.
TEST(TMongoWriterConverter, AnAutomaticPoolHandsTheRowsBackWhenTheSourceSetsThePace)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    constexpr int RowCount = 600;
    struct TCase
    {
        const char *LoadType;
        // Upserts: seven keys, each given again and again; inserts: every 50th row repeats
        // the key before it.
        bool FewKeys;
    };
    for (const TCase test : {TCase{"Upsert", true}, TCase{"Replace", false}}) {
        SCOPED_TRACE(test.LoadType);
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= RowCount; ++i) {
            const std::string key = test.FewKeys ? "k" + std::to_string(i % 7)
                                                 : std::to_string(i % 50 == 0 ? i - 1 : i);
            rows.push_back({key, "row " + std::to_string(i), std::to_string(i) + ".5"});
        }
        TRunSettings settings;
        const std::string collection = freshCollection(server, "handback");
        const TRunOutcome one =
            convertRows(server, *connection, collection, 10, rows, 50, test.LoadType, settings);
        const std::string oneBytes = storedBytes(server, collection, "_id");
        ASSERT_EQ(one.RowCount, test.FewKeys ? RowCount : RowCount - 12) << one.Failure;

        freshCollection(server, "handback");
        settings.PoolWriters = 2;
        settings.AutomaticPool = true;
        // A machine busy with other work keeps a run on its leader; it does not decide here.
        settings.LeaderProcessorWaitShare = 2;
        // The writers (and the leader before each of its batches) are slow until the run has
        // moved and written 40 rows more on the pool; from there the source takes 3 ms a row.
        std::atomic<bool> writersSlow = true;
        settings.BeforeSlab = [&writersSlow] {
            if (writersSlow)
                spinFor(std::chrono::milliseconds(30));
        };
        settings.OnNextRow = [&writersSlow](const TMongoWriterPool &pool, int row,
                                            int &sleepMicroseconds) {
            if (writersSlow && pool.MovedAtRow() > 0 && row > pool.MovedAtRow() + 40) {
                writersSlow = false;
                sleepMicroseconds = 3000;
            }
        };
        const TRunOutcome automatic =
            convertRows(server, *connection, collection, 10, rows, 50, test.LoadType, settings);
        EXPECT_GT(automatic.MovedAtRow, 0);
        EXPECT_GT(automatic.HandedBackAtRow, automatic.MovedAtRow + 40);
        EXPECT_LT(automatic.HandedBackAtRow, RowCount);
        expectSameRun(automatic, one);
        EXPECT_EQ(storedBytes(server, collection, "_id"), oneBytes);
        EXPECT_EQ(automatic.SettledRowNumber, RowCount);
        ASSERT_FALSE(automatic.Progress.empty());
        EXPECT_TRUE(std::is_sorted(automatic.Progress.begin(), automatic.Progress.end()));
        EXPECT_EQ(automatic.Progress.back(), automatic.RowCount);
    }
}
