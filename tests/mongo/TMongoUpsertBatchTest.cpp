// The update message of an upsert batch, byte by byte: a statement per row that puts the
// row's document in place of the document with its _id.

#include "UMongoInsertBatch.h"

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

// clang-format off
// {_id: 7, a: 1}: 21 bytes.
const std::string Row = bytes({
    0x15, 0x00, 0x00, 0x00,                             // 0: length 21
    0x10, '_', 'i', 'd', 0x00, 0x07, 0x00, 0x00, 0x00,  // 4: int32 "_id" 7
    0x10, 'a', 0x00, 0x01, 0x00, 0x00, 0x00,            // 13: int32 "a" 1
    0x00,                                               // 20: end
});

const std::string Expected = bytes({
    0x00,                                               // 0: section kind 0, the command body
    0x29, 0x00, 0x00, 0x00,                             // 1: body length 41
    0x02, 'u', 'p', 'd', 'a', 't', 'e', 0x00,           // 5: string "update"
    0x02, 0x00, 0x00, 0x00, 'c', 0x00,                  // 13: length 2, "c"
    0x08, 'o', 'r', 'd', 'e', 'r', 'e', 'd', 0x00,      // 19: boolean "ordered"
    0x00,                                               // 28: false
    0x02, '$', 'd', 'b', 0x00,                          // 29: string "$db"
    0x03, 0x00, 0x00, 0x00, 'd', 'b', 0x00,             // 34: length 3, "db"
    0x00,                                               // 41: end of the body
    0x01,                                               // 42: section kind 1
    0x4B, 0x00, 0x00, 0x00,                             // 43: sequence length 75
    'u', 'p', 'd', 'a', 't', 'e', 's', 0x00,            // 47: its identifier
    0x3F, 0x00, 0x00, 0x00,                             // 55: statement length 63
    0x03, 'u', 0x00,                                    // 59: document "u": the row
}) + Row + bytes({                                      // 62: 21 bytes
    0x03, 'q', 0x00,                                    // 83: document "q"
    0x0E, 0x00, 0x00, 0x00,                             // 86: length 14
    0x10, '_', 'i', 'd', 0x00, 0x07, 0x00, 0x00, 0x00,  // 90: the row's "_id"
    0x00,                                               // 99: end of "q"
    0x08, 'u', 'p', 's', 'e', 'r', 't', 0x00, 0x01,     // 100: "upsert" true
    0x08, 'm', 'u', 'l', 't', 'i', 0x00, 0x00,          // 109: "multi" false
    0x00,                                               // 117: end of the statement
});
// clang-format on

TMongoInsertBatch::TAppendResult append(TMongoInsertBatch &batch, const std::string &document)
{
    return batch.AppendEncoded([&document](TMemoryStream &message) {
        message.WriteBytes(document.data(), document.size());
    });
}

} // namespace

TEST(TMongoUpsertBatch, EachRowIsAStatementReplacingTheDocumentOfItsId)
{
    TMongoInsertBatch batch;
    batch.Start("db", "c", false, TMongoInsertBatch::TWriteKind::Upsert);
    ASSERT_EQ(append(batch, Row), TMongoInsertBatch::TAppendResult::Added);
    EXPECT_EQ(batch.Bytes(), Expected);
    EXPECT_EQ(batch.Count(), 1);
    // The row's own document, for the bad-row file and the log.
    EXPECT_EQ(batch.Document(0), Row);
    EXPECT_EQ(batch.ErrorText("E11000"), CommandFailedText("update", "E11000"));
}

TEST(TMongoUpsertBatch, ARowWithoutIdIsRefusedAndLeavesTheMessageAsItWas)
{
    // {a: 1}, and {_id: null, a: 1}.
    const std::string withoutId =
        bytes({0x0C, 0x00, 0x00, 0x00, 0x10, 'a', 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    const std::string nullId = bytes({0x11, 0x00, 0x00, 0x00, 0x0A, '_', 'i', 'd', 0x00, 0x10, 'a',
                                      0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    // An upsert batch by insert (FerretDB 1) refuses them as well.
    for (const auto kind : {TMongoInsertBatch::TWriteKind::Upsert,
                            TMongoInsertBatch::TWriteKind::UpsertByInsert}) {
        TMongoInsertBatch batch;
        batch.Start("db", "c", false, kind);
        ASSERT_EQ(append(batch, Row), TMongoInsertBatch::TAppendResult::Added);
        const std::string before(batch.Bytes());
        for (const std::string &document : {withoutId, nullId}) {
            try {
                append(batch, document);
                ADD_FAILURE() << "taken";
            } catch (const Exception &error) {
                EXPECT_EQ(error.Message(),
                          "The row has no _id value: Upsert replaces documents by their _id");
            }
            EXPECT_EQ(batch.Bytes(), before);
            EXPECT_EQ(batch.Count(), 1);
        }
        if (kind == TMongoInsertBatch::TWriteKind::Upsert) {
            EXPECT_EQ(before, Expected);
        }
    }
}

TEST(TMongoUpsertBatch, AReplyAccountsForTheBatchWhenItsCountAndErrorsAddUp)
{
    const auto oneError = [](int index) {
        auto errors = TVariantArray::Create(varVariant, 1);
        errors->Items()[0].SetDocument(
            BuildBSONDocument({"index", index, "code", 11000, "errmsg", "E11000"}));
        return TVariant::FromArray(errors);
    };
    struct TCase
    {
        const char *Name;
        PBSONDocument Reply;
        bool Accounts;
    };
    const TCase cases[] = {
        {"all written", BuildBSONDocument({"n", 3, "ok", 1.0}), true},
        {"one refused, two written",
         BuildBSONDocument({"n", 2, "writeErrors", oneError(1), "ok", 1.0}), true},
        // A server that stops at the first refused statement and names the wrong one.
        {"stopped at the first refusal",
         BuildBSONDocument({"writeErrors", oneError(0), "ok", 1.0}), false},
        {"the command failed", BuildBSONDocument({"ok", 0.0, "errmsg", "no"}), true},
    };
    for (const TCase &replyCase : cases) {
        SCOPED_TRACE(replyCase.Name);
        TMongoInsertBatch batch;
        batch.Start("db", "c", false, TMongoInsertBatch::TWriteKind::Upsert);
        TWriteOutcome outcome;
        batch.ReadReply(SaveBSONToBytes(*replyCase.Reply), outcome);
        EXPECT_EQ(batch.ReplyAccountsFor(3, outcome), replyCase.Accounts);
    }
}
