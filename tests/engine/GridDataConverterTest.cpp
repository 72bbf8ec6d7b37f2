/*
 * Tests the grid data converter, which copies the rows of an in-memory table into an in-memory
 * writer while keeping counts, error texts, row selection, stop requests and a bad-row file. The
 * fixture connects one convert item to test source, destination, row-selection and misc options
 * owned by the fixture, hands the item to the converter and collects every error text through the
 * status OnError callback. Each test changes the table, the reader's failure switches or the
 * options, calls Convert, and then reads the writer's records, the status and the captured log. In
 * these tests the writer rejects rows holding "bad", and setting a field fails for "unsettable".
 */
#include "EngineTestDoubles.h"
#include "TestSupport.h"
#include "UConvertItem.h"
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UGridDataConverter.h"

#include <gtest/gtest.h>

namespace {

// One item over the in-memory table "t", converted with a fresh converter.
class GridDataConverterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder("converter");
        // Tables is static, so each SetUp replaces table "t" to undo rows that earlier tests
        // changed; as the first test checks, row 10 reads {"10", "row10"}.
        TMemoryDatabase::Tables["t"] = NumberedRows(10);
        source.Table = "t";
        // The bad-row file goes into a fresh temp folder so tests can check whether it exists and
        // what it holds.
        source.Reader->BadFile = folder + "/t_bad.csv";
        item.SourceOptions = &source;
        item.DestOptions = &dest;
        item.RowsSelectOptions = &rows;
        item.MiscOptions = &misc;
        // The item holds pointers to the fixture's members, so they must outlive every Convert
        // call on it.
        converter.SetConvertItem(&item);
        // A captured text is not always a counted error: the bad-file notice also arrives here,
        // which is how a test sees 4 texts with an ErrorCount of 3.
        converter.Status().OnError = [this](TConvertStatus &status) {
            errors.push_back(status.ErrorText);
        };
    }

    // Rows are 1-based here so they match the "Row N" numbers in error texts; row 2 is vector
    // index 1.
    void setRow(int row, const std::vector<std::string> &values)
    {
        TMemoryDatabase::Tables["t"][row - 1] = values;
    }

    TMemoryWriter &writer() { return *dest.Writer; }

    std::string folder;
    TEngineTestSourceOptions source;
    TEngineTestDestOptions dest;
    TConvertRowsSelectOptions rows;
    TConvertMiscOptions misc;
    TConvertItem item;
    TGridDataConverter converter;
    std::vector<std::string> errors;
};

} // namespace

// With no failures, the writer's BeforeWork and AfterWork each run once, the reader is closed once
// and no bad-row file is left behind.
TEST_F(GridDataConverterTest, ConvertsEveryRowOfTheSource)
{
    TLogCapture log;
    EXPECT_TRUE(converter.Convert());
    ASSERT_EQ(writer().Records.size(), 10u);
    EXPECT_EQ(writer().Records[9], (std::vector<std::string>{"10", "row10"}));
    EXPECT_EQ(converter.Status().RowCount, 10);
    EXPECT_EQ(converter.Status().TotalRows, 10);
    EXPECT_EQ(converter.Status().ErrorCount, 0);
    EXPECT_EQ(converter.DataIndex(), 10);
    EXPECT_EQ(converter.Status().SourceDesc, "From Table: t");
    EXPECT_EQ(converter.Status().DestDesc, "To Collection: memory");
    EXPECT_EQ(writer().BeforeWorkCount, 1);
    EXPECT_EQ(writer().AfterWorkCount, 1);
    EXPECT_EQ(source.Reader->CloseCount, 1);
    EXPECT_TRUE(log.Has("[debug]\tTGridDataConverter.Init DataReader.Open"));
    EXPECT_TRUE(log.Has("[debug]\tCalcTotalRows: 10"));
    EXPECT_FALSE(FileExists(folder + "/t_bad.csv"));
}

// Rows 1, 3, 5, 7 and 9 fail and the other five are written; an allowance of 0 sets no limit, so
// no stop message is set.
TEST_F(GridDataConverterTest, NoErrorAllowanceNeverStopsOnErrors)
{
    for (int row = 1; row <= 10; row += 2)
        setRow(row, {"bad", "x"});
    misc.ErrorsToAllow = 0;
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 5);
    EXPECT_EQ(converter.Status().RowCount, 5);
    EXPECT_EQ(converter.Status().Message, "");
}

// Rows 1 to 6 fail; the fourth failure exceeds the allowance of 3, so the item stops with 4
// errors, no row written, and the message sent once to OnMessage and logged once.
TEST_F(GridDataConverterTest, AllowanceOfThreeStopsAfterTheFourthFailedRow)
{
    for (int row = 1; row <= 6; ++row)
        setRow(row, {"bad", "x"});
    misc.ErrorsToAllow = 3;
    std::vector<std::string> messages;
    converter.Status().OnMessage = [&](TConvertStatus &status) {
        messages.push_back(status.Message);
    };
    TLogCapture log;
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 4);
    EXPECT_EQ(converter.Status().RowCount, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Maxinum error count (3) exceeded. "});
    EXPECT_EQ(log.Count("[info]\tMaxinum error count (3) exceeded. "), 1);
}

// 30 rows with 25 failing: the per-row debug trace appears for only 20 failures, followed by a
// single "Error Count>20" line, and the "[error] Document rejected" line appears 5 times.
TEST_F(GridDataConverterTest, TwentyFiveWriteFailuresAreTracedWithinTheLogLimits)
{
    TMemoryDatabase::Tables["t"] = NumberedRows(30);
    for (int row = 1; row <= 25; ++row)
        setRow(row, {"bad", "x"});
    misc.ErrorsToAllow = 0;
    TLogCapture log;
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 25);
    EXPECT_EQ(log.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row "),
              20);
    EXPECT_EQ(log.Count("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"), 1);
    EXPECT_EQ(log.Count("[error]\tDocument rejected"), 5);
}

TEST_F(GridDataConverterTest, RowFailuresCarryTheirTexts)
{
    // Row 2 is rejected by the writer, row 4 fails while its field is set, and the reader fails to
    // read row 6, column 1.
    setRow(2, {"bad", " padded "});
    setRow(4, {"4", "unsettable"});
    source.Reader->FailValueRow = 6;
    source.Reader->FailValueColumn = 1;
    converter.Convert();
    ASSERT_EQ(errors.size(), 4u);
    // The write error lists each column with its value trimmed: " padded " appears as "padded"
    // with Length 6.
    EXPECT_EQ(errors[0], "Write Data Error, at:  Row 2\r\n"
                         "Col: 0  Value: bad  Length: 3\r\n"
                         "Col: 1  Value: padded  Length: 6\r\n"
                         "\r\nDocument rejected");
    EXPECT_EQ(
        errors[1],
        "Set Value Error, at  Row 4, Col: 1 [name], Value: unsettable\r\nCannot set field 1");
    EXPECT_EQ(errors[2], "Read Data Error, at:  Row 6\r\nCannot read the value");
    // The bad-file notice gives record index 11, one past the 10 rows, and is not counted: 3
    // errors, and 10 − 3 = 7 rows written.
    EXPECT_EQ(errors[3], "On record index 11, Please see the Bad File: " + folder + "/t_bad.csv.");
    EXPECT_EQ(converter.Status().ErrorCount, 3);
    EXPECT_EQ(converter.Status().RowCount, 7);
    // The write and set-value failures go to the bad-row file; the read failure does not.
    EXPECT_EQ(ReadFile(folder + "/t_bad.csv"),
              "\xEF\xBB\xBF\"bad\",\" padded \"\r\n\"4\",\"unsettable\"\r\n");
}

// Part skips 2 rows and takes 4, so rows 3 to 6 are written.
TEST_F(GridDataConverterTest, PartSelectionConvertsTheWindowOfRows)
{
    rows.LoadRowsType = "Part";
    rows.LoadRows = 4;
    rows.SkipRows = 2;
    converter.Convert();
    ASSERT_EQ(writer().Records.size(), 4u);
    EXPECT_EQ(writer().Records.front()[0], "3");
    EXPECT_EQ(writer().Records.back()[0], "6");
    EXPECT_EQ(converter.Status().RowCount, 4);
}

// Lower-case "part" still selects the window; skipping 10 of 10 rows throws before any row is
// converted.
TEST_F(GridDataConverterTest, PartSelectionSkippingEveryRowFails)
{
    rows.LoadRowsType = "part";
    rows.LoadRows = 4;
    rows.SkipRows = 10;
    try {
        converter.Convert();
        FAIL() << "no failure";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Error: Skip rows (10) >= Total rows (10)");
    }
}

// With "All", every row is written and SkipRows is ignored.
TEST_F(GridDataConverterTest, SkipRowsHaveNoEffectWhenAllRowsAreTaken)
{
    rows.LoadRowsType = "All";
    rows.SkipRows = 5;
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 10u);
}

// A reader that cannot count reports a total of -1 at start, and the total becomes 10 once the
// reader has reached its end.
TEST_F(GridDataConverterTest, UncountedSourceIsConvertedToItsEnd)
{
    source.Reader->Countable = false;
    int totalAtStart = 0;
    converter.Status().OnStart = [&](TConvertStatus &status) { totalAtStart = status.TotalRows; };
    converter.Convert();
    EXPECT_EQ(totalAtStart, -1);
    EXPECT_EQ(writer().Records.size(), 10u);
    EXPECT_EQ(converter.Status().TotalRows, 10);
}

// One destination field against two read columns throws, and the reader is still closed once.
TEST_F(GridDataConverterTest, WriterWithTooFewFieldsFailsTheItem)
{
    dest.DestFieldNames = TStringList{"id"};
    try {
        converter.Convert();
        FAIL() << "no failure";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  "ReadColumnCount: 2 > WriteColumnCount: 1, SourceOptions.SelectedColumnCount: "
                  "2, SourceOptions.OriginColumnCount: 2. ");
    }
    EXPECT_EQ(source.Reader->CloseCount, 1);
}

// ProcessMessages runs once per row here; a stop on the third call ends the item after 3 rows, and
// TotalRows keeps the counted 10.
TEST_F(GridDataConverterTest, StopEndsTheItemAfterTheCurrentRowWithoutFixingTheTotal)
{
    int rowsSeen = 0;
    converter.ProcessMessages = [&] {
        if (++rowsSeen == 3)
            converter.Stop();
    };
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 3u);
    EXPECT_EQ(converter.Status().RowCount, 3);
    EXPECT_EQ(converter.Status().TotalRows, 10);
    EXPECT_TRUE(converter.IsStopped());
}

// The reader fails to move past row 4 after 4 rows are written; this counts as one read error, and
// the item ends without reaching row 5.
TEST_F(GridDataConverterTest, ReaderThatCannotMoveOnEndsTheItem)
{
    source.Reader->FailNextAtRow = 4;
    misc.ErrorsToAllow = 0;
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 4u);
    EXPECT_EQ(converter.Status().ErrorCount, 1);
    EXPECT_EQ(errors.front(), "Read Data Error, at:  Row 4\r\nLost connection to the server");
}

// With batches of 4, rows 2 and 3 fail in the first batch, so its text reports 2 rejected; row 10
// fails in the third batch, giving 3 errors, 7 rows written and all three rows in the bad-row file
// in order.
TEST_F(GridDataConverterTest, BatchWriterReportsRejectedRowsPerBatch)
{
    writer().Batch = true;
    writer().BatchSize = 4;
    setRow(2, {"bad", "b2"});
    setRow(3, {"bad", "b3"});
    setRow(10, {"bad", "b10"});
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 7u);
    EXPECT_EQ(converter.Status().ErrorCount, 3);
    EXPECT_EQ(converter.Status().RowCount, 7);
    EXPECT_EQ(errors[0], "Batch Write Error\r\n2 documents rejected");
    EXPECT_EQ(ReadFile(folder + "/t_bad.csv"),
              "\xEF\xBB\xBF\"bad\",\"b2\"\r\n\"bad\",\"b3\"\r\n\"bad\",\"b10\"\r\n");
}

// The batch's text already ends with the row's message, so the reported error holds that message
// once.
TEST_F(GridDataConverterTest, ABatchWithOneRejectedRowShowsTheServersMessageOnce)
{
    writer().Batch = true;
    writer().BatchSize = 4;
    // The rejected row's text ends with the message the batch fails with.
    writer().BatchText = "Write Data Error, at:  Row 2\r\n1 documents rejected";
    setRow(2, {"bad", "b2"});
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Write Data Error, at:  Row 2\r\n1 documents rejected");
}

// Three items share one destination: only the first runs BeforeWork, only the last runs AfterWork,
// and 10 + 2 + 10 = 22 records reach the writer.
TEST_F(GridDataConverterTest, LaterItemsOfASharedDestinationKeepItsWriterOpen)
{
    TMemoryDatabase::Tables["u"] = NumberedRows(2);
    const char *tables[] = {"t", "u", "t"};
    for (int k = 0; k < 3; ++k) {
        source.Table = tables[k];
        dest.IsNTo1 = true;
        dest.IsFirstItem = k == 0;
        dest.IsLastItem = k == 2;
        converter.Convert();
    }
    EXPECT_EQ(writer().BeforeWorkCount, 1);
    EXPECT_EQ(writer().AfterWorkCount, 1);
    EXPECT_EQ(writer().Records.size(), 22u);
}

// The "_id"/"title" map is kept while items read "id"/"name"; item "v" reads "id"/"label" and is
// written under its own column names; 10 + 2 + 1 = 13 records.
TEST_F(GridDataConverterTest, LaterItemsOfASharedDestinationKeepTheFieldMapWhileTheShapeHolds)
{
    TMemoryDatabase::Tables["u"] = NumberedRows(2);
    TMemoryDatabase::Tables["v"] = NumberedRows(1);
    dest.DestFieldNames = TStringList{"_id", "title"};
    struct TItem
    {
        const char *Table;
        TStringList Columns;
        TStringList FieldsWritten;
    };
    const TItem items[] = {{"t", {"id", "name"}, {"_id", "title"}},
                           {"u", {"id", "name"}, {"_id", "title"}},
                           {"v", {"id", "label"}, {"id", "label"}}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(items[k].Table);
        source.Table = items[k].Table;
        source.Reader->Columns = items[k].Columns;
        dest.IsNTo1 = true;
        dest.IsFirstItem = k == 0;
        dest.IsLastItem = k == 2;
        converter.Convert();
        EXPECT_EQ(writer().Fields, items[k].FieldsWritten);
    }
    EXPECT_EQ(writer().Records.size(), 13u);
}
