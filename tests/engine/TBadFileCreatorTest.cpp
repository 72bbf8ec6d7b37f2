/*
 * Tests the bad-row file writer, which writes rows rejected from a reader into the CSV file named
 * by the reader's BadFile. Every test follows the same order: Prepare with the reader,
 * StartCreate, then WriteRow for the reader's current row or AppendText for ready-made CSV lines,
 * and Finish. The expected files begin with a UTF-8 byte-order mark and quote every value,
 * doubling inner quotes and ending each record with CR LF. The tests also cover the ".bak" copy of
 * an older file, the fallback to the documents folder when the folder cannot be written, and the
 * "-2" name given to a second run that writes at the same time.
 */
#include "EngineTestDoubles.h"
#include "TestSupport.h"
#include "UBadFileCreator.h"
#include "UFileUtils.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 byte-order mark that each expected file starts with.
const std::string Bom = "\xEF\xBB\xBF";

} // namespace

TEST(TBadFileCreator, QuotesAreDoubledAndLineBreaksKeptInsideTheQuotes)
{
    const std::string folder = MakeTempFolder("badfile-quotes");
    TMemoryReader reader;
    reader.BadFile = folder + "/t_bad.csv";
    // The CR LF and the lone LF stay raw inside the quoted value, so only the record end lies
    // outside quotes.
    reader.Rows = {{"say \"hi\"", "two\r\nlines\n"}};
    reader.Open();
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.Finish();
    // offset 0: byte-order mark; then one record: "say ""hi""","two CR LF lines LF" CR LF
    EXPECT_EQ(ReadFile(reader.BadFile), Bom + "\"say \"\"hi\"\"\",\"two\r\nlines\n\"\r\n");
}

TEST(TBadFileCreator, RejectedRowReplacesOlderFileAndKeepsItWholeAsBackup)
{
    const std::string folder = MakeTempFolder("badfile-backup");
    TMemoryReader reader;
    reader.BadFile = folder + "/t_bad.csv";
    reader.Rows = {{"1", "a"}};
    WriteFile(reader.BadFile, "old content");
    reader.Open();
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.Finish();
    // HasRows is set once a row is written; the older file moves whole to ".bak" and the new file
    // holds only this run's row.
    EXPECT_TRUE(creator.HasRows);
    EXPECT_EQ(ReadFile(reader.BadFile), Bom + "\"1\",\"a\"\r\n");
    EXPECT_EQ(ReadFile(reader.BadFile + ".bak"), "old content");
}

TEST(TBadFileCreator, ItemWithoutRejectedRowsMovesOlderFileToBackup)
{
    const std::string folder = MakeTempFolder("badfile-clean");
    TMemoryReader reader;
    reader.BadFile = folder + "/t_bad.csv";
    WriteFile(reader.BadFile, "rows of an earlier run");
    // No row is written, so the reader is never opened; Finish still moves the older file to
    // ".bak" and leaves no file under the original name.
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.Finish();
    EXPECT_FALSE(FileExists(reader.BadFile));
    EXPECT_EQ(ReadFile(reader.BadFile + ".bak"), "rows of an earlier run");
}

TEST(TBadFileCreator, UnwritableFolderFallsBackToDocumentsFolder)
{
    const std::string folder = MakeTempFolder("badfile-fallback");
    // A regular file where the folder should be: nothing can be created below it.
    WriteFile(folder + "/blocked", "");
    TMemoryReader reader;
    reader.BadFile = folder + "/blocked/orders_bad.csv";
    reader.Rows = {{"1", "a"}};
    reader.Open();
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.Finish();
    // The fallback keeps the file name "orders_bad.csv" and places it under the documents folder
    // in the subfolder named here.
    const std::string expected = GetDocumentsFolder() + "/Tarvelox/orders_bad.csv";
    EXPECT_EQ(creator.FileName, expected);
    EXPECT_EQ(ReadFile(expected), Bom + "\"1\",\"a\"\r\n");
}

TEST(TBadFileCreator, HeaderLineOnlyForSourcesThatNameTheirColumns)
{
    const std::string folder = MakeTempFolder("badfile-header");
    TMemoryReader reader;
    // With HasHeaderRow set, the column names are written first as a quoted line, and the quote
    // inside "na\"me" is doubled as well.
    reader.HasHeaderRow = true;
    reader.Columns = TStringList{"id", "na\"me"};
    reader.BadFile = folder + "/t_bad.csv";
    reader.Rows = {{"1", "a"}};
    reader.Open();
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.Finish();
    EXPECT_EQ(ReadFile(reader.BadFile), Bom + "\"id\",\"na\"\"me\"\r\n\"1\",\"a\"\r\n");
}

TEST(TBadFileCreator, AppendedBatchRowsDoNotDisplaceEarlierRows)
{
    const std::string folder = MakeTempFolder("badfile-append");
    TMemoryReader reader;
    reader.BadFile = folder + "/t_bad.csv";
    reader.Rows = {{"1", "a"}, {"2", "b"}};
    reader.Open();
    TBadFileCreator creator;
    creator.Prepare(&reader);
    creator.StartCreate();
    creator.WriteRow();
    // The appended text has no final line break; the file still shows CR LF after "y", before the
    // next written row.
    creator.AppendText("\"7\",\"x\"\r\n\"8\",\"y\"");
    reader.Next();
    creator.WriteRow();
    creator.Finish();
    EXPECT_EQ(ReadFile(reader.BadFile),
              Bom + "\"1\",\"a\"\r\n\"7\",\"x\"\r\n\"8\",\"y\"\r\n\"2\",\"b\"\r\n");
}

// Two runs on sources of the same name, at the same time: neither moves, truncates or removes
// the file the other writes.
TEST(TBadFileCreator, ConcurrentRunsNeverTouchEachOthersFile)
{
    const std::string folder = MakeTempFolder("badfile-concurrent");
    TMemoryReader first;
    first.BadFile = folder + "/orders_bad.csv";
    first.Rows = {{"1", "first"}};
    first.Open();
    TMemoryReader second;
    second.BadFile = first.BadFile;
    second.Rows = {{"2", "second"}};
    second.Open();
    TBadFileCreator writing;
    writing.Prepare(&first);
    writing.StartCreate();
    writing.WriteRow();
    // A run without rejected rows ends while the first still writes.
    TBadFileCreator clean;
    clean.Prepare(&second);
    clean.StartCreate();
    clean.Finish();
    // A run with rejected rows starts while the first still writes.
    TBadFileCreator other;
    other.Prepare(&second);
    other.StartCreate();
    other.WriteRow();
    // The first writer still appends after the other two runs, so its file must stay open under
    // the original name.
    writing.AppendText("\"3\",\"first again\"");
    writing.Finish();
    other.Finish();
    EXPECT_EQ(writing.FileName, folder + "/orders_bad.csv");
    // The later run with rejected rows avoids the name in use by adding "-2" before the extension.
    EXPECT_EQ(other.FileName, folder + "/orders_bad-2.csv");
    EXPECT_EQ(ReadFile(writing.FileName), Bom + "\"1\",\"first\"\r\n\"3\",\"first again\"\r\n");
    EXPECT_EQ(ReadFile(other.FileName), Bom + "\"2\",\"second\"\r\n");
    // The run without rejected rows must not move the file that is in use to ".bak".
    EXPECT_FALSE(FileExists(folder + "/orders_bad.csv.bak"));
}
