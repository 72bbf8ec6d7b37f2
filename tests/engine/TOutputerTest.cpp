/*
 * Tests the outputs that show a conversion's progress and results: a log file writer, the progress
 * step and monitor texts, and TConvertStatus::FixTotal. It also covers the progress outputer's
 * summary and two batch outputers that fill a counter or a grid row per item. Outputers attach to
 * a TConvertStatus and react to its Start, DoProgress, DoError and End calls. Time comes from a
 * hand-set clock, so elapsed and remaining times are exact.
 */
#include "EngineTestDoubles.h"
#include "TestSupport.h"
#include "UConvertStatus.h"
#include "UGridBatchOutputer.h"
#include "ULogConvertOutputer.h"
#include "UProgressBatchOutputer.h"
#include "UProgressConvertOutputer.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

namespace {

// A clock the test sets by hand.
struct TFakeClock
{
    double now = 100000;
    TConvertStatus::Clock clock()
    {
        return [this] { return now; };
    }
};

// The log file's lines without their "[timestamp] " prefix.
std::vector<std::string> logLines(const std::string &fileName)
{
    std::vector<std::string> lines;
    TStringList list;
    list.SetText(ReadFile(fileName));
    // Every line must start with a bracketed date and a time with milliseconds; the stamp is
    // checked on each line, then stripped.
    const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    for (const std::string &line : list) {
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
}

struct TMemoDouble : IMemoDisplay
{
    std::vector<std::string> lines;
    void Clear() override { lines.clear(); }
    void AddLine(const std::string &text) override { lines.push_back(text); }
};

struct TGridDouble : IBatchGrid
{
    // Stored row first while the interface takes the column first, so CellText and SetCellText
    // swap the indexes.
    std::vector<std::vector<std::string>> cells; // [row][column]
    TStringList listItems;
    int listIndex = -1;
    int RowCount() const override { return static_cast<int>(cells.size()); }
    std::string CellText(int column, int row) const override { return cells[row][column]; }
    void SetCellText(int column, int row, const std::string &text) override
    {
        cells[row][column] = text;
    }
    TGridColumnKind ColumnKind(int column) const override
    {
        // Only column 3 is a list column, the destination column the grid test passes to Setup.
        return column == 3 ? TGridColumnKind::List : TGridColumnKind::Text;
    }
    TStringList ListItems(int) const override { return listItems; }
    void AddListItem(int, const std::string &text) override { listItems.Add(text); }
    void SetCellListIndex(int, int, int index) override { listIndex = index; }
};

} // namespace

TEST(TLogConvertOutputer, EndOfItemWritesDescriptionsAndRowCount)
{
    const std::string logFile = MakeTempFolder("log-outputer") + "/run.log";
    TFakeClock clock;
    TConvertStatus status;
    status.Now = clock.clock();
    TLogConvertOutputer outputer;
    outputer.SetLogFileName(logFile);
    outputer.SetStatus(&status);
    outputer.Attach();
    status.SourceDesc = "From Table: shop.orders";
    status.DestDesc = "Collection: orders";
    status.Start();
    status.RowCount = 3;
    // The first End logs both descriptions and the 3 rows in 1234 ms.
    clock.now += 1234;
    status.End();
    status.ErrorCount = 2;
    status.RowCount = 8;
    status.SourceDesc.clear();
    status.ErrorText = "Write Data Error, at:  Row 4";
    // The second End, after an error, logs no description lines. The clock has not moved, so the
    // elapsed time is again 1.234 s, and the 2 failed rows are added to the line.
    status.DoError();
    status.End();
    EXPECT_EQ(logLines(logFile),
              (std::vector<std::string>{"From Table: shop.orders", "Collection: orders",
                                        "3 records    Elapsed: 00:00:01.234",
                                        "Write Data Error, at:  Row 4",
                                        "8 records    Elapsed: 00:00:01.234.  2 rows can not "
                                        "convert."}));
}

TEST(TProgressConvertOutputer, StepFollowsTheTotalUpToTheCap)
{
    // Totals below 100, unknown (-1) included, step by 1; 100 to 999 step by 10; 1000 to 10000
    // step by 100. Above that the step is a hundredth of the total, 50000 giving 500, up to the
    // cap, so 250000 stops at 1000.
    const std::pair<int, int> cases[] = {{-1, 1},      {50, 1},       {99, 1},     {100, 10},
                                         {999, 10},    {1000, 100},   {9999, 100}, {10000, 100},
                                         {50000, 500}, {250000, 1000}};
    for (const auto &[total, step] : cases)
        EXPECT_EQ(ProgressStepByTotal(total, 1000), step) << total;
    // A count near the integer limit (a huge table's row count) rounds up without overflow.
    EXPECT_EQ(ProgressStepByTotal(INT_MAX, INT_MAX), 21474837);
    // 10001 / 100 = 100.01, rounded up to 101.
    EXPECT_EQ(ProgressStepByTotal(10001, INT_MAX), 101);
}

TEST(TGUIProgressMonitor, ProgressShowsCountsPercentAndTimesEveryStep)
{
    TFakeClock clock;
    TGUIProgressMonitor monitor;
    monitor.Now = clock.clock();
    monitor.StartTick = clock.now;
    monitor.SetMax(200);
    monitor.SetStep(10);
    clock.now += 5000;
    // 15 is off the step of 10 and leaves no message. At 50 of 200 rows after 5 s the rate gives
    // 15 s for the other 150 rows, and 25 %.
    monitor.Progress(15);
    EXPECT_EQ(monitor.MessageText(), "");
    monitor.Progress(50);
    EXPECT_EQ(monitor.BarPosition(), 50);
    EXPECT_EQ(monitor.PercentText(), "25 %");
    EXPECT_EQ(monitor.MessageText(),
              "50 records / 200 records    Elapsed: 00:00:05    Remaining: 00:00:15");
}

TEST(TGUIProgressMonitor, UnknownTotalShowsCountWithoutPercentOrRemainingTime)
{
    TFakeClock clock;
    TGUIProgressMonitor monitor;
    monitor.Now = clock.clock();
    monitor.StartTick = clock.now;
    monitor.SetMax(-1);
    clock.now += 3000;
    monitor.Progress(7);
    EXPECT_TRUE(monitor.Unknown());
    // With no total the bar's maximum is one past the position, 8 for 7.
    EXPECT_EQ(monitor.BarMaximum(), 8);
    EXPECT_EQ(monitor.BarPosition(), 7);
    EXPECT_EQ(monitor.PercentText(), "");
    EXPECT_EQ(monitor.MessageText(),
              "7 records / > 7 records    Elapsed: 00:00:03    Remaining: 00:00:00");
    // A step of 0 is raised to 1.
    monitor.SetStep(0);
    EXPECT_EQ(monitor.Step(), 1);
}

// The server's estimate of a table's rows shows as one; once the rows reach it, the count
// shows as past an unknown total, without a percentage or a remaining time made from it.
TEST(TGUIProgressMonitor, AnEstimatedTotalShowsAsOneUntilTheRowsReachIt)
{
    TFakeClock clock;
    TGUIProgressMonitor monitor;
    monitor.Now = clock.clock();
    monitor.StartTick = clock.now;
    monitor.TotalEstimated = true;
    monitor.SetMax(200);
    clock.now += 5000;
    monitor.Progress(50);
    EXPECT_EQ(monitor.PercentText(), "25 %");
    EXPECT_EQ(monitor.MessageText(),
              "50 records / about 200 records    Elapsed: 00:00:05    Remaining: 00:00:15");
    // The count stops showing as a share of the estimate once past it: the bar stays at 200 and
    // the text turns to "> 230" with no percentage.
    monitor.Progress(200);
    monitor.Progress(230);
    EXPECT_EQ(monitor.BarPosition(), 200);
    EXPECT_EQ(monitor.PercentText(), "");
    EXPECT_EQ(monitor.MessageText(),
              "230 records / > 230 records    Elapsed: 00:00:05    Remaining: 00:00:00");
}

// At the end of an item the rows it offered replace an estimated total, rejected ones
// included; a counted total gives way to the rows written only where none was rejected.
TEST(TConvertStatus, FixTotalReplacesAnEstimateWithTheRowsOffered)
{
    struct TCase
    {
        bool Estimated;
        int Total, Written, Rejected, Unknown, Fixed;
    };
    // Estimated totals become the rows offered: 230 + 0 + 0, or 150 + 3 + 2 = 155. A counted 200
    // stays when 3 rows were rejected, and becomes the 150 written when none were.
    const TCase cases[] = {
        {true, 200, 230, 0, 0, 230},
        {true, 200, 150, 3, 2, 155},
        {false, 200, 150, 3, 0, 200},
        {false, 200, 150, 0, 0, 150},
    };
    for (const TCase &c : cases) {
        TConvertStatus status;
        status.TotalRows = c.Total;
        status.TotalEstimated = c.Estimated;
        status.RowCount = c.Written;
        status.ErrorCount = c.Rejected;
        status.UnknownCount = c.Unknown;
        status.FixTotal();
        EXPECT_EQ(status.TotalRows, c.Fixed) << c.Estimated << " " << c.Rejected;
        EXPECT_FALSE(status.TotalEstimated);
    }
}

TEST(TProgressConvertOutputer, EndShowsSummaryAndNotice)
{
    TFakeClock clock;
    TConvertStatus status;
    status.Now = clock.clock();
    TMemoDouble memo;
    TProgressConvertOutputer outputer;
    outputer.Monitor().Now = clock.clock();
    outputer.Setup(nullptr, &memo);
    outputer.SetStatus(&status);
    outputer.Attach();
    status.TotalRows = 50000;
    status.Start();
    EXPECT_EQ(outputer.Monitor().Step(), 500);
    status.RowCount = 40000;
    status.ErrorCount = 2;
    status.ErrorText = "Write Data Error";
    status.Message = "Maxinum error count (1) exceeded. ";
    status.SourceDesc = "From Table: t";
    status.DestDesc = "To Collection: c";
    clock.now += 61000;
    status.End();
    // The summary shows the rows, 61000 ms elapsed, both descriptions and the failed rows. The
    // notice joins a pointer to the log with the status message, and 80 % is 40000 of 50000.
    EXPECT_EQ(memo.lines.back(), "40000 records,    Elapsed: 00:01:01.000.    From Table: t,    "
                                 "To Collection: c.    2 rows can not convert.");
    EXPECT_EQ(outputer.Monitor().NotifyText(),
              "Error, please see log.    Maxinum error count (1) exceeded. ");
    EXPECT_EQ(outputer.Monitor().PercentText(), "80 %");
}

TEST(TProgressBatchOutputer, FailedItemsAreNotCounted)
{
    TProgressBatchOutputer outputer;
    outputer.Setup(nullptr, "tables");
    outputer.Begin();
    outputer.SetItemCount(5);
    for (int i = 1; i <= 5; ++i) {
        outputer.SetSource("t" + std::to_string(i));
        outputer.SetResult(i == 2 ? "Failed" : "Success");
        // Item 2 fails and reports no rows. Done leaves it out, giving 4 of 5, and the 40 passed
        // to End is 4 × 10 rows.
        if (i != 2)
            outputer.SetRows(10);
        outputer.SetDest("c" + std::to_string(i));
    }
    outputer.End(40);
    EXPECT_EQ(outputer.Done(), 4);
    const std::string text = outputer.Monitor().MessageText();
    EXPECT_EQ(text.rfind("4 tables / 5 tables    Elapsed: ", 0), 0u) << text;
    EXPECT_NE(text.find("    Total Records: 40"), std::string::npos) << text;
}

TEST(TGridBatchOutputer, FindsTheSourceRowIgnoringCaseAndFillsItsCells)
{
    TGridDouble grid;
    grid.cells = {{"customers", "old", "9", ""}, {"Orders", "old", "9", ""}};
    TGridBatchOutputer outputer;
    // Column 0 holds the source name, 1 the result, 2 the rows and 3 the destination list. Begin
    // clears the result cells, as cell [0][1] shows.
    outputer.Setup(&grid, 0, 1, 2, 3);
    outputer.Begin();
    EXPECT_EQ(grid.cells[0][1], "");
    // The lookup ignores case: "orders" finds row 1, "Orders".
    outputer.SetSource("orders");
    EXPECT_EQ(outputer.CurrentRow(), 1);
    outputer.SetResult("Partly");
    outputer.SetRows(12);
    outputer.SetDest("orders_c");
    EXPECT_EQ(grid.cells[1][1], "Partly");
    EXPECT_EQ(grid.cells[1][2], "12");
    // The destination is added to the list and selected at index 0.
    EXPECT_EQ(grid.listItems, TStringList{"orders_c"});
    EXPECT_EQ(grid.listIndex, 0);
    EXPECT_EQ(ResultCellColour("Partly"), TResultColour::Purple);
    EXPECT_EQ(ResultCellColour("Skipped"), TResultColour::Olive);
    // What a check came to: differences weigh as a failure, an item not verified is no
    // success either.
    EXPECT_EQ(ResultCellColour("Differs"), TResultColour::Red);
    EXPECT_EQ(ResultCellColour("Not verified"), TResultColour::Olive);
    EXPECT_EQ(ResultCellColour("Not verified, stopped"), TResultColour::Olive);
}

// A total counted beside the read arrives while the rows are read: the bar, the percentage and
// the step follow it from the next progress on.
TEST(TProgressConvertOutputer, ATotalThatArrivesDuringTheRunIsShownFromThen)
{
    TFakeClock clock;
    TConvertStatus status;
    status.Now = clock.clock();
    TProgressConvertOutputer outputer;
    outputer.Monitor().Now = clock.clock();
    outputer.Setup(nullptr, nullptr);
    outputer.SetStatus(&status);
    outputer.Attach();
    status.Start();
    EXPECT_TRUE(outputer.Monitor().Unknown());
    status.RowCount = 30;
    status.DoProgress();
    EXPECT_EQ(outputer.Monitor().MessageText().substr(0, 25), "30 records / > 30 records");
    // Setting TotalRows before the next DoProgress is enough. The step becomes 100 for 1000 rows
    // and the bar's maximum 1000, and 500 rows in 2 s give 50 % and 2 s remaining.
    status.TotalRows = 1000;
    status.RowCount = 500;
    clock.now += 2000;
    status.DoProgress();
    EXPECT_FALSE(outputer.Monitor().Unknown());
    EXPECT_EQ(outputer.Monitor().Step(), 100);
    EXPECT_EQ(outputer.Monitor().BarMaximum(), 1000);
    EXPECT_EQ(outputer.Monitor().PercentText(), "50 %");
    EXPECT_EQ(outputer.Monitor().MessageText(),
              "500 records / 1000 records    Elapsed: 00:00:02    Remaining: 00:00:02");
}
