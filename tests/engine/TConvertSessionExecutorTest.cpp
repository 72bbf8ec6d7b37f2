/*
 * Tests the session executor, which runs every item of a conversion session built by the
 * DB-to-Mongo factory over in-memory tables and reports through a log-file outputer. makeSession
 * picks the convert type, points the source's bad-row file into a temp folder and either adds
 * tables to a set's choice list or sets the single table; then it gives the executor the session
 * and outputer. Tests then call Execute and read the log file through lines(), which drops
 * timestamps, and can attach a recording batch outputer, a scripted verifier or a plain outputer.
 * Checks cover the log's summary lines, the order of per-item batch calls, row totals and
 * AllItemsSucceeded.
 */
#include "EngineTestDoubles.h"
#include "TestSupport.h"
#include "UBatchOutputer.h"
#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UConvertTypeOptions.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UItemVerifier.h"
#include "ULogConvertOutputer.h"
#include "USourceSetOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

namespace {

// Records each call as text so tests can check the order of per-item calls; notifications are
// ignored.
struct TRecordingBatchOutputer : TBatchOutputer
{
    std::vector<std::string> calls;
    void SetSource(const std::string &text) override { calls.push_back("source " + text); }
    void SetResult(const std::string &text) override { calls.push_back("result " + text); }
    void SetRows(int count) override { calls.push_back("rows " + std::to_string(count)); }
    void SetDest(const std::string &text) override { calls.push_back("dest " + text); }
    void Begin() override { calls.push_back("begin"); }
    void SetItemCount(int count) override { calls.push_back("items " + std::to_string(count)); }
    void End(int totalRows) override { calls.push_back("end " + std::to_string(totalRows)); }
    void ShowNotify(const std::string &) override {}
};

// A check that answers each item in turn as told; "stop" asks the run to stop while it checks
// and answers Stopped once the request reaches it, as a check that reads rows does.
struct TScriptedVerifier : TItemVerifier
{
    std::vector<std::string> answers;
    std::function<void()> stopTheRun;
    size_t checked = 0;

    // Answers are used in the order items are checked; at() throws std::out_of_range if more items
    // are checked than answers were given.
    TVerifyOutcome Verify(TConvertItem &, int64_t,
                          const std::function<void(const std::string &)> &) override
    {
        const std::string answer = answers.at(checked++);
        if (answer == "throw")
            throw Exception("the server went away");
        if (answer == "stop") {
            stopTheRun();
            // "stop" answers Stopped only when the executor has set StopRequested and it reports
            // the stop made just before.
            return StopRequested && StopRequested() ? TVerifyOutcome::Stopped
                                                    : TVerifyOutcome::Verified;
        }
        return answer == "differs" ? TVerifyOutcome::Differs : TVerifyOutcome::Verified;
    }
};

// A message outputer that is no convert outputer.
struct TPlainOutputer : TOutputer
{
    std::vector<std::string> messages;
    void Attach() override {}
    void Message(const std::string &text) override { messages.push_back(text); }
};

class TConvertSessionExecutorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineTestModels();
        folder = MakeTempFolder("executor");
        logFile = folder + "/run.log";
        outputer.SetLogFileName(logFile);
        // Converted is static and collects converted table names, so it is cleared for each test.
        TEngineTestChoiceOptions::Converted.Clear();
    }

    // A session of the kind over the named in-memory tables (one table for 1-to-1 kinds).
    void makeSession(const std::string &convertType, const std::vector<std::string> &tables)
    {
        session = factory.NewSession(TConvertTypeOptions::CreateFromConvertType(convertType));
        auto &source =
            dynamic_cast<TEngineTestSourceOptions &>(session->SourceSetOptions().SourceOptions());
        source.Reader->BadFile = folder + "/bad.csv";
        // Set session kinds expose a TNItemSourceSetOptions whose choice lists the tables;
        // one-to-one kinds take the first table name.
        if (auto *set = dynamic_cast<TNItemSourceSetOptions *>(&session->SourceSetOptions())) {
            auto &choice = dynamic_cast<TEngineTestChoiceOptions &>(set->Choice());
            for (const std::string &table : tables)
                choice.Items.Add(table);
        } else {
            source.Table = tables.front();
        }
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
    }

    TMemoryWriter &writer()
    {
        return *dynamic_cast<TEngineTestDestOptions &>(session->DestSetOptions().DestOptions())
                    .Writer;
    }

    // The log file's lines without their timestamps.
    std::vector<std::string> lines()
    {
        TStringList list;
        list.SetText(ReadFile(logFile));
        std::vector<std::string> result;
        for (const std::string &line : list) {
            // Multi-line messages continue without a timestamp.
            const size_t stamp = line.rfind("] ", 26);
            result.push_back(line[0] == '[' && stamp != std::string::npos ? line.substr(stamp + 2)
                                                                          : line);
        }
        return result;
    }

    bool hasLine(const std::string &text)
    {
        const auto all = lines();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    std::string folder;
    std::string logFile;
    TDBToMongoSessionObjectFactory factory;
    std::unique_ptr<TConvertSession> session;
    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
};

} // namespace

TEST_F(TConvertSessionExecutorTest, OneToOneSessionReportsRowsWithoutSetSummary)
{
    TMemoryDatabase::Tables["orders"] = NumberedRows(3);
    makeSession("TableToMongoCollection", {"orders"});
    EXPECT_TRUE(executor.Execute());
    const auto all = lines();
    // A one-to-one run writes 7 lines: start, source, destination, count with elapsed time,
    // accounting, total and end, with no set summary.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], "Start Convert");
    EXPECT_EQ(all[1], "From Table: orders");
    EXPECT_EQ(all[2], "To Collection: memory");
    EXPECT_TRUE(
        std::regex_match(all[3], std::regex(R"(3 records    Elapsed: \d\d:\d\d:\d\d\.\d{3})")))
        << all[3];
    EXPECT_EQ(all[4], "Rows read: 3 = written 3 + rejected 0 + outcome unknown 0 + skipped 0");
    EXPECT_EQ(all[5], "Total Convert Records: 3");
    EXPECT_EQ(all[6], "End Convert");
    EXPECT_TRUE(executor.AllItemsSucceeded());
}

TEST_F(TConvertSessionExecutorTest, ItemThatCannotBePreparedFailsAloneAndIsListed)
{
    for (const char *table : {"t1", "t2", "t4", "t5"})
        TMemoryDatabase::Tables[table] = NumberedRows(2);
    // "broken" has no table, so only that item fails; 4 tables × 2 rows = 8 records.
    makeSession("TableSetToMongoCollection", {"t1", "t2", "broken", "t4", "t5"});
    TRecordingBatchOutputer batch;
    executor.SetBatchOutputer(&batch);
    TLogCapture log;
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(writer().Records.size(), 8u);
    EXPECT_TRUE(hasLine("Convert Failed"));
    EXPECT_TRUE(hasLine("ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
    EXPECT_TRUE(hasLine("Table 'broken' doesn't exist"));
    const auto all = lines();
    EXPECT_EQ(all.back(), "broken");
    EXPECT_EQ(all[all.size() - 2], "Failed (partly) tables:");
    EXPECT_EQ(all[all.size() - 3], "Failed (partly) 1 table");
    EXPECT_EQ(all[all.size() - 4], "Succeeded 4 tables");
    EXPECT_EQ(all[all.size() - 5], "Converted 5 tables");
    EXPECT_EQ(all[all.size() - 6], "Total 5 tables");
    EXPECT_EQ(all[all.size() - 7], "End Convert");
    EXPECT_EQ(all[all.size() - 8], "Total Convert Records: 8");
    EXPECT_TRUE(log.Has("[error]\tIn GridDataConverter.Execute, Table 'broken' doesn't exist"));
    EXPECT_TRUE(log.Has("[debug]\tMaybeExceptReason: "));
    EXPECT_EQ(TEngineTestChoiceOptions::Converted, (TStringList{"t1", "t2", "t4", "t5"}));
    EXPECT_EQ(batch.calls[0], "begin");
    EXPECT_EQ(batch.calls[1], "items 5");
    EXPECT_EQ(batch.calls.back(), "end 8");
    // "begin" and "items 5" are calls 0 and 1, and the first two items take four calls each
    // (source, result, rows, dest) at 2 to 9; the failed item starts at 10 and has no rows call
    // before its dest.
    const std::vector<std::string> third(batch.calls.begin() + 10, batch.calls.begin() + 13);
    EXPECT_EQ(third, (std::vector<std::string>{"source broken", "result Failed", "dest target"}));
    EXPECT_FALSE(executor.AllItemsSucceeded());
}

TEST_F(TConvertSessionExecutorTest, SharedDestinationIsOpenedOnceAndClosedOnce)
{
    for (const char *table : {"a", "b", "c"})
        TMemoryDatabase::Tables[table] = NumberedRows(4);
    makeSession("TableSetToMongoCollection", {"a", "b", "c"});
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(writer().BeforeWorkCount, 1);
    EXPECT_EQ(writer().AfterWorkCount, 1);
    EXPECT_EQ(writer().Records.size(), 12u);
    EXPECT_TRUE(hasLine("Total Convert Records: 12"));
    EXPECT_TRUE(executor.AllItemsSucceeded());
}

TEST_F(TConvertSessionExecutorTest, StopDuringSecondItemEndsTheRun)
{
    for (const char *table : {"s1", "s2", "s3", "s4", "s5"})
        TMemoryDatabase::Tables[table] = NumberedRows(5);
    makeSession("TableSetToMongoCollection", {"s1", "s2", "s3", "s4", "s5"});
    int rows = 0;
    // With 5 rows per table, the seventh call is the second row of s2, so the run stops after 7
    // records; s1 and s2 are counted as converted, and s2 is listed as failed.
    executor.Converter().ProcessMessages = [&] {
        if (++rows == 7)
            executor.Stop();
    };
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(hasLine("Stopped"));
    // The stopped item's rows went into the shared destination, and the run says they stay.
    const std::vector<std::string> all = lines();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string &line) {
                                return line.rfind("The run was stopped: the 2 rows written so "
                                                  "far stay in the target",
                                                  0) == 0;
                            }),
              1);
    EXPECT_TRUE(hasLine("Converted 2 tables"));
    EXPECT_TRUE(hasLine("Failed (partly) 1 table"));
    EXPECT_EQ(lines().back(), "s2");
    EXPECT_TRUE(hasLine("Total Convert Records: 7"));
    EXPECT_FALSE(executor.AllItemsSucceeded());
}

// An item's result waits for its check: one the check found differing, could not check or was
// stopped in is no "Success" in the item grid; Stop during a check ends it and the run.
TEST_F(TConvertSessionExecutorTest, AnItemsResultIncludesItsCheckAndStopEndsTheCheck)
{
    for (const char *table : {"v1", "v2", "v3", "v4", "v5"})
        TMemoryDatabase::Tables[table] = NumberedRows(2);
    makeSession("TableSetToMongoCollection", {"v1", "v2", "v3", "v4", "v5"});
    TRecordingBatchOutputer batch;
    executor.SetBatchOutputer(&batch);
    TScriptedVerifier verifier;
    // v1 passes, v2 differs, v3's check throws, and v4's check meets the stop, so v5 is never
    // converted or checked.
    verifier.answers = {"verified", "differs", "throw", "stop", "verified"};
    verifier.stopTheRun = [this] { executor.Stop(); };
    executor.SetVerifier(&verifier);

    EXPECT_TRUE(executor.Execute());

    std::vector<std::string> results;
    for (const std::string &call : batch.calls)
        if (call.rfind("result ", 0) == 0)
            results.push_back(call.substr(7));
    EXPECT_EQ(results, (std::vector<std::string>{"Success", "Differs", "Not verified",
                                                 "Not verified, stopped"}));
    EXPECT_EQ(verifier.checked, 4u) << "the stopped run checks no further item";
    const std::vector<std::string> all = lines();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string &line) {
                                return line.ends_with(": not verified, stopped");
                            }),
              1);
    // v2, v3 and v4 are listed as unverified.
    EXPECT_EQ(executor.UnverifiedItems().Count(), 3);
    EXPECT_TRUE(hasLine("Converted 4 tables"));
    EXPECT_FALSE(executor.AllItemsSucceeded());
}

TEST_F(TConvertSessionExecutorTest, ItemWithFailedRowsIsPartlyAndItsRowsCount)
{
    TMemoryDatabase::Tables["p1"] = NumberedRows(5);
    TMemoryDatabase::Tables["p2"] = NumberedRows(5);
    // Rows 2 and 4 of p2 are rejected, so 5 + 3 = 8 records are written and only p2 is listed as
    // failed.
    TMemoryDatabase::Tables["p2"][1] = {"bad", "x"};
    TMemoryDatabase::Tables["p2"][3] = {"bad", "y"};
    makeSession("TableSetToMongoCollection", {"p1", "p2"});
    TRecordingBatchOutputer batch;
    executor.SetBatchOutputer(&batch);
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(hasLine("Total Convert Records: 8"));
    EXPECT_TRUE(hasLine("Failed (partly) 1 table"));
    EXPECT_EQ(lines().back(), "p2");
    // The last call is "end", so the four calls before it belong to p2, the last item.
    const std::vector<std::string> second(batch.calls.end() - 5, batch.calls.end() - 1);
    EXPECT_EQ(second,
              (std::vector<std::string>{"source p2", "result Partly", "rows 3", "dest target"}));
}

// Each item states its accounting line; the rows a failed item wrote are in the destination
// and in the total.
TEST_F(TConvertSessionExecutorTest, EveryItemAccountsForItsRowsAndFailedItemsCountWhatTheyWrote)
{
    TMemoryDatabase::Tables["p1"] = NumberedRows(5);
    TMemoryDatabase::Tables["p2"] = NumberedRows(5);
    TMemoryDatabase::Tables["p2"][1] = {"bad", "x"};
    makeSession("TableSetToMongoCollection", {"p1", "p2"});
    auto &source =
        dynamic_cast<TEngineTestSourceOptions &>(session->SourceSetOptions().SourceOptions());
    // The reader is shared by both items, so each item stops reading after row 4: p1 writes 4, p2
    // writes 3 with row 2 rejected, and both items fail.
    source.Reader->FailNextAtRow = 4;
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(hasLine("Rows read: 4 = written 4 + rejected 0 + outcome unknown 0 + skipped 0"));
    EXPECT_TRUE(hasLine("Rows read: 4 = written 3 + rejected 1 + outcome unknown 0 + skipped 0"));
    EXPECT_TRUE(hasLine("Total Convert Records: 7"));
    EXPECT_EQ(writer().Records.size(), 7u);
    EXPECT_TRUE(hasLine("Failed (partly) 2 tables"));
}

TEST_F(TConvertSessionExecutorTest, LockedFileErrorAddsAHint)
{
    // The table named "locked" makes the test source fail with I/O error 32, and the log then adds
    // a hint to close the file.
    makeSession("TableToMongoCollection", {"locked"});
    EXPECT_TRUE(executor.Execute());
    const auto all = lines();
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[1], "Convert Failed");
    EXPECT_EQ(all[3], "I/O error 32 ");
    EXPECT_EQ(all[4], "Please close data file if it is opened in other application.");
}

TEST_F(TConvertSessionExecutorTest, OutputerThatIsNoConvertOutputerEndsTheRun)
{
    TMemoryDatabase::Tables["x"] = NumberedRows(1);
    makeSession("TableToMongoCollection", {"x"});
    TPlainOutputer plain;
    // The outputer cannot serve as a convert outputer, so Execute returns false after one message,
    // which is also logged as an error.
    executor.SetOutputer(&plain);
    TLogCapture log;
    EXPECT_FALSE(executor.Execute());
    ASSERT_EQ(plain.messages.size(), 1u);
    EXPECT_TRUE(log.Has("[error]\tIn TConvertSessionExecutor.Execute, " + plain.messages[0]));
    EXPECT_FALSE(executor.AllItemsSucceeded());
}

// A dry run states each reason once with the rows it rejects, keeps nothing in the destination
// or a bad-row file, and fails its item when rows would be rejected; a writer that cannot
// check without storing refuses to run at all.
TEST_F(TConvertSessionExecutorTest, DryRunCountsRejectedRowsByReasonAndKeepsNothing)
{
    TMemoryDatabase::Tables["orders"] = NumberedRows(5);
    // Rows 2 and 4 fail to set column 0, and row 5 is rejected by the writer, so 3 of 5 rows would
    // be rejected and grouped into two reasons.
    TMemoryDatabase::Tables["orders"][1] = {"unsettable", "x"};
    TMemoryDatabase::Tables["orders"][3] = {"unsettable", "y"};
    TMemoryDatabase::Tables["orders"][4] = {"5", "bad"};
    makeSession("TableToMongoCollection", {"orders"});
    writer().CanDryRun = true;
    executor.SetDryRun(true);

    EXPECT_TRUE(executor.Execute());

    EXPECT_TRUE(hasLine("Dry run: 5 rows read, 2 would be written, 3 would be rejected"));
    EXPECT_TRUE(hasLine("Would be rejected: 2 rows: Col: 0 [id]: Cannot set field 0 (first at "
                        "Row 2)"));
    EXPECT_TRUE(hasLine("Would be rejected: 1 row: Document rejected (first at Row 5)"));
    EXPECT_TRUE(writer().Records.empty());
    // A dry run writes no records and creates no bad-row file, yet it still marks the item as
    // failed.
    EXPECT_FALSE(FileExists(folder + "/bad.csv"));
    EXPECT_FALSE(executor.AllItemsSucceeded());

    // The executor is still in dry-run mode; a writer that cannot make a dry run fails the item
    // and writes nothing.
    writer().CanDryRun = false;
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(hasLine("Convert Failed"));
    EXPECT_NE(ReadFile(logFile).find("cannot make a dry run"), std::string::npos);
    EXPECT_TRUE(writer().Records.empty());
    EXPECT_FALSE(executor.AllItemsSucceeded());
}
