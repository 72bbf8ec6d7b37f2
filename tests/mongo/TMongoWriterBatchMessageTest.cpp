// The insert message of a batch, byte by byte, and the reading of the server's reply.

#include "UMongoInsertBatch.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (const int value : values)
        result += static_cast<char>(value);
    return result;
}

std::string hex(std::string_view data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Sections of {insert: "c", ordered: false, $db: "db"} with no documents yet.
// clang-format off
std::string commandSection()
{
    return bytes({
        0x00,                                           // 0: section kind 0, the command body
        0x29, 0x00, 0x00, 0x00,                         // 1: body length 41
        0x02, 'i', 'n', 's', 'e', 'r', 't', 0x00,       // 5: string "insert"
        0x02, 0x00, 0x00, 0x00, 'c', 0x00,              // 13: length 2, "c"
        0x08, 'o', 'r', 'd', 'e', 'r', 'e', 'd', 0x00,  // 19: boolean "ordered"
        0x00,                                           // 28: false
        0x02, '$', 'd', 'b', 0x00,                      // 29: string "$db"
        0x03, 0x00, 0x00, 0x00, 'd', 'b', 0x00,         // 34: length 3, "db"
        0x00,                                           // 41: end of the body
    });
}

std::string sequenceHeader(int length)
{
    return bytes({
        0x01,                                           // 42: section kind 1
        length, 0x00, 0x00, 0x00,                       // 43: sequence length
        'd', 'o', 'c', 'u', 'm', 'e', 'n', 't', 's',    // 47: its identifier
        0x00,
    });
}
// clang-format on

// {a: 1} as BSON: 12 bytes.
std::string documentA(int value)
{
    return bytes({0x0C, 0x00, 0x00, 0x00, 0x10, 'a', 0x00, value, 0x00, 0x00, 0x00, 0x00});
}

TWriteOutcome readReply(const PBSONDocument &reply)
{
    TMongoInsertBatch batch;
    TWriteOutcome outcome;
    batch.ReadReply(SaveBSONToBytes(*reply), outcome);
    return outcome;
}

} // namespace

TEST(TMongoWriterBatchMessage, DocumentsFollowTheCommandAsOneSequence)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false);
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(14)));

    auto document = BuildBSONDocument({"a", 1});
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    document->SetElement("a", TVariant::FromInt32(2));
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batch.Count(), 2);
    // Sequence length: 4 (itself) + 10 (identifier) + 2 x 12 (documents) = 38.
    EXPECT_EQ(hex(batch.Bytes()),
              hex(commandSection() + sequenceHeader(38) + documentA(1) + documentA(2)));

    batch.Restart();
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(14)));
}

TEST(TMongoWriterBatchMessage, ADocumentBeyondTheMessageLimitWaitsForTheNextMessage)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false);
    // One document makes a message of 20 + 42 + 15 + 12 = 89 bytes, a second one 101.
    batch.SetLimits(1000, 100);
    auto document = BuildBSONDocument({"a", 1});
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    document->SetElement("a", TVariant::FromInt32(2));
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Overflow);
    EXPECT_EQ(batch.Count(), 1);
    EXPECT_TRUE(batch.HasCarried());
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(26) + documentA(1)));

    batch.Restart();
    batch.AppendCarried();
    EXPECT_FALSE(batch.HasCarried());
    EXPECT_EQ(batch.Count(), 1);
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(26) + documentA(2)));
}

TEST(TMongoWriterBatchMessage, EachDocumentIsFoundWhereItLiesInTheMessage)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false);
    batch.SetLimits(1000, 100);
    auto document = BuildBSONDocument({"a", 1});
    ASSERT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(hex(batch.Document(0)), hex(documentA(1)));
    document->SetElement("a", TVariant::FromInt32(2));
    ASSERT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Overflow);
    EXPECT_THROW(batch.Document(1), Exception) << "the carried document is not in the message";
    batch.Restart();
    EXPECT_THROW(batch.Document(0), Exception);
    batch.AppendCarried();
    EXPECT_EQ(hex(batch.Document(0)), hex(documentA(2)));
    batch.SetLimits(1000, 1000);
    document->SetElement("a", TVariant::FromInt32(3));
    ASSERT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(hex(batch.Document(0)), hex(documentA(2)));
    EXPECT_EQ(hex(batch.Document(1)), hex(documentA(3)));
}

TEST(TMongoWriterBatchMessage, ADocumentLargerThanTheServerTakesIsRefusedAlone)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false);
    batch.SetLimits(11, 48000000);
    auto document = BuildBSONDocument({"a", 1});
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::TooLarge);
    EXPECT_EQ(batch.LastDocumentSize(), 12);
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(14)));
}

TEST(TMongoWriterBatchMessage, RepliesTellRejectedDocumentsByTheirPosition)
{
    auto errors = TVariantArray::Create(varVariant, 2);
    errors->Items()[0].SetDocument(
        BuildBSONDocument({"index", 1, "code", 11000, "errmsg", "E11000 duplicate key"}));
    errors->Items()[1].SetDocument(BuildBSONDocument({"index", 3, "code", 121}));
    const TWriteOutcome outcome = readReply(
        BuildBSONDocument({"n", 2, "writeErrors", TVariant::FromArray(errors), "ok", 1.0}));
    EXPECT_TRUE(outcome.Ok);
    ASSERT_EQ(outcome.WriteErrors.size(), 2u);
    EXPECT_EQ(outcome.WriteErrors[0].Index, 1);
    EXPECT_EQ(outcome.WriteErrors[0].Message, "E11000 duplicate key");
    EXPECT_EQ(outcome.WriteErrors[1].Index, 3);
    EXPECT_EQ(outcome.WriteErrors[1].Message, "write error");
    EXPECT_TRUE(outcome.WriteConcernError.empty());
}

// An entry the reply does not give as a document names no row, so the writer takes the reply
// for broken (the rows' outcome unknown) rather than counting a refused row as written.
TEST(TMongoWriterBatchMessage, AWriteErrorThatIsNoDocumentNamesNoRow)
{
    auto errors = TVariantArray::Create(varVariant, 1);
    errors->Items()[0].SetInt32(7);
    const TWriteOutcome outcome = readReply(
        BuildBSONDocument({"n", 1, "writeErrors", TVariant::FromArray(errors), "ok", 1}));
    ASSERT_EQ(outcome.WriteErrors.size(), 1u);
    EXPECT_EQ(outcome.WriteErrors[0].Index, -1);
    EXPECT_EQ(outcome.WriteErrors[0].Message, "write error");
}

TEST(TMongoWriterBatchMessage, RepliesOfFailedCommandsTakeTheWiresErrorTexts)
{
    struct TCase
    {
        PBSONDocument Reply;
        bool Ok;
        const char *CommandError;
        const char *ConcernError;
    };
    const TCase cases[] = {
        {BuildBSONDocument({"n", 3, "ok", 1}), true, "", ""},
        {BuildBSONDocument({"ok", 0.0, "errmsg", "Invalid namespace"}), false,
         "Command \"insert\" failed: Invalid namespace", ""},
        {BuildBSONDocument({"ok", 0}), false, "Unspecified error with \"insert\"", ""},
        {BuildBSONDocument(
             {"n", 1, "writeConcernError", BuildBSONDocument({"errmsg", "w"}), "ok", 1}),
         true, "", "w"},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.CommandError);
        const TWriteOutcome outcome = readReply(entry.Reply);
        EXPECT_EQ(outcome.Ok, entry.Ok);
        EXPECT_EQ(outcome.CommandError, entry.CommandError);
        EXPECT_EQ(outcome.WriteConcernError, entry.ConcernError);
        EXPECT_TRUE(outcome.WriteErrors.empty());
    }
}

TEST(TMongoWriterBatchMessage, ARowThatCannotJoinTheBatchIsItsOneRejectedRow)
{
    TMongoWriter writer;
    writer.SetFieldNames({"a", "b"});
    writer.BeforeWork();
    ASSERT_TRUE(writer.IsBatch());
    writer.BeginRecord();
    writer.SetValue(0, "1");
    writer.SetValue(1, "x \"y\"");
    try {
        writer.Write();
        FAIL() << "written without a connection";
    } catch (const EMongoNotConnected &error) {
        EXPECT_EQ(error.Message(), "MongoWire: not connected");
    }
    EXPECT_EQ(writer.BatchErrorCount(), 1);
    EXPECT_EQ(writer.BatchErrorRows(), "\"1\",\"x \"\"y\"\"\"");
    EXPECT_EQ(writer.BatchErrorText(), "Write Data Error, at:  Row 1\r\n"
                                       "Col: 0  Value: 1  Length: 1\r\n"
                                       "Col: 1  Value: x \"y\"  Length: 5\r\n"
                                       "MongoWire: not connected");
    // Nothing of the row stays behind for the next batch.
    EXPECT_NO_THROW(writer.Flush());
    EXPECT_EQ(writer.BatchErrorCount(), 0);
}

// A column set twice in a row shows both texts, in the order they were given, whether the
// document kept them as strings, integers or otherwise.
TEST(TMongoWriterBatchMessage, AColumnSetTwiceShowsBothTexts)
{
    TMongoWriter writer;
    writer.SetFieldNames({"a", "b", "c"});
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "5");
    writer.SetValue(0, "6");
    writer.SetValue(1, "first");
    writer.SetValue(1, "");
    writer.SetValue(1, "second");
    writer.SetValue(2, "1.5");
    writer.SetValue(2, "07");
    writer.SetValue(2, "7");
    EXPECT_THROW(writer.Write(), EMongoNotConnected);
    EXPECT_EQ(writer.BatchErrorRows(),
              "\"5\",\"6\",\"first\",\"\",\"second\",\"1.5\",\"07\",\"7\"");
    EXPECT_EQ(writer.BatchErrorText(), "Write Data Error, at:  Row 1\r\n"
                                       "Col: 0  Value: 5  Length: 1\r\n"
                                       "Col: 1  Value: 6  Length: 1\r\n"
                                       "Col: 2  Value: first  Length: 5\r\n"
                                       "Col: 3  Value:   Length: 0\r\n"
                                       "Col: 4  Value: second  Length: 6\r\n"
                                       "Col: 5  Value: 1.5  Length: 3\r\n"
                                       "Col: 6  Value: 07  Length: 2\r\n"
                                       "Col: 7  Value: 7  Length: 1\r\n"
                                       "MongoWire: not connected");
}
