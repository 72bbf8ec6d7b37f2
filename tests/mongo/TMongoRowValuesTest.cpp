// A row's values encoded as one document: fields with dots nest, planned once per field order
// and encoded with no allocation per row.

#include "AllocationCounter.h"
#include "UBsonJson.h"
#include "UMongoRowValues.h"
#include "UMongoWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns encoded bytes back into JSON text, so a test can compare a whole document as one readable
// string. It loads a BSON document from a stream of its own built over the bytes and prints that
// document.
std::string decoded(const TMemoryStream &bytes)
{
    TMemoryStream stream(bytes.Bytes());
    const PBSONDocument document = NewBSONDocument();
    document->Load(stream);
    return BsonToJson(*document);
}

} // namespace

TEST(TMongoRowValues, DottedFieldsNestAndEmptyDocumentsAreLeftOutWithoutAllocatingPerRow)
{
    // Columns of one document are not side by side; "geo" nests two deep.
    const TStringList names{"_id",         "address.city", "name",
                            "address.zip", "geo.pos.lat",  "geo.pos.lon"};
    TMongoRowValues row;
    row.SetFieldNames(names, false);
    TMemoryStream stream(4096);
    // Each call clears the row and fills every column by its index in names. Without an address,
    // both address columns are set to null. The stream is emptied first, so it holds only this
    // row's document.
    const auto encode = [&](int k, bool withAddress) {
        row.ClearForRow();
        row.Put(0).SetInt64(k);
        if (withAddress) {
            row.Put(1).SetString("Paris");
            row.Put(3).SetString("75001");
        } else {
            row.Put(1).SetNull();
            row.Put(3).SetNull();
        }
        row.Put(2).SetString("Ada");
        row.Put(4).SetDouble(48.5);
        row.Put(5).SetDouble(2.25);
        stream.Clear();
        row.Encode(stream);
    };
    encode(1, true);
    // Both address columns land in one "address" document at the place of its first column, though
    // "name" lies between them. The two geo columns share "geo" and then "pos".
    EXPECT_EQ(decoded(stream), "{\"_id\":1,\"address\":{\"city\":\"Paris\",\"zip\":\"75001\"},"
                               "\"name\":\"Ada\",\"geo\":{\"pos\":{\"lat\":48.5,\"lon\":2.25}}}");
    // With both address columns null, those fields are left out, and "address" goes with them
    // rather than being written empty.
    encode(2, false);
    EXPECT_EQ(decoded(stream),
              "{\"_id\":2,\"name\":\"Ada\",\"geo\":{\"pos\":{\"lat\":48.5,\"lon\":2.25}}}");
    // Rows 3 to 1999 switch between both shapes: even k has the address and odd k does not. None
    // of them may allocate, so clearing and encoding reuse what the first two rows set up.
    EXPECT_EQ(AllocationsOf([&] {
                  for (int k = 3; k < 2000; ++k)
                      encode(k, k % 2 == 0);
              }),
              0);
    // The row as a document reads the same.
    EXPECT_EQ(BsonToJson(*row.Document()),
              "{\"_id\":1999,\"name\":\"Ada\",\"geo\":{\"pos\":{\"lat\":48.5,\"lon\":2.25}}}");
}

TEST(TMongoRowValues, AWriterRefusesFieldsThatMakeNoPlaceInADocument)
{
    struct TCase
    {
        TStringList Names;
        const char *Message;
    };
    // The refusals are of four kinds. A name is both a value and the parent of another, in either
    // order. A path has an empty part. A part starts with "$". Two names come out as one field, as
    // "a/b.c" and "a_b.c" are both reported as "a_b.c".
    const TCase cases[] = {
        {{"a", "a.b"},
         "The destination field list names the field \"a\" both as a value and as the document "
         "of \"a.b\""},
        {{"a.b.c", "a.b"},
         "The destination field list names the field \"a.b\" both as a value and as the "
         "document of \"a.b.c\""},
        {{"a..b"},
         "The destination field list names the field \"a..b\", whose path has an empty part (a "
         "dot at its start or end, or two side by side)"},
        {{"x", ".a"}, "names the field \".a\", whose path has an empty part"},
        {{"a."}, "names the field \"a.\", whose path has an empty part"},
        {{"a.$b"},
         "The destination field list names the field \"a.$b\", whose part \"$b\" starts with "
         "\"$\""},
        {{"$a"}, "names the field \"$a\", whose part \"$a\" starts with \"$\""},
        {{"a/b.c", "a_b.c"}, "The destination field \"a_b.c\" is named twice"},
    };
    for (const TCase &invalid : cases) {
        SCOPED_TRACE(invalid.Names.Text());
        TMongoWriter writer;
        try {
            writer.SetFieldNames(invalid.Names);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &error) {
            // Some expected texts are only part of the message, so a substring match lets them
            // pass.
            EXPECT_NE(error.Message().find(invalid.Message), std::string::npos) << error.Message();
        }
    }
    // Names that only look alike are fields of their own.
    TMongoWriter writer;
    // "a" clashes only with names that start "a." exactly, so "a-b.c", "ab.c" and "a_b" stay
    // apart. "b.a" and "b.c.d" both use "b" only as a document.
    EXPECT_NO_THROW(writer.SetFieldNames({"a", "a-b.c", "ab.c", "a_b", "b.a", "b.c.d"}));
}
