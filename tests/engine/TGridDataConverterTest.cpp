/*
 * Runs TGridDataConverter end to end over an in-memory table and a recording writer, checking what
 * each way of ending an item leaves behind. The fixture wires one TConvertItem to its source,
 * destination, row-selection and misc options and hands it to the converter. Each test changes the
 * reader double, the writer double or the options, then calls Convert. It compares the written
 * records, the TConvertStatus counters and callbacks, the captured log and the bad-row file. Error
 * texts reach the test through OnError, in the order they are raised.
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
class TGridDataConverterTest : public testing::Test
{
protected:
    // TMemoryDatabase::Tables is static and outlives each test, so the table is rebuilt here. The
    // bad-row file is placed in a fresh temporary folder so its contents can be read back.
    void SetUp() override
    {
        folder = MakeTempFolder("converter");
        TMemoryDatabase::Tables["t"] = NumberedRows(10);
        source.Table = "t";
        source.Reader->BadFile = folder + "/t_bad.csv";
        item.SourceOptions = &source;
        item.DestOptions = &dest;
        item.RowsSelectOptions = &rows;
        item.MiscOptions = &misc;
        converter.SetConvertItem(&item);
        // Collects every reported error text in order; tests compare these texts one by one.
        converter.Status().OnError = [this](TConvertStatus &status) {
            errors.push_back(status.ErrorText);
        };
    }

    // Rows are numbered from 1 as in the converter's messages, hence row - 1. As the tests below
    // rely on, a first value of "bad" makes the writer double reject the row.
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

TEST_F(TGridDataConverterTest, ConvertsEveryRowOfTheSource)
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
    // The reader is closed exactly once, and with no failed row no bad-row file is created.
    EXPECT_EQ(source.Reader->CloseCount, 1);
    EXPECT_TRUE(log.Has("[debug]\tTGridDataConverter.Init DataReader.Open"));
    EXPECT_TRUE(log.Has("[debug]\tCalcTotalRows: 10"));
    EXPECT_FALSE(FileExists(folder + "/t_bad.csv"));
}

TEST_F(TGridDataConverterTest, NoErrorAllowanceNeverStopsOnErrors)
{
    for (int row = 1; row <= 10; row += 2)
        setRow(row, {"bad", "x"});
    // An allowance of 0 means no limit: rows 1, 3, 5, 7 and 9 fail, the other five are written,
    // and no stop message is set.
    misc.ErrorsToAllow = 0;
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 5);
    EXPECT_EQ(converter.Status().RowCount, 5);
    EXPECT_EQ(converter.Status().Message, "");
}

TEST_F(TGridDataConverterTest, AllowanceOfThreeStopsAfterTheFourthFailedRow)
{
    for (int row = 1; row <= 6; ++row)
        setRow(row, {"bad", "x"});
    // With 3 failures allowed, the fourth failure at row 4 exceeds the allowance. Rows 1 to 4 all
    // failed, so nothing was written, and the message is raised once through OnMessage and logged
    // once.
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

TEST_F(TGridDataConverterTest, TwentyFiveWriteFailuresAreTracedWithinTheLogLimits)
{
    TMemoryDatabase::Tables["t"] = NumberedRows(30);
    for (int row = 1; row <= 25; ++row)
        setRow(row, {"bad", "x"});
    misc.ErrorsToAllow = 0;
    TLogCapture log;
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 25);
    // Of the 25 failures, the first 20 get a debug trace line and one line marks passing 20. Five
    // error lines account for the 25 - 20 failures beyond them.
    EXPECT_EQ(log.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row "),
              20);
    EXPECT_EQ(log.Count("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"), 1);
    EXPECT_EQ(log.Count("[error]\tDocument rejected"), 5);
}

TEST_F(TGridDataConverterTest, RowFailuresCarryTheirTexts)
{
    // Row 2 is rejected by the writer and row 4 fails when its second value is set. The third
    // error is the summary naming the bad-row file.
    setRow(2, {"bad", " padded "});
    setRow(4, {"4", "unsettable"});
    converter.Convert();
    ASSERT_EQ(errors.size(), 3u);
    // The write error lists each column with its value trimmed: " padded " shows as "padded" with
    // length 6.
    EXPECT_EQ(errors[0], "Write Data Error, at:  Row 2\r\n"
                         "Col: 0  Value: bad  Length: 3\r\n"
                         "Col: 1  Value: padded  Length: 6\r\n"
                         "\r\nDocument rejected");
    EXPECT_EQ(
        errors[1],
        "Set Value Error, at  Row 4, Col: 1 [name], Value: unsettable\r\nCannot set field 1");
    EXPECT_EQ(errors[2], "On record index 11, Please see the Bad File: " + folder + "/t_bad.csv.");
    // Two failed rows of ten leave 8 written; the summary error is not counted as a failed row.
    EXPECT_EQ(converter.Status().ErrorCount, 2);
    EXPECT_EQ(converter.Status().RowCount, 8);
    // The bad-row file keeps both failed rows as read, untrimmed, with every value quoted and each
    // line ended by CRLF.
    EXPECT_EQ(ReadFile(folder + "/t_bad.csv"),
              "\xEF\xBB\xBF\"bad\",\" padded \"\r\n\"4\",\"unsettable\"\r\n");
}

// What every item states at its end: read = written + rejected + outcome unknown + skipped.
TEST_F(TGridDataConverterTest, AccountingAddsUpWhateverEndsTheItem)
{
    struct TCase
    {
        const char *Name;
        bool Batch;
        std::vector<int> BadRows;
        int ErrorsToAllow;
        long long Read, Written, Rejected, Skipped;
    };
    // The last case ends after one batch: rows 1 to 4 all fail, and their 4 rejections exceed the
    // allowance of 3. The item ends before row 5 is read, so 4 rows count as read.
    const TCase cases[] = {
        {"clean", false, {}, 50, 10, 10, 0, 0},
        {"rejected rows", false, {2, 5}, 50, 10, 8, 2, 0},
        {"rejected rows in batches", true, {2, 5, 10}, 50, 10, 7, 3, 0},
        // The first batch exceeds the allowance: the item ends there.
        {"allowance exceeded in a batch", true, {1, 2, 3, 4, 5}, 3, 4, 0, 4, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Table, records and allowance are reset per case, because setRow changes and the writer's
        // records persist across Convert calls on this fixture.
        TMemoryDatabase::Tables["t"] = NumberedRows(10);
        for (const int row : c.BadRows)
            setRow(row, {"bad", "x"});
        writer().Batch = c.Batch;
        writer().Records.clear();
        misc.ErrorsToAllow = c.ErrorsToAllow;
        converter.Convert();
        const TConvertStatus &status = converter.Status();
        EXPECT_EQ(status.ReadCount, c.Read);
        EXPECT_EQ(status.RowCount, c.Written);
        EXPECT_EQ(status.ErrorCount, c.Rejected);
        EXPECT_EQ(status.UnknownCount, 0);
        EXPECT_EQ(status.SkippedCount, c.Skipped);
        EXPECT_EQ(static_cast<long long>(writer().Records.size()), c.Written);
        // Holds in every case, for example 10 = 7 written + 3 rejected, or 4 = 0 + 4.
        EXPECT_EQ(status.ReadCount,
                  status.RowCount + status.ErrorCount + status.UnknownCount + status.SkippedCount);
    }
}

TEST_F(TGridDataConverterTest, PartSelectionConvertsTheWindowOfRowsCountedOrNot)
{
    for (const bool countable : {true, false}) {
        SCOPED_TRACE(countable ? "counted" : "not counted");
        source.Reader->Countable = countable;
        writer().Records.clear();
        // Skipping 2 and loading 4 writes rows 3 to 6. Skipped and written rows both count as
        // read, 2 + 4 = 6, whether or not the reader can count.
        rows.LoadRowsType = "Part";
        rows.LoadRows = 4;
        rows.SkipRows = 2;
        converter.Convert();
        ASSERT_EQ(writer().Records.size(), 4u);
        EXPECT_EQ(writer().Records.front()[0], "3");
        EXPECT_EQ(writer().Records.back()[0], "6");
        EXPECT_EQ(converter.Status().RowCount, 4);
        EXPECT_EQ(converter.Status().SkippedCount, 2);
        EXPECT_EQ(converter.Status().ReadCount, 6);
    }
}

TEST_F(TGridDataConverterTest, PartSelectionSkippingEveryRowFailsOnTheOpenedSource)
{
    // Counted only once opened, as a database reader is: the check must wait for the open.
    source.Reader->CountOnlyWhenOpen = true;
    struct TCase
    {
        int SkipRows;
        const char *Message;
    };
    // A skip of 10 or more on a 10-row source, INT_MAX included, fails against the count, and a
    // negative skip fails on its own. Lowercase "part" still selects the window.
    const TCase cases[] = {
        {10, "Error: Skip rows (10) >= Total rows (10)"},
        {2147483647, "Error: Skip rows (2147483647) >= Total rows (10)"},
        {-1, "SkipRows must be 0 or more, not -1"},
    };
    for (const TCase &c : cases) {
        rows.LoadRowsType = "part";
        rows.LoadRows = 4;
        rows.SkipRows = c.SkipRows;
        try {
            converter.Convert();
            ADD_FAILURE() << "no failure for " << c.SkipRows;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
        // The failure comes before the writer's work begins: there are no records and no
        // BeforeWork call.
        EXPECT_TRUE(writer().Records.empty());
        EXPECT_EQ(writer().BeforeWorkCount, 0);
    }
}

TEST_F(TGridDataConverterTest, PartSelectionStartingNearTheEndOfTheRangeOfAnUncountedSource)
{
    source.Reader->Countable = false;
    rows.LoadRowsType = "Part";
    // Skip and load are both INT_MAX, so adding them would leave the int range. Even so, the
    // uncounted source is read to its end: all 10 rows are skipped and none written.
    rows.LoadRows = 2147483647;
    rows.SkipRows = 2147483647;
    converter.Convert();
    EXPECT_TRUE(writer().Records.empty());
    EXPECT_EQ(converter.Status().SkippedCount, 10);
    EXPECT_EQ(converter.Status().ReadCount, 10);
}

TEST_F(TGridDataConverterTest, SkipRowsHaveNoEffectWhenAllRowsAreTaken)
{
    rows.LoadRowsType = "All";
    rows.SkipRows = 5;
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 10u);
}

TEST_F(TGridDataConverterTest, UncountedSourceIsConvertedToItsEnd)
{
    source.Reader->Countable = false;
    int totalAtStart = 0;
    converter.Status().OnStart = [&](TConvertStatus &status) { totalAtStart = status.TotalRows; };
    converter.Convert();
    // An uncounted source starts with a total of -1, and once the item ends the total becomes the
    // 10 rows read.
    EXPECT_EQ(totalAtStart, -1);
    EXPECT_EQ(writer().Records.size(), 10u);
    EXPECT_EQ(converter.Status().TotalRows, 10);
}

// A count taken before the first row bounds the read (rows added while it runs are not taken);
// a reader that ends by itself at the rows it held as it began counts beside the read, and
// its count, whenever it arrives and whatever it says, only shows the progress: the rows read
// are the item's figures.
TEST_F(TGridDataConverterTest, ACountBesideTheReadShowsTheProgressAndBoundsNothing)
{
    struct TCase
    {
        const char *Name;
        bool CountsBeside;
        int CountArrivesAtRow;
        bool Estimated;
        int Written;
        // The total the progress shows before the count arrives, at row 5 and at the end.
        int TotalAtStart, TotalAtRow5, TotalAtEnd;
    };
    // Each case reads 10 rows while the reader counts 6. Counted before the read, 6 bounds it: 6
    // rows are written and 6 is shown throughout. Counted beside and arriving at row 4, the total
    // is -1 until then and 6 at row 5, yet all 10 rows are written and the end total is 10. An
    // estimate shows 6 from the start, flagged as estimated, and is replaced by 10 with the flag
    // cleared.
    const TCase cases[] = {
        {"counted before the first row", false, 0, false, 6, 6, 6, 6},
        {"counted beside, arriving at row 4", true, 4, false, 10, -1, 6, 10},
        {"counted beside, never arriving", true, 0, false, 10, -1, -1, 10},
        {"estimated by the server", true, 0, true, 10, 6, 6, 10},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        writer().Records.clear();
        TMemoryReader &reader = *source.Reader;
        // Counted as 6 of the 10 rows the read gives.
        reader.CountAs = 6;
        reader.CountsBeside = c.CountsBeside;
        reader.CountArrivesAtRow = c.CountArrivesAtRow;
        reader.Estimated = c.Estimated;
        int totalAtStart = 0;
        int totalAtRow5 = 0;
        int rowsSeen = 0;
        converter.Status().OnStart = [&](TConvertStatus &status) {
            totalAtStart = status.TotalRows;
            EXPECT_EQ(status.TotalEstimated, c.Estimated);
        };
        converter.Status().OnProgress = [&](TConvertStatus &status) {
            if (++rowsSeen == 5)
                totalAtRow5 = status.TotalRows;
        };
        converter.Convert();
        const TConvertStatus &status = converter.Status();
        EXPECT_EQ(static_cast<int>(writer().Records.size()), c.Written);
        EXPECT_EQ(totalAtStart, c.TotalAtStart);
        EXPECT_EQ(totalAtRow5, c.TotalAtRow5);
        EXPECT_EQ(status.TotalRows, c.TotalAtEnd);
        EXPECT_FALSE(status.TotalEstimated);
        EXPECT_EQ(status.AccountingText(), "Rows read: " + std::to_string(c.Written) +
                                               " = written " + std::to_string(c.Written) +
                                               " + rejected 0 + outcome unknown 0 + skipped 0");
    }
}

// Stopped while its count is still on its way, an item ends stopped, not failed, with the
// rows it read.
TEST_F(TGridDataConverterTest, AStopBeforeTheCountArrivedEndsTheItemWithItsRows)
{
    source.Reader->CountsBeside = true;
    int rowsSeen = 0;
    // Stopping on the third ProcessMessages call leaves 3 rows read and written.
    converter.ProcessMessages = [&] {
        if (++rowsSeen == 3)
            converter.Stop();
    };
    // A stopped item still returns true. The count never arrived, so the total stays -1 instead of
    // being filled from the rows.
    EXPECT_TRUE(converter.Convert());
    EXPECT_TRUE(converter.IsStopped());
    EXPECT_EQ(converter.Status().TotalRows, -1);
    EXPECT_EQ(converter.Status().AccountingText(),
              "Rows read: 3 = written 3 + rejected 0 + outcome unknown 0 + skipped 0");
}

TEST_F(TGridDataConverterTest, WriterWithTooFewFieldsFailsTheItem)
{
    // Two source columns cannot go into one destination field. The item fails with the counts in
    // its message, and the reader is still closed once.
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

TEST_F(TGridDataConverterTest, StopEndsTheItemAfterTheCurrentRowWithoutFixingTheTotal)
{
    int rowsSeen = 0;
    converter.ProcessMessages = [&] {
        if (++rowsSeen == 3)
            converter.Stop();
    };
    converter.Convert();
    EXPECT_EQ(writer().Records.size(), 3u);
    EXPECT_EQ(converter.Status().RowCount, 3);
    // After a stop the counted total of 10 is left as it is, though only 3 rows were written.
    EXPECT_EQ(converter.Status().TotalRows, 10);
    EXPECT_TRUE(converter.IsStopped());
}

// A source that fails to read fails the item: the rows read before are still written, the
// broken row is no "failed row", and nothing commits the run.
TEST_F(TGridDataConverterTest, ReadFailureFailsTheItemAfterWritingWhatWasRead)
{
    struct TCase
    {
        const char *Name;
        bool Batch;
        int FailNextAtRow, FailValueRow;
        const char *Error;
        long long Written, Skipped;
    };
    // Failing when moving from row 4 leaves rows 1 to 4 written. Failing on row 6's second value
    // leaves rows 1 to 5 written and row 6 counted as skipped, 6 read in all. A read failure adds
    // nothing to ErrorCount.
    const TCase cases[] = {
        {"moving on", false, 4, 0, "Read Data Error, at:  Row 4\r\nLost connection to the server",
         4, 0},
        {"moving on, batched", true, 4, 0,
         "Read Data Error, at:  Row 4\r\nLost connection to the server", 4, 0},
        {"a value", false, 0, 6, "Read Data Error, at:  Row 6\r\nCannot read the value", 5, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Errors, records and the writer's work counters are reset so each case's checks see only
        // its own run.
        errors.clear();
        writer().Records.clear();
        writer().Batch = c.Batch;
        writer().AfterWorkCount = 0;
        writer().AbortWorkCount = 0;
        source.Reader->FailNextAtRow = c.FailNextAtRow;
        source.Reader->FailValueRow = c.FailValueRow;
        source.Reader->FailValueColumn = 1;
        misc.ErrorsToAllow = 0;
        EXPECT_THROW(converter.Convert(), Exception);
        EXPECT_EQ(static_cast<long long>(writer().Records.size()), c.Written);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.Error);
        const TConvertStatus &status = converter.Status();
        EXPECT_EQ(status.ErrorCount, 0);
        EXPECT_EQ(status.RowCount, c.Written);
        EXPECT_EQ(status.SkippedCount, c.Skipped);
        EXPECT_EQ(status.ReadCount, c.Written + c.Skipped);
        // A failed item aborts the writer's work once, as the last item, and never commits it.
        EXPECT_EQ(writer().AfterWorkCount, 0);
        EXPECT_EQ(writer().AbortWorkCount, 1);
        EXPECT_TRUE(writer().AbortedAsLastItem);
    }
}

// The connection broke while rows were on their way: they are "outcome unknown", kept in the
// bad-row file with that reason, and the item ends at once instead of failing row after row.
TEST_F(TGridDataConverterTest, LostConnectionEndsTheItemWithItsRowsOfUnknownOutcome)
{
    struct TCase
    {
        const char *Name;
        bool Batch;
        long long Written, Unknown;
    };
    // Rows 1 to 4 go out as the first batch; row 6 breaks the second.
    const TCase cases[] = {{"row by row", false, 5, 1}, {"batched", true, 4, 4}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryDatabase::Tables["t"] = NumberedRows(10);
        setRow(6, {"6", "lost"});
        errors.clear();
        writer().Records.clear();
        writer().Batch = c.Batch;
        // A large allowance shows that the loss, not the error limit, ends the item.
        misc.ErrorsToAllow = 1000;
        TLogCapture log;
        EXPECT_THROW(converter.Convert(), Exception);
        const TConvertStatus &status = converter.Status();
        // Row by row, rows 1 to 5 are written and row 6 is unknown. Batched, the first batch of 4
        // is written and the whole second batch of 4 (rows 5 to 8) is unknown.
        EXPECT_EQ(status.RowCount, c.Written);
        EXPECT_EQ(status.UnknownCount, c.Unknown);
        EXPECT_EQ(status.ErrorCount, 0);
        EXPECT_EQ(status.ReadCount, c.Written + c.Unknown);
        EXPECT_EQ(log.Count("[error]\tConnection reset by peer"), 1)
            << "one line for the whole loss";
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("Outcome unknown"), std::string::npos) << errors.front();
        const std::string badRows = ReadFile(folder + "/t_bad.csv");
        // The bad-row file keeps the row's values and adds the reason as one more quoted column.
        EXPECT_NE(badRows.find("\"6\",\"lost\",\"outcome unknown: Connection reset by peer\""),
                  std::string::npos)
            << badRows;
    }
}

TEST_F(TGridDataConverterTest, OnlyACompletedItemCommitsItsWork)
{
    struct TCase
    {
        const char *Name;
        int ErrorsToAllow;
        bool Stop;
        int AfterWork, AbortWork;
    };
    // Two rows fail in each case. An allowance of 5 completes the item and commits once, an
    // allowance of 1 is exceeded and aborts, and a stop at the first call also aborts.
    const TCase cases[] = {{"completed with rejected rows", 5, false, 1, 0},
                           {"error allowance exceeded", 1, false, 0, 1},
                           {"stopped", 5, true, 0, 1}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryDatabase::Tables["t"] = NumberedRows(10);
        setRow(2, {"bad", "x"});
        setRow(3, {"bad", "x"});
        writer().AfterWorkCount = 0;
        writer().AbortWorkCount = 0;
        misc.ErrorsToAllow = c.ErrorsToAllow;
        // Replaced for each case, so a stop from one case does not carry over to the next.
        converter.ProcessMessages = [&] {
            if (c.Stop)
                converter.Stop();
        };
        converter.Convert();
        EXPECT_EQ(writer().AfterWorkCount, c.AfterWork);
        EXPECT_EQ(writer().AbortWorkCount, c.AbortWork);
    }
}

TEST_F(TGridDataConverterTest, BadRowFileThatCannotBeWrittenFailsTheItem)
{
    // A regular file where the folders should be, here and in the documents folder's place:
    // nothing can be created below either.
    WriteFile(folder + "/blocked", "");
    source.Reader->BadFile = folder + "/blocked/t_bad.csv";
    const std::string home = getenv("HOME");
    setenv("HOME", (folder + "/blocked/home").c_str(), 1);
    setRow(3, {"bad", "x"});
    std::string message;
    try {
        converter.Convert();
    } catch (const Exception &error) {
        message = error.Message();
    }
    // HOME is restored before any check, so later tests see the real value whatever this one
    // found.
    setenv("HOME", home.c_str(), 1);
    EXPECT_NE(message.find("Cannot write the bad-row file \"" + folder + "/blocked/t_bad.csv\""),
              std::string::npos)
        << message;
    // The failed row 3 is still counted as rejected.
    EXPECT_EQ(converter.Status().ErrorCount, 1);
}

TEST_F(TGridDataConverterTest, BatchWriterReportsRejectedRowsPerBatch)
{
    // With batches of 4, rows 2 and 3 fall in the first batch and row 10 in the third. The first
    // batch's error reports its 2 rejections, and all three rows reach the bad-row file in order.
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

TEST_F(TGridDataConverterTest, ABatchWithOneRejectedRowShowsTheServersMessageOnce)
{
    writer().Batch = true;
    writer().BatchSize = 4;
    // The rejected row's text ends with the message the batch fails with.
    writer().BatchText = "Write Data Error, at:  Row 2\r\n1 documents rejected";
    setRow(2, {"bad", "b2"});
    converter.Convert();
    EXPECT_EQ(converter.Status().ErrorCount, 1);
    ASSERT_FALSE(errors.empty());
    // The row text already ends with the batch message, so the error shows that message once.
    EXPECT_EQ(errors[0], "Write Data Error, at:  Row 2\r\n1 documents rejected");
}

TEST_F(TGridDataConverterTest, LaterItemsOfASharedDestinationKeepItsWriterOpen)
{
    TMemoryDatabase::Tables["u"] = NumberedRows(2);
    // Three items go into one destination: t, u and t give 10 + 2 + 10 = 22 records. BeforeWork
    // runs only on the first item and AfterWork only on the last.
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

TEST_F(TGridDataConverterTest, LaterItemsOfASharedDestinationKeepTheFieldMapWhileTheShapeHolds)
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
    // t and u share the columns id and name, so the destination names _id and title hold for both.
    // v brings id and label, and its rows are written under those source names. In all, 10 + 2 + 1
    // = 13 records.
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
