// The row path of the writer allocates nothing per value once its buffers have grown: typing,
// the row document and the encoding into the outgoing insert message.

#include "AllocationCounter.h"
#include "UBsonJson.h"
#include "UMongoColumnTyping.h"
#include "UMongoInsertBatch.h"
#include "UMongoRowValues.h"
#include "UMongoWriter.h"
#include "UTableStruct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Row k of a table like the benchmark's: int, bigint, decimal, double, varchar, text,
// datetime, date, a nullable column, an enum, a tinyint flag and a JSON column.
void fillRow(int k, std::vector<std::string> &row)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%d", k);
    row[0] = buffer;
    std::snprintf(buffer, sizeof buffer, "%lld", 5000000000LL + k);
    row[1] = buffer;
    std::snprintf(buffer, sizeof buffer, "%d.%02d", k % 1000, k % 100);
    row[2] = buffer;
    std::snprintf(buffer, sizeof buffer, "%.6f", k * 0.37);
    row[3] = buffer;
    std::snprintf(buffer, sizeof buffer, "name %05d", k % 99999);
    row[4] = buffer;
    std::snprintf(buffer, sizeof buffer,
                  "a longer text of row %08d that goes past the short "
                  "string buffer of the library",
                  k);
    row[5] = buffer;
    std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d %02d:%02d:%02d", k % 12 + 1, k % 28 + 1,
                  k % 24, k % 60, (k * 7) % 60);
    row[6] = buffer;
    std::snprintf(buffer, sizeof buffer, "2023-%02d-%02d", k % 12 + 1, k % 28 + 1);
    row[7] = buffer;
    row[8] = k % 3 == 0 ? std::string() : std::to_string(k % 100);
    row[9] = k % 2 == 0 ? "small" : "large";
    row[10] = k % 2 == 0 ? "1" : "0";
    std::snprintf(buffer, sizeof buffer,
                  "{\"k\": %d, \"tags\": [\"t%d\", \"caf\u00e9\"], "
                  "\"nested\": {\"x\": %d.5, \"on\": %s, \"none\": null}}",
                  k, k % 7, k % 100, k % 2 == 0 ? "true" : "false");
    row[11] = buffer;
}

} // namespace

TEST(TMongoWriterAllocation, TypingAndEncodingARowAllocateNothingInSteadyState)
{
    TMongoWriter writer;
    writer.SetFieldNames({"id", "big", "amount", "ratio", "name", "note", "created", "day",
                          "maybe", "size", "flag", "doc"});
    writer.BeforeWork();
    TMongoInsertBatch batch;
    batch.Start("tarvelox", "bench", false);
    std::vector<std::string> row(12);

    const auto writeRows = [&](int first, int count) {
        for (int k = first; k < first + count; ++k) {
            // The reader refills its own buffers in the same way.
            fillRow(k, row);
            writer.BeginRecord();
            for (int column = 0; column < 12; ++column)
                writer.SetValue(column, row[static_cast<size_t>(column)]);
            batch.Append(writer.RowDocument());
            if (batch.Count() == 100)
                batch.Restart();
        }
    };
    writeRows(0, 300);
    const long counted = AllocationsOf([&] { writeRows(300, 2000); });
    EXPECT_EQ(counted, 0);
    // The counter does see allocations: a fresh row document per row would be counted.
    EXPECT_GT(AllocationsOf([&] {
                  writer.ResetDocument();
                  writeRows(2300, 1);
              }),
              0);
    // The JSON column's document as the last row left it (a null member is left out).
    const PBSONDocument document = writer.RowDocument().GetElement("doc").DocumentValue();
    ASSERT_TRUE(document);
    EXPECT_EQ(BsonToJson(*document),
              "{\"k\":2300,\"tags\":[\"t4\",\"caf\xC3\xA9\"],\"nested\":{\"x\":0.5,\"on\":true}}");
    EXPECT_EQ(writer.NumberKindCacheValue("amount"), "float");
    EXPECT_EQ(writer.DateFormatCacheValue("created"), "yyyy-mm-dd hh24:mi:ss");
}

// The kinds the source's column types decide: decimals wider than a double, unsigned bigints
// beyond 64 bits, bytes of blobs and bits, hexadecimal text of varbinaries, JSON columns.
TEST(TMongoWriterAllocation, ExactKindsOfTypedColumnsAllocateNothingInSteadyState)
{
    const TStringList names{"wide", "narrow", "unsigned", "blob", "bits", "varbinary", "json"};
    TTableStruct table;
    table.FieldNames = names;
    table.FieldTypes = {"wide=ftFMTBcd", "narrow=ftBCD",    "unsigned=ftLargeint",
                        "blob=ftBlob",   "bits=ftBit",      "varbinary=ftVarBytes",
                        "json=ftJSON"};
    for (const TDecimalAs decimalAs : {TDecimalAs::Auto, TDecimalAs::Double}) {
        SCOPED_TRACE(DecimalAsText(decimalAs));
        TMongoWriter writer;
        writer.DecimalAs = decimalAs;
        writer.SetFieldNames(names);
        writer.InitBySourceTableStruct(&table);
        writer.BeforeWork();
        TMongoInsertBatch batch;
        batch.Start("tarvelox", "bench", false);
        std::vector<std::string> row(static_cast<size_t>(names.Count()));
        const auto writeRows = [&](int first, int count) {
            char buffer[128];
            for (int k = first; k < first + count; ++k) {
                std::snprintf(buffer, sizeof buffer, "%d%s.%010d", k,
                              decimalAs == TDecimalAs::Auto ? "234567890123456789" : "", k);
                row[0] = buffer;
                std::snprintf(buffer, sizeof buffer, "%d.%02d", k, k % 100);
                row[1] = buffer;
                std::snprintf(buffer, sizeof buffer, "1844674407370955%04d", k % 10000);
                row[2] = buffer;
                std::snprintf(buffer, sizeof buffer, "00FF%08X", k);
                row[3] = buffer;
                row[3].append(static_cast<size_t>(2 * (k % 40)), '0');
                std::snprintf(buffer, sizeof buffer, "%016X", k);
                row[4] = buffer;
                std::snprintf(buffer, sizeof buffer, "0A%04X", k);
                row[5] = buffer;
                std::snprintf(buffer, sizeof buffer, "{\"k\": %d, \"a\": [%d, \"x\"]}", k, k);
                row[6] = buffer;
                writer.BeginRecord();
                for (int column = 0; column < static_cast<int>(row.size()); ++column)
                    writer.SetValue(column, row[static_cast<size_t>(column)]);
                batch.Append(writer.RowDocument());
                if (batch.Count() == 100)
                    batch.Restart();
            }
        };
        writeRows(1, 300);
        EXPECT_EQ(AllocationsOf([&] { writeRows(301, 2000); }), 0);
        const TVarType wideKind = decimalAs == TDecimalAs::Auto ? varDecimal : varDouble;
        EXPECT_EQ(writer.RowDocument().GetElement("wide").Kind(), wideKind);
        EXPECT_EQ(writer.RowDocument().GetElement("unsigned").Kind(), varDecimal);
        EXPECT_TRUE(writer.RowDocument().GetElement("blob").ArrayValue()->IsBytes());
        EXPECT_TRUE(writer.RowDocument().GetElement("varbinary").IsString());
    }
}

// Large binary values and texts that a pool's writer sends from where they lie: the row refers
// to them, the message refers to them and the send's pieces are gathered, all without
// allocating.
TEST(TMongoWriterAllocation, ValuesSentWhereTheyLieAllocateNothingInSteadyState)
{
    const TStringList names{"id", "blob", "note"};
    TTableStruct table;
    table.FieldNames = names;
    table.FieldTypes = {"id=ftInteger", "blob=ftBlob", "note=ftMemo"};
    const TDecimalAs decimalAs = TDecimalAs::Auto;
    const TBinaryAs binaryAs = TBinaryAs::Auto;
    TMongoColumnTyping typing(decimalAs, binaryAs);
    typing.SetFieldNames(names);
    typing.InitBySourceTableStruct(&table);
    typing.TextsReferredFrom = TMongoWriter::BytesSentWhereTheyLie;
    TMongoRowValues row;
    row.SetFieldNames(names, false);
    TMongoInsertBatch batch;
    batch.Start("tarvelox", "bench", false);
    const std::string blob(TMongoWriter::BytesSentWhereTheyLie + 1000, 'b');
    const std::string note(TMongoWriter::BytesSentWhereTheyLie, 'n');
    size_t pieces = 0;
    const auto writeRows = [&](int first, int count) {
        char id[16];
        for (int k = first; k < first + count; ++k) {
            std::snprintf(id, sizeof id, "%d", k);
            row.ClearForRow();
            typing.Store(0, id, row);
            typing.StoreBytesWhereTheyLie(1, blob, row);
            typing.Store(2, note, row);
            batch.AppendEncoded(
                [&](TMemoryStream &message) { row.Encode(message, batch.References()); });
            if (batch.Count() == 100) {
                pieces = batch.Pieces().size();
                batch.Restart();
            }
        }
    };
    writeRows(0, 300);
    EXPECT_EQ(AllocationsOf([&] { writeRows(300, 2000); }), 0);
    // A piece of the message before each value, the value, and the message's end.
    EXPECT_EQ(pieces, 401u);
    const TVariant &stored = row.Value(2);
    ASSERT_TRUE(stored.IsObjectKind() && stored.ObjectValue());
    const TBsonBytesReference *reference = stored.ObjectValue()->AsBytesReference();
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->Text);
    EXPECT_EQ(reference->Bytes.data(), note.data());
}
