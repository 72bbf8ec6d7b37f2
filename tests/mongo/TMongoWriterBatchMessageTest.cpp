// The insert message of a batch, byte by byte, and the reading of the server's reply.

#include "UMongoInsertBatch.h"
#include "UMongoRowValues.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace {

// Builds a byte string from integer values, one char per value, so expected wire bytes can be
// written out as a table; each value is taken modulo 256 by the cast, so only the low byte of a
// length or number lands in the string.
std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (const int value : values)
        result += static_cast<char>(value);
    return result;
}

// Renders each byte as two uppercase hex digits so that a failed comparison shows where the
// messages differ; the cast to unsigned char keeps bytes from 0x80 up from shifting as negative
// values, so 0xC3 gives "C3".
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
    // The kind byte plus a 41-byte body makes the section 42 bytes long, which is why the sequence
    // header's offsets start at 42.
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
    // Only the low byte of the length is set, so these tests keep every sequence under 256 bytes.
    // The identifier "documents" with its terminating zero is 10 bytes, so an empty sequence has
    // length 4 + 10 = 14.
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
    // The 12 bytes are a 4-byte length, type 0x10 (int32), the name "a" with its zero, a 4-byte
    // value and the closing zero: 4 + 1 + 2 + 4 + 1.
    return bytes({0x0C, 0x00, 0x00, 0x00, 0x10, 'a', 0x00, value, 0x00, 0x00, 0x00, 0x00});
}

// Serialises the reply and hands it to a fresh batch's ReadReply; no Start is called, so reading a
// reply here does not depend on a message having been built.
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
    // Right after Start the message holds the command section and an empty sequence, with length
    // 14.
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(14)));

    auto document = BuildBSONDocument({"a", 1});
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    // The first document was encoded into the message when it was appended, so changing the same
    // document afterwards does not alter it: the message below still holds documentA(1).
    document->SetElement("a", TVariant::FromInt32(2));
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batch.Count(), 2);
    // Sequence length: 4 (itself) + 10 (identifier) + 2 x 12 (documents) = 38.
    EXPECT_EQ(hex(batch.Bytes()),
              hex(commandSection() + sequenceHeader(38) + documentA(1) + documentA(2)));

    // Restart drops the documents but keeps the command, so the sequence length returns to 14 and
    // the batch can be filled again without another Start.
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
    // The second document would take the message to 101 bytes, past the limit of 100. It is
    // carried rather than dropped: Count stays 1 and the message bytes keep only the first
    // document.
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Overflow);
    EXPECT_EQ(batch.Count(), 1);
    EXPECT_TRUE(batch.HasCarried());
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(26) + documentA(1)));

    batch.Restart();
    // The carried document is held outside the message, so it can only join after Restart has
    // emptied the sequence. AppendCarried then puts it first and clears HasCarried.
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
    // Document(i) returns the i-th document's bytes as they lie in the message, found by walking
    // the sequence.
    EXPECT_EQ(hex(batch.Document(0)), hex(documentA(1)));
    document->SetElement("a", TVariant::FromInt32(2));
    ASSERT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Overflow);
    // An index beyond the documents in the message throws rather than reaching the carried
    // document.
    EXPECT_THROW(batch.Document(1), Exception) << "the carried document is not in the message";
    batch.Restart();
    EXPECT_THROW(batch.Document(0), Exception);
    batch.AppendCarried();
    EXPECT_EQ(hex(batch.Document(0)), hex(documentA(2)));
    // Raising the message limit to 1000 leaves room for a third document, which then follows the
    // carried one at index 1.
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
    // A document limit of 11 is one byte below documentA's 12, so the document is refused
    // outright. Unlike an overflow, it is not carried: Count stays 0, the message is unchanged,
    // and LastDocumentSize gives its size for the error report.
    batch.SetLimits(11, 48000000);
    auto document = BuildBSONDocument({"a", 1});
    EXPECT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::TooLarge);
    EXPECT_EQ(batch.LastDocumentSize(), 12);
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_EQ(hex(batch.Bytes()), hex(commandSection() + sequenceHeader(14)));
}

TEST(TMongoWriterBatchMessage, RepliesTellRejectedDocumentsByTheirPosition)
{
    // writeErrors is an array of variants; each entry given as a document names the rejected row
    // by its position in the batch through "index".
    auto errors = TVariantArray::Create(varVariant, 2);
    errors->Items()[0].SetDocument(
        BuildBSONDocument({"index", 1, "code", 11000, "errmsg", "E11000 duplicate key"}));
    // This entry has no errmsg, so its message falls back to "write error".
    errors->Items()[1].SetDocument(BuildBSONDocument({"index", 3, "code", 121}));
    const TWriteOutcome outcome = readReply(
        BuildBSONDocument({"n", 2, "writeErrors", TVariant::FromArray(errors), "ok", 1.0}));
    // Ok follows the reply's "ok" field alone: rows refused one by one do not make the command as
    // a whole fail.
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
    // An integer where a document is expected.
    errors->Items()[0].SetInt32(7);
    const TWriteOutcome outcome = readReply(
        BuildBSONDocument({"n", 1, "writeErrors", TVariant::FromArray(errors), "ok", 1}));
    ASSERT_EQ(outcome.WriteErrors.size(), 1u);
    // An index of -1 marks an error that names no row.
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
    // The cases cover "ok" as an integer and as a double; a failure with errmsg, giving the
    // "Command \"insert\" failed:" text; a failure without errmsg, giving the unspecified-error
    // text; and a writeConcernError, whose errmsg goes to WriteConcernError while Ok stays true.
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
    // With no options set after BeforeWork, the writer works in batches, which is what sends
    // Write's failure into the batch error counters below.
    ASSERT_TRUE(writer.IsBatch());
    writer.BeginRecord();
    writer.SetValue(0, "1");
    writer.SetValue(1, "x \"y\"");
    try {
        // Write fails for lack of a connection. The row still counts as one batch error with its
        // values kept for the report, and the exception is rethrown as EMongoNotConnected.
        writer.Write();
        FAIL() << "written without a connection";
    } catch (const EMongoNotConnected &error) {
        EXPECT_EQ(error.Message(), "MongoWire: not connected");
    }
    EXPECT_EQ(writer.BatchErrorCount(), 1);
    // The rejected row is kept as comma-separated quoted texts, with inner quotes doubled: x "y"
    // becomes "x ""y""".
    EXPECT_EQ(writer.BatchErrorRows(), "\"1\",\"x \"\"y\"\"\"");
    EXPECT_EQ(writer.BatchErrorText(), "Write Data Error, at:  Row 1\r\n"
                                       "Col: 0  Value: 1  Length: 1\r\n"
                                       "Col: 1  Value: x \"y\"  Length: 5\r\n"
                                       "MongoWire: not connected");
    // Nothing of the row stays behind for the next batch.
    EXPECT_NO_THROW(writer.Flush());
    // Flush clears the batch errors, so the count returns to 0 and nothing is reported twice.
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
    // Eight SetValue calls give eight entries in call order, the empty text included. The "Col"
    // numbers in the error text below count these entries, not the three columns.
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

namespace {

// Fills size bytes with (index * 31 + seed * 7) mod 251, so different seeds give different
// contents and a piece taken from the wrong value would compare unequal. For seed 1, byte 0 is 7
// and byte 1 is 38.
std::string patterned(size_t size, int seed)
{
    std::string text(size, '\0');
    for (size_t index = 0; index < size; ++index)
        text[index] = static_cast<char>((index * 31 + static_cast<size_t>(seed) * 7) % 251);
    return text;
}

// Concatenates the pieces in order, the bytes a gathered send would put on the wire.
std::string joined(std::span<const std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// Rows of an id and a binary value that lies elsewhere, appended alike to a batch that refers
// to such values and to one that writes them into its message.
struct TTwoBatches
{
    // Encodes with References(), so large values stay where they lie and become separate pieces of
    // the send.
    TMongoInsertBatch Referring;
    // Encodes without references, so every value is copied into the message; it is the reference
    // that Referring is compared against.
    TMongoInsertBatch Writing;
    TStringList Names;
    TMongoRowValues Row;
    // One reference object is shared by every row. Its Bytes are a view into the caller's string,
    // so that string must stay alive as long as a batch refers to it.
    std::shared_ptr<TBsonBytesReference> Value = std::make_shared<TBsonBytesReference>();

    // Both batches get the same namespace and limits, so any difference in their results comes
    // from referring alone.
    TTwoBatches(int64_t maxDocumentSize, int64_t maxMessageSize)
    {
        Names.Add("_id");
        Names.Add("v");
        Row.SetFieldNames(Names, false);
        for (TMongoInsertBatch *batch : {&Referring, &Writing}) {
            batch->Start("db", "c", false);
            batch->SetLimits(maxDocumentSize, maxMessageSize);
        }
    }
    // Puts the same row into both batches and requires equal append results and equal document
    // sizes. Bytes referred to must count toward the limits just as bytes written into the message
    // do.
    TMongoInsertBatch::TAppendResult Append(int id, std::string_view bytes)
    {
        Row.ClearForRow();
        Row.Put(0).SetInt32(id);
        Value->Bytes = bytes;
        Row.Put(1).SetObject(Value);
        const auto referring = Referring.AppendEncoded(
            [this](TMemoryStream &message) { Row.Encode(message, Referring.References()); });
        const auto writing =
            Writing.AppendEncoded([this](TMemoryStream &message) { Row.Encode(message); });
        EXPECT_EQ(referring, writing);
        EXPECT_EQ(Referring.LastDocumentSize(), Writing.LastDocumentSize());
        return referring;
    }
    // The message as it goes out is the same, but for where its large values come from.
    void ExpectSameMessage()
    {
        // The writing batch never refers to anything.
        EXPECT_EQ(Writing.ReferencedBytes(), 0u);
        EXPECT_EQ(Referring.BodySize(), Writing.BodySize());
        // Each referred byte is missing from the referring message and present in the writing one,
        // so the sizes differ by exactly ReferencedBytes.
        EXPECT_EQ(Referring.Bytes().size() + Referring.ReferencedBytes(), Writing.Bytes().size());
        EXPECT_TRUE(joined(Referring.Pieces()) == Writing.Bytes());
        ASSERT_EQ(Referring.Count(), Writing.Count());
        for (int index = 0; index < Writing.Count(); ++index) {
            const std::vector<TBsonElementView> referred = Referring.DocumentElements(index);
            const std::vector<TBsonElementView> written = Writing.DocumentElements(index);
            ASSERT_EQ(referred.size(), 2u);
            ASSERT_EQ(written.size(), 2u);
            EXPECT_EQ(referred[0].Value, written[0].Value);
            EXPECT_EQ(referred[1].Type, TBsonType::Binary);
            // Length and subtype in the message, the bytes where they lie (or, written in,
            // after them).
            if (!referred[1].Referenced.empty()) {
                // A BSON binary value is a 4-byte length and a subtype byte before its data, so a
                // referred value leaves 5 bytes in the message.
                EXPECT_EQ(referred[1].Value.size(), 5u);
            }
            EXPECT_TRUE(std::string(referred[1].Value) + std::string(referred[1].Referenced) ==
                        written[1].Value);
            EXPECT_TRUE(written[1].Referenced.empty());
        }
    }
};

} // namespace

TEST(TMongoWriterBatchMessage, ValuesThatLieElsewhereGoFromThereInTheSameMessage)
{
    TTwoBatches batches(MaxBsonDocumentSize, 48000000);
    const std::string first = patterned(70000, 1);
    const std::string second = patterned(10, 2);
    const std::string third = patterned(100000, 3);
    EXPECT_EQ(batches.Append(1, first), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batches.Append(2, second), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batches.Append(3, third), TMongoInsertBatch::TAppendResult::Added);
    batches.ExpectSameMessage();
    // Even the 10-byte value is referred to, so the batch itself sets no minimum size for
    // referring.
    EXPECT_EQ(batches.Referring.ReferencedBytes(), first.size() + second.size() + third.size());
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(batches.Referring.DocumentElements(index)[1].Referenced.empty());
    // The values' own bytes, not copies of them.
    const std::span<const std::string_view> pieces = batches.Referring.Pieces();
    // Three values give seven pieces: the message before each value, the value, and the message's
    // end, 2 × 3 + 1.
    ASSERT_EQ(pieces.size(), 7u);
    // The pieces at odd positions point at the callers' own strings, so no copy was made.
    EXPECT_EQ(pieces[1].data(), first.data());
    EXPECT_EQ(pieces[3].data(), second.data());
    EXPECT_EQ(pieces[5].data(), third.data());

    batches.Referring.Restart();
    batches.Writing.Restart();
    // Restart drops the references along with the documents.
    EXPECT_EQ(batches.Referring.ReferencedBytes(), 0u);
    batches.ExpectSameMessage();
}

TEST(TMongoWriterBatchMessage, ValuesThatLieElsewhereCountTowardsTheLimits)
{
    // A message holds at most one largest document and 64 KiB of room.
    TTwoBatches batches(150000, 48000000);
    const std::string first = patterned(100000, 1);
    const std::string second = patterned(120000, 2);
    EXPECT_EQ(batches.Append(1, first), TMongoInsertBatch::TAppendResult::Added);
    // With a document limit of 150000, the two values alone come to 220000 bytes, past 150000 plus
    // 64 KiB (215536), so the second document is carried.
    EXPECT_EQ(batches.Append(2, second), TMongoInsertBatch::TAppendResult::Overflow);
    batches.ExpectSameMessage();
    for (TMongoInsertBatch *batch : {&batches.Referring, &batches.Writing}) {
        batch->Restart();
        batch->AppendCarried();
    }
    // The carried document still refers to the value where it lies.
    batches.ExpectSameMessage();
    // The carried document kept its reference rather than a copy of the value.
    EXPECT_EQ(batches.Referring.Pieces()[1].data(), second.data());
    // A document beyond the server's limit is refused by its size, the bytes referred to
    // counted, and leaves nothing behind.
    const std::string tooLarge = patterned(150000, 3);
    // 150000 bytes of value plus the id and the BSON framing exceed the document limit of 150000.
    EXPECT_EQ(batches.Append(3, tooLarge), TMongoInsertBatch::TAppendResult::TooLarge);
    EXPECT_GT(batches.Referring.LastDocumentSize(), 150000);
    // The refused document leaves no reference behind; only the carried value is still counted.
    EXPECT_EQ(batches.Referring.ReferencedBytes(), second.size());
    batches.ExpectSameMessage();
}

// One writer's copy of a value is overwritten by the next row: once the document fits, the
// copy is written into the message, which is then the message that copied it at once.
TEST(TMongoWriterBatchMessage, ValuesReferredToAreWrittenInAtTheirPlace)
{
    TTwoBatches batches(MaxBsonDocumentSize, 48000000);
    const std::string first = patterned(70000, 1);
    const std::string second = patterned(90000, 2);
    EXPECT_EQ(batches.Append(1, first), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batches.Append(2, second), TMongoInsertBatch::TAppendResult::Added);
    // WriteReferenced copies the referred bytes into the message at their places. Afterwards the
    // message no longer depends on the callers' strings and matches the writing batch byte for
    // byte.
    batches.Referring.WriteReferenced();
    EXPECT_EQ(batches.Referring.ReferencedBytes(), 0u);
    EXPECT_TRUE(batches.Referring.Bytes() == batches.Writing.Bytes());
    EXPECT_EQ(batches.Append(3, patterned(10, 3)), TMongoInsertBatch::TAppendResult::Added);
    batches.ExpectSameMessage();
    // A document whose value was written in is still found where it lies.
    EXPECT_EQ(hex(batches.Referring.Document(1)), hex(batches.Writing.Document(1)));
    batches.Referring.WriteReferenced();
    EXPECT_TRUE(batches.Referring.Bytes() == batches.Writing.Bytes());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(hex(batches.Referring.Document(index)), hex(batches.Writing.Document(index)));
}

TEST(TMongoWriterBatchMessage, OnlyInsertsReferToValues)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false);
    // An insert batch hands out a reference list, so row encoders may refer to values.
    EXPECT_NE(batch.References(), nullptr);
    // An upsert's statements are read back from the message.
    batch.Start("db", "c", false, TMongoInsertBatch::TWriteKind::Upsert);
    EXPECT_EQ(batch.References(), nullptr);
    batch.Start("db", "c", false, TMongoInsertBatch::TWriteKind::UpsertByInsert);
    EXPECT_EQ(batch.References(), nullptr);
}
