// Whole conversions through the engine's converter into FerretDB at different batch sizes:
// what arrived, the bad-row file and the counts.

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
#include "USourceOptions.h"

#include "TMongoWriterTestSupport.h"
#include "TestServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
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

    void Open() override { RecNo = 1; }
    void Close() override {}
    void GotoIndex(int index) override
    {
        while (RecNo < index)
            ++RecNo;
    }
    bool HasData() override { return RecNo >= 1 && RecNo <= static_cast<int>(Rows.size()); }
    void Next() override { ++RecNo; }
    std::string ColumnName(int index) override { return Columns[index]; }
    std::string_view Value(int index) override
    {
        return Rows[static_cast<size_t>(RecNo - 1)][static_cast<size_t>(index)];
    }
    int RowCount() override { return static_cast<int>(Rows.size()); }
    int ColumnCount() override { return Columns.Count(); }
    std::string Description() override { return "From Table: rows"; }
    std::string BadFileName() override { return BadFile; }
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
    TTableStruct *TableStruct() override { return nullptr; }
};

// What one conversion of the rows into a collection left behind.
struct TRunOutcome
{
    int RowCount = 0;
    int ErrorCount = 0;
    std::string BadRows;
    std::string Documents;
};

TRunOutcome convertRows(const TTestServer &server, TMongoConnection &connection,
                        const std::string &collection, int batchSize,
                        const std::vector<std::vector<std::string>> &rows, int errorsToAllow,
                        const std::string &loadType = "Replace")
{
    const std::string folder = MakeTempFolder("writer-" + std::to_string(batchSize));
    // The destination asks the process's MongoDB object factory for the collection's fields.
    TMongoObjectFactory factory;
    connectTo(factory.GetConnection(), server);
    TMongoAccessPoints::MongoObjectFactory = &factory;
    TRowsSourceOptions source;
    source.Reader.Columns = {"_id", "name", "amount"};
    source.Reader.Rows = rows;
    source.Reader.BadFile = folder + "/rows_bad.csv";
    TMongoCollectionDestOptions dest;
    dest.Writer()->SetConnection(&connection);
    dest.Collection = collection;
    dest.LoadType = loadType;
    dest.BatchSize = batchSize;
    for (const char *field : {"_id", "name", "amount"})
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
    try {
        converter.Convert();
    } catch (...) {
        TMongoAccessPoints::MongoObjectFactory = nullptr;
        throw;
    }
    TMongoAccessPoints::MongoObjectFactory = nullptr;

    TRunOutcome outcome;
    outcome.RowCount = converter.Status().RowCount;
    outcome.ErrorCount = converter.Status().ErrorCount;
    if (FileExists(source.Reader.BadFile))
        outcome.BadRows = ReadFile(source.Reader.BadFile);
    outcome.Documents = dumpCollection(server, collection, "_id", true);
    return outcome;
}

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
