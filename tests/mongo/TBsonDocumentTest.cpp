/*
 * Tests for the BSON document encoder and loader. Documents built from variants are saved and
 * compared byte for byte against annotated byte lists, while malformed bytes are loaded and the
 * exact error text is checked, including the element offset it names. Other tests cover reloading
 * into an existing document, clearing values, the dirty flag, the key/value builder, saving rows
 * straight from element references, and the element views that `BsonElements` slices out of saved
 * bytes. The helpers `loadError` and `saveError` turn a thrown `Exception` into its message, so
 * each case compares a single string.
 */
#include "UBsonDocument.h"
#include "UDecimal128.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes from a list of byte values, so that each field of a document can be annotated.
std::string bytesOf(std::initializer_list<int> values)
{
    // Each int becomes one char, so values such as 0xFF or 0xE9 land as that raw byte, and 0 lands
    // as a real zero byte in the middle of the text.
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Loads into a fresh document and returns the message of any `Exception`. Other exception types
// are not caught and propagate.
std::string loadError(const std::string &bytes)
{
    try {
        TMemoryStream stream(bytes);
        NewBSONDocument()->Load(stream);
    } catch (const Exception &error) {
        return error.Message();
    }
    // The sentinel text never equals an expected error message, so a load that wrongly succeeds
    // shows up as a readable mismatch.
    return "(loaded)";
}

// Same pattern as `loadError` for saving: the message of the first `Exception` thrown, or a
// sentinel text when the save succeeds.
std::string saveError(IBSONDocument &document)
{
    try {
        SaveBSONToBytes(document);
    } catch (const Exception &error) {
        return error.Message();
    }
    return "(saved)";
}

// Loads into a document the caller already holds, so the reload tests can watch one object keep or
// drop keys across loads.
void loadInto(IBSONDocument &document, const std::string &bytes)
{
    TMemoryStream stream(bytes);
    document.Load(stream);
}

// Implements `IVariantObject` and nothing else, so the encoder finds no interface it can save; the
// test at the end of the file relies on this to get "No supported interface found".
class TNotADocument : public IVariantObject
{
};

} // namespace

TEST(TBSONDocument, SavesEveryCarriedKindWithItsBsonType)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("i", TVariant::FromInteger(varSmallint, -2));
    document->SetElement("l", TVariant::FromInt64(0x0102030405060708LL));
    document->SetElement("d", TVariant::FromDouble(1.0));
    document->SetElement("t", TVariant::FromDate(25569.5));
    document->SetElement("b", TVariant::FromBoolean(true));
    document->SetElement("s", TVariant::FromString("\xC3\xA9"));
    // The smallint -2 saves as int32. Date 25569.5 is half a day past day 25569, so it saves as
    // 43200000 ms = 0x02932E00, written little-endian as 00 2E 93 02. The total length is 0x3B =
    // 59.
    const std::string expected = bytesOf({
        0x3B, 0x00, 0x00, 0x00,                         // 0: document length 59
        0x10, 'i', 0x00, 0xFE, 0xFF, 0xFF, 0xFF,        // 4: int32 "i" = -2
        0x12, 'l', 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // 11: int64 "l"
        0x01, 'd', 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // 22: double "d" = 1.0
        0x09, 't', 0x00, 0x00, 0x2E, 0x93, 0x02, 0, 0, 0, 0, // 33: datetime "t" = 43200000 ms
        0x08, 'b', 0x00, 0x01,                          // 44: boolean "b" = true
        0x02, 's', 0x00, 0x03, 0x00, 0x00, 0x00, 0xC3, 0xA9, 0x00, // 48: string "s", length 3
        0x00,                                           // 58: terminator
    });
    EXPECT_EQ(SaveBSONToBytes(*document), expected);
}

TEST(TBSONDocument, LengthFieldBelowFourFailsRightAfterTheLength)
{
    // A declared length of 3 is already exceeded by the four length bytes just read, so the load
    // fails before any element is read.
    EXPECT_EQ(loadError(bytesOf({0x03, 0x00, 0x00, 0x00, 0x00})), "More BSON data than declared");
}

TEST(TBSONDocument, TerminatorBeforeTheDeclaredEndFails)
{
    // Declared length 7, but the terminator at offset 4 ends the document at 5, two bytes short.
    EXPECT_EQ(loadError(bytesOf({0x07, 0, 0, 0, 0x00, 0x00, 0x00})),
              "Less BSON data than declared");
}

TEST(TBSONDocument, MissingTerminatorWithinTheDeclaredLengthFails)
{
    // 0: length 12; 4: int32 "a" = 1 ends at 11; the terminator would lie beyond the length.
    EXPECT_EQ(loadError(bytesOf({0x0B, 0, 0, 0, 0x10, 'a', 0x00, 1, 0, 0, 0, 0x00})),
              "More BSON data than declared");
}

TEST(TBSONDocument, ReadsCutShortFailWithEndOfStream)
{
    // The declared 12 bytes are never supplied: the int32 value is cut off after two of its four
    // bytes. That is a stream read failure, not a length mismatch.
    EXPECT_EQ(loadError(bytesOf({0x0C, 0, 0, 0, 0x10, 'a', 0x00, 1, 0})),
              "Unexpected end of stream");
}

TEST(TBSONDocument, LoadErrorsNameTheElementOffset)
{
    // `Name` only labels a failing case; `Message` is compared whole, including the eight hex
    // digits of the offset.
    struct TCase
    {
        const char *Name;
        std::string Bytes;
        std::string Message;
    };
    // Most offsets point at the failing element's type byte (4). The array cases point inside the
    // array. Array "a" declares 12 bytes from offset 7, so its terminator is due at 7+12-1 = 18 =
    // 0x12. Declaring 11 or 13 moves the expected end, and the real terminator then shows as too
    // much or too little data at 0x12. The out-of-order index is reported at the inner element's
    // offset, 11 = 0x0B.
    const TCase cases[] = {
        {"unterminated string",
         // 4: string "a", length 2, byte 'x', then 0xFF where the terminator belongs
         bytesOf({0x0F, 0, 0, 0, 0x02, 'a', 0, 0x02, 0, 0, 0, 'x', 0xFF, 0x00, 0x00}),
         "BSON string incorrectly terminated at offset 00000004"},
        {"binary subtype 0x80",
         // 4: binary "b", length 1, subtype 0x80, one byte
         bytesOf({0x0E, 0, 0, 0, 0x05, 'b', 0, 0x01, 0, 0, 0, 0x80, 0x01, 0x00}),
         "Unknown BSON binary type 80 at offset 00000004"},
        {"UUID of 2 bytes",
         bytesOf({0x0F, 0, 0, 0, 0x05, 'u', 0, 0x02, 0, 0, 0, 0x04, 0x01, 0x02, 0x00}),
         "Unexpected UUID length (2) at offset 00000004"},
        {"undefined element",
         // 4: type 0x06 "x"
         bytesOf({0x08, 0, 0, 0, 0x06, 'x', 0x00, 0x00}),
         "Unknown BSON element type 06 at offset 00000004"},
        {"array index out of order",
         // 4: array "a" (length 12 at 7): 11: int32 "1" = 5; 18: terminator
         bytesOf({0x14, 0, 0, 0, 0x04, 'a', 0, 0x0C, 0, 0, 0, 0x10, '1', 0, 5, 0, 0, 0, 0x00,
                  0x00}),
         "Unexpected BSON array index key: \"1\"<>\"0\" at offset 0000000B"},
        {"array shorter than its content",
         bytesOf({0x14, 0, 0, 0, 0x04, 'a', 0, 0x0B, 0, 0, 0, 0x10, '0', 0, 5, 0, 0, 0, 0x00,
                  0x00}),
         "More BSON array data than declared at offset 00000012"},
        {"array longer than its content",
         bytesOf({0x14, 0, 0, 0, 0x04, 'a', 0, 0x0D, 0, 0, 0, 0x10, '0', 0, 5, 0, 0, 0, 0x00,
                  0x00}),
         "Less BSON array data than declared at offset 00000012"},
        {"negative string length",
         bytesOf({0x0C, 0, 0, 0, 0x02, 'a', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
         "Invalid BSON string length at offset 00000004"},
        {"invalid UTF-8",
         bytesOf({0x0E, 0, 0, 0, 0x02, 'a', 0, 0x02, 0, 0, 0, 0xE9, 0x00, 0x00}),
         "Invalid UTF-8 text at offset 00000004"},
        {"boolean 2", bytesOf({0x09, 0, 0, 0, 0x08, 'b', 0, 0x02, 0x00}),
         "Invalid BSON boolean value 02 at offset 00000004"},
    };
    // Each case loads on its own, so one bad message does not hide the others.
    for (const TCase &testCase : cases)
        EXPECT_EQ(loadError(testCase.Bytes), testCase.Message) << testCase.Name;
}

TEST(TBSONDocument, NotImplementedTypesFailAsInvalidOperations)
{
    // 4: binary "f", length 0, subtype 1 (function)
    const std::string function = bytesOf({0x0D, 0, 0, 0, 0x05, 'f', 0, 0, 0, 0, 0, 0x01, 0x00});
    TMemoryStream stream(function);
    // Binary subtype 1 fails with `EInvalidOperation`, not with the `EBSONException` family that
    // the malformed-data cases above produce.
    EXPECT_THROW(NewBSONDocument()->Load(stream), EInvalidOperation);
}

TEST(TBSONDocument, NullIsLeftOutAtDocumentLevelButKeptInArrays)
{
    // {"a": null}
    const PBSONDocument document =
        LoadBSONFromBytes(bytesOf({0x08, 0, 0, 0, 0x0A, 'a', 0x00, 0x00}));
    // Loading gives the key a null value, yet saving drops that key, leaving the empty 5-byte
    // document.
    EXPECT_TRUE(document->GetElement("a").IsNull());
    EXPECT_EQ(SaveBSONToBytes(*document), bytesOf({0x05, 0, 0, 0, 0x00}));

    // {"a": [null]}: 4: array "a" (length 8 at 7): 11: null "0"; 14: terminator
    const std::string withArray =
        bytesOf({0x10, 0, 0, 0, 0x04, 'a', 0, 0x08, 0, 0, 0, 0x0A, '0', 0, 0x00, 0x00});
    // Inside an array, the null element is written back, so the bytes survive the round trip
    // unchanged.
    EXPECT_EQ(SaveBSONToBytes(*LoadBSONFromBytes(withArray)), withArray);
}

TEST(TBSONDocument, KeysMissingFromTheLatestLoadReadAsNull)
{
    const PBSONDocument document = NewBSONDocument();
    loadInto(*document, bytesOf({0x0C, 0, 0, 0, 0x10, 'a', 0, 1, 0, 0, 0, 0x00}));
    EXPECT_EQ(document->GetElement("a").IntegerValue(), 1);
    loadInto(*document, bytesOf({0x0C, 0, 0, 0, 0x10, 'b', 0, 2, 0, 0, 0, 0x00}));
    // A second load replaces the whole key set: "a", absent from the new bytes, reads as null
    // rather than keeping its old 1.
    EXPECT_TRUE(document->GetElement("a").IsNull());
    EXPECT_EQ(document->GetElement("b").IntegerValue(), 2);
    // Only keys from the latest load are listed, and only they are saved.
    EXPECT_EQ(document->Keys(), std::vector<std::string>{"b"});
    EXPECT_EQ(SaveBSONToBytes(*document),
              bytesOf({0x0C, 0, 0, 0, 0x10, 'b', 0, 2, 0, 0, 0, 0x00}));
}

TEST(TBSONDocument, ReloadKeepsFirstInsertionOrderAndEmbeddedDocumentObjects)
{
    const PBSONDocument document = NewBSONDocument();
    // {"x": 1, "e": {"k": 1}}
    loadInto(*document, bytesOf({0x1B, 0, 0, 0, 0x10, 'x', 0, 1, 0, 0, 0,  // 4: int32 "x"
                                 0x03, 'e', 0, 0x0C, 0, 0, 0,             // 11: document "e"
                                 0x10, 'k', 0, 1, 0, 0, 0, 0x00, 0x00}));
    // The embedded document object is captured, so the test can check that the reload updates this
    // same object in place.
    const PBSONDocument embedded = document->GetElement("e").DocumentValue();
    ASSERT_TRUE(embedded);
    // {"e": {"k": 2}, "x": 3}: other order, same keys
    loadInto(*document, bytesOf({0x1B, 0, 0, 0, 0x03, 'e', 0, 0x0C, 0, 0, 0, 0x10, 'k', 0, 2, 0,
                                 0, 0, 0x00, 0x10, 'x', 0, 3, 0, 0, 0, 0x00}));
    // Reloading with the same keys does not replace the embedded object, so a caller holding it
    // sees the new value 2.
    EXPECT_EQ(document->GetElement("e").DocumentValue(), embedded);
    EXPECT_EQ(embedded->GetElement("k").IntegerValue(), 2);
    // The save follows the order in which keys were first inserted ("x" then "e"), not the
    // reloaded order.
    EXPECT_EQ(SaveBSONToBytes(*document),
              bytesOf({0x1B, 0, 0, 0, 0x10, 'x', 0, 3, 0, 0, 0, 0x03, 'e', 0, 0x0C, 0, 0, 0, 0x10,
                       'k', 0, 2, 0, 0, 0, 0x00, 0x00}));
}

TEST(TBSONDocument, ClearValuesEmptiesValuesSoThatSavingFailsUntilSetAgain)
{
    // In the builder list, "[" opens an embedded document under the preceding key and "]" closes
    // it. The other items alternate key and value.
    const PBSONDocument document = BuildBSONDocument({"a", 1, "sub", "[", "k", "v", "]", "b", 2});
    const PBSONDocument sub = document->GetElement("sub").DocumentValue();
    // Clearing empties values recursively but keeps keys and embedded document objects, and it
    // resets the dirty flag.
    document->ClearValues();
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(document->GetElement("sub").DocumentValue(), sub);
    EXPECT_TRUE(sub->GetElement("k").IsEmpty());
    // An empty value has variant kind 0000, and saving refuses it. The first empty key in order,
    // "a", is the one reported.
    EXPECT_EQ(saveError(*document), "Unsupported variant type 0000 \"a\"");
    document->SetElement("a", TVariant::FromInt32(5));
    // Once "a" is set again, the save reaches the embedded "k" before "b". This shows that saving
    // walks entries in order and descends into "sub" as it passes it.
    EXPECT_EQ(saveError(*document), "Unsupported variant type 0000 \"k\"");
}

TEST(TBSONDocument, GuidTextSavesAsUuidAndLoadsBackUppercase)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("g", TVariant::FromString("{00112233-4455-6677-8899-aabbccddeeff}"));
    const std::string saved = SaveBSONToBytes(*document);
    // Braced GUID text becomes binary subtype 4. The first three groups are byte-reversed, so
    // 00112233 saves as 33 22 11 00, and the last eight bytes keep their order. The length is
    // 4+1+2+4+1+16+1 = 29 = 0x1D.
    EXPECT_EQ(saved, bytesOf({0x1D, 0, 0, 0, 0x05, 'g', 0, 0x10, 0, 0, 0, 0x04, // binary, 16, 4
                              0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,   // groups 1-3 LE
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}));
    EXPECT_EQ(LoadBSONFromBytes(saved)->GetElement("g").StringValue(),
              "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

TEST(TBSONDocument, GuidShapedTextWithoutHexadecimalDigitsFailsAsConversionError)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("g", TVariant::FromString("{0011223X-4455-6677-8899-aabbccddeeff}"));
    // Text with the GUID's shape but a non-hex digit is not downgraded to a plain string; the save
    // throws `EConvertError`.
    EXPECT_THROW(SaveBSONToBytes(*document), EConvertError);
}

TEST(TBSONDocument, ObjectIdTextSavesAsObjectIdAndLoadsBackLowercase)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("_id", TVariant::FromString("ObjectID(\"5F0A1B2C3D4E5F6071829304\")"));
    const std::string saved = SaveBSONToBytes(*document);
    // Text of the form `ObjectID("…")` with 24 hex digits saves as type 0x07 with its 12 bytes.
    // The total is 4+1+4+12+1 = 22 = 0x16.
    EXPECT_EQ(saved, bytesOf({0x16, 0, 0, 0, 0x07, '_', 'i', 'd', 0, // ObjectId "_id"
                              0x5F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71, 0x82, 0x93,
                              0x04, 0x00}));
    EXPECT_EQ(LoadBSONFromBytes(saved)->GetElement("_id").StringValue(),
              "ObjectID(\"5f0a1b2c3d4e5f6071829304\")");

    // One trailing character stops the ObjectId match, and the text saves as an ordinary string,
    // type 0x02 at offset 4.
    document->SetElement("_id", TVariant::FromString("ObjectID(\"5F0A1B2C3D4E5F6071829304\") "));
    EXPECT_EQ(SaveBSONToBytes(*document).at(4), 0x02);
}

TEST(TBSONDocument, RegexAndCodeMarkersSaveAsTheirTypes)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("r", TVariant::FromString(std::string(RegexMarker) + "/a/b/i"));
    document->SetElement("c", TVariant::FromString(std::string(CodeMarker) + "f()"));
    const std::string saved = SaveBSONToBytes(*document);
    // The regex text splits at its last slash into pattern "a/b" and options "i", each as a C
    // string. The code element carries an int32 length of 4, which counts its terminating zero.
    EXPECT_EQ(saved, bytesOf({0x19, 0, 0, 0,
                              0x0B, 'r', 0, 'a', '/', 'b', 0, 'i', 0,  // 4: regex a/b, options i
                              0x0D, 'c', 0, 4, 0, 0, 0, 'f', '(', ')', 0, // 13: code "f()"
                              0x00}));
    const PBSONDocument loaded = LoadBSONFromBytes(saved);
    EXPECT_EQ(loaded->GetElement("r").StringValue(), std::string(RegexMarker) + "/a/b/i");
    // The loaded regex and code values turn back into marker texts, and those re-save to identical
    // bytes.
    EXPECT_EQ(SaveBSONToBytes(*loaded), saved);
}

TEST(TBSONDocument, DatesSaveAsRoundedMillisecondsFromTheUnixEpoch)
{
    struct TCase
    {
        TDateTime Date;
        int64_t Milliseconds;
    };
    // Milliseconds are (date − 25569) × 86400000. For example, 25568.0 gives −86400000, one day
    // before the Unix epoch.
    const TCase cases[] = {{25569.5, 43200000}, {25568.0, -86400000}, {25569.0, 0}};
    for (const TCase &testCase : cases) {
        const PBSONDocument document = NewBSONDocument();
        document->SetElement("t", TVariant::FromDate(testCase.Date));
        const std::string saved = SaveBSONToBytes(*document);
        // Offset 7 skips the 4-byte length, the type byte and "t\0", which puts it at the int64
        // value.
        EXPECT_EQ(LoadInt64LE(saved.data() + 7), testCase.Milliseconds);
        // Loading converts the milliseconds back into a date-time close enough for
        // `EXPECT_DOUBLE_EQ`.
        EXPECT_DOUBLE_EQ(LoadBSONFromBytes(saved)->GetElement("t").DateValue(), testCase.Date);
    }
}

TEST(TBSONDocument, ArraysSaveWithIndexKeysAndBytesAsBinary)
{
    auto numbers = TVariantArray::Create(varVariant, 2);
    numbers->Items()[0].SetInt32(7);
    numbers->Items()[1].SetString("x");
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("a", TVariant::FromArray(numbers));
    document->SetElement("b", TVariant::FromBytes(std::string("\x01\x02", 2)));
    // Array items are keyed by their decimal index. The array's own length, 0x15 = 21, counts from
    // its length field at 7 through its terminator at 27. Raw bytes become binary subtype 0.
    EXPECT_EQ(SaveBSONToBytes(*document),
              bytesOf({0x27, 0, 0, 0,
                       0x04, 'a', 0, 0x15, 0, 0, 0,     // 4: array "a", length 21 (at 7)
                       0x10, '0', 0, 7, 0, 0, 0,        // 11: int32 "0" = 7
                       0x02, '1', 0, 2, 0, 0, 0, 'x', 0, // 18: string "1" = "x"
                       0x00,                            // 27: array terminator
                       0x05, 'b', 0, 2, 0, 0, 0, 0x00, 0x01, 0x02, // 28: binary "b", subtype 0
                       0x00}));
}

// A row's elements (the writer's rows) save as a document of the same keys and values saves,
// whichever way each value's kind is written: into an empty stream, which grows as it is
// written, and again after the document's bytes, where the stream has the room.
TEST(TBSONDocument, RowElementsSaveAsTheDocumentOfTheirValues)
{
    // Set as raw milliseconds, this value must save exactly as given. −62135596800000 is the first
    // instant of year 1.
    TVariant dateInMilliseconds;
    dateInMilliseconds.SetDateMilliseconds(-62135596800000);
    TVariant null;
    null.SetNull();
    // The cases cover a null that the document save leaves out, the extreme int64 and double
    // values, negative zero, empty and long keys, and texts that do or do not match the GUID or
    // ObjectId forms. The row save has to treat each one exactly as the document save does.
    const std::pair<std::string, TVariant> values[] = {
        {"n", null},
        {"i64", TVariant::FromInt64(INT64_MIN)},
        {"i32", TVariant::FromInt32(-7)},
        {"d", TVariant::FromDouble(-0.0)},
        {"dd", TVariant::FromDouble(1.7976931348623157e308)},
        {"t", dateInMilliseconds},
        {"t2", TVariant::FromDate(45000.5)},
        {"s", TVariant::FromString("caf\u00e9")},
        {"empty", TVariant::FromString("")},
        {"guid", TVariant::FromString("{01234567-89AB-CDEF-0123-456789ABCDEF}")},
        {"braces", TVariant::FromString("{not a guid}")},
        {"oid", TVariant::FromString("ObjectID(\"0123456789abcdef01234567\")")},
        {"b", TVariant::FromBoolean(true)},
        {"a key of more than sixteen bytes", TVariant::FromInt64(5)},
        {"", TVariant::FromDouble(2.5)},
    };
    const PBSONDocument document = NewBSONDocument();
    std::vector<TBsonElementRef> elements;
    for (const auto &[key, value] : values) {
        document->SetElement(key, value);
        // Each reference points into `values`, which stays alive through both saves below.
        elements.push_back({key, &value});
    }
    const std::string expected = SaveBSONToBytes(*document);
    TMemoryStream stream;
    SaveBSONDocument(stream, elements);
    EXPECT_EQ(std::string(stream.Memory(), stream.Size()), expected);
    // The stream is left positioned at its end, so the second document is appended after the
    // first.
    SaveBSONDocument(stream, elements);
    EXPECT_EQ(std::string(stream.Memory(), stream.Size()), expected + expected);

    // A key is a C string, whatever the value's kind.
    const std::string nulKey("a\0b", 3);
    for (const TVariant &value : {TVariant::FromInt64(1), TVariant::FromDouble(1),
                                  TVariant::FromString("x"), dateInMilliseconds}) {
        TMemoryStream target;
        // Growing the stream and then emptying it gives a zero-size stream that has already been
        // sized. This mirrors the second save above, which wrote where room already existed.
        target.SetSize(64);
        target.SetSize(0);
        try {
            SaveBSONDocument(target, {{nulKey, &value}});
            // Only reached when no exception was thrown.
            ADD_FAILURE() << "saved a key with a NUL byte";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), "BSON key contains a NUL character");
        }
    }
}

TEST(TBSONDocument, UnsavableValuesFailWithTheirTexts)
{
    const PBSONDocument document = NewBSONDocument();
    // The object offers none of the interfaces the encoder looks for, and the message names the
    // key "o".
    document->SetElement("o", TVariant::FromObject(std::make_shared<TNotADocument>()));
    EXPECT_EQ(saveError(*document), "No supported interface found on object \"o\"");

    const PBSONDocument second = NewBSONDocument();
    second->SetElement("m", TVariant::FromArray(std::make_shared<TVariantArray>(
                                varVariant, std::vector<TArrayBound>{{0, 1}, {0, 1}})));
    // A two-dimensional array is refused with `EInvalidOperation`, and the next line pins its
    // exact text.
    EXPECT_THROW(SaveBSONToBytes(*second), EInvalidOperation);
    EXPECT_EQ(saveError(*second), "VarArray: multi-dimensional arrays not supported");

    const PBSONDocument third = NewBSONDocument();
    third->SetElement("r", TVariant::OfKind(varByRef | varInteger));
    // By-reference variants are refused outright, whatever kind they refer to.
    EXPECT_EQ(saveError(*third), "VarByRef: not implemented");
    third->SetElement("r", TVariant::OfKind(varError));
    // `varError` has kind 000A, which the encoder has no BSON type for.
    EXPECT_EQ(saveError(*third), "Unsupported variant type 000A \"r\"");

    // A key is a C string: a zero byte would end it and leave the rest unreadable.
    for (const std::string &key : {std::string("\0", 1), std::string("a\0b", 3)}) {
        const PBSONDocument nul = NewBSONDocument();
        nul->SetElement(key, TVariant::FromInt64(1));
        EXPECT_EQ(saveError(*nul), "BSON key contains a NUL character");
        const PBSONDocument inner = NewBSONDocument();
        inner->SetElement("d", TVariant::FromDocument(nul));
        // The NUL-key check also fires while saving a document embedded in another.
        EXPECT_EQ(saveError(*inner), "BSON key contains a NUL character");
    }

    const PBSONDocument empty = NewBSONDocument();
    empty->SetElement("nothing", TVariant::FromObject(nullptr));
    // A null object is left out like a null value, so only the empty 5-byte document is written.
    EXPECT_EQ(SaveBSONToBytes(*empty), bytesOf({0x05, 0, 0, 0, 0x00}));
    // A document holding a null object cannot report its maximum size and throws instead.
    EXPECT_THROW(empty->GetSizeMax(), EInvalidOperation);
}

TEST(TBSONDocument, DirtyFollowsSettingLoadingAndSaving)
{
    const PBSONDocument document = NewBSONDocument();
    EXPECT_FALSE(document->IsDirty());
    document->SetElement("a", TVariant::FromInt32(1));
    EXPECT_TRUE(document->IsDirty());
    TMemoryStream stream;
    // Saving with `false` leaves the dirty flag set; only the `true` save below clears it.
    document->Save(stream, false);
    EXPECT_TRUE(document->IsDirty());
    // Emptying the stream first means it holds just the document saved with "a" = 1.
    stream.Clear();
    document->Save(stream, true);
    EXPECT_FALSE(document->IsDirty());
    document->SetElement("a", TVariant::FromInt32(2));
    // Rewinding lets `Load` read back the saved bytes. Loading overwrites the later value 2 and
    // leaves the document clean.
    stream.SetPosition(0);
    document->Load(stream);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(document->GetElement("a").IntegerValue(), 1);
}

TEST(TBSONDocument, PairArrayListsCurrentEntriesInEntryOrder)
{
    const PBSONDocument document = BuildBSONDocument({"z", 1, "a", "text"});
    // The pair array is two by two, one row per entry in entry order. Items are laid out row after
    // row: key, value, key, value.
    const auto pairs = document->ToPairArray();
    ASSERT_EQ(pairs->DimensionCount(), 2);
    EXPECT_EQ(pairs->Count(0), 2);
    EXPECT_EQ(pairs->Count(1), 2);
    EXPECT_EQ(pairs->ElementKind(), varVariant);
    EXPECT_EQ(pairs->Items()[0].StringValue(), "z");
    EXPECT_EQ(pairs->Items()[1].IntegerValue(), 1);
    EXPECT_EQ(pairs->Items()[2].StringValue(), "a");
    EXPECT_EQ(pairs->Items()[3].StringValue(), "text");
}

TEST(TBSONDocument, BuilderNestsAndReportsMisplacedItems)
{
    const PBSONDocument document =
        BuildBSONDocument({"saslStart", 1, "options", "[", "skip", true, "]", "x", 2});
    EXPECT_EQ(document->Keys(), (std::vector<std::string>{"saslStart", "options", "x"}));
    EXPECT_TRUE(document->GetElement("options").DocumentValue()->GetElement("skip").BooleanValue());
    try {
        // "[" sits at index 2, where a key is expected, so the builder reports that index.
        BuildBSONDocument({"a", 1, "[", 2});
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "BSON builder: embedded document needs key at index 2");
    }
    try {
        // An odd number of items leaves the last key without a value.
        BuildBSONDocument({"a", 1, "b"});
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "BSON builder: last key is missing value");
    }
}

TEST(TBSONDocument, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // 1000 nested arrays under "a": each level "\x04" + "0\0" + length.
    std::string bytes;
    const int depth = 1000;
    std::string inner = bytesOf({0x05, 0, 0, 0, 0x00});
    // Each pass wraps the previous document as the array element "0" of a new document. The length
    // is stored last, once the wrapped size is known, so every level is well formed and only the
    // depth is wrong.
    for (int level = 0; level < depth; ++level) {
        std::string element = bytesOf({0x04, '0', 0});
        element += inner;
        std::string wrapped(4, '\0');
        wrapped += element;
        wrapped += '\0';
        StoreInt32LE(wrapped.data(), static_cast<int32_t>(wrapped.size()));
        inner = wrapped;
    }
    // An `rfind` at position 0 tests that the message starts with this text, whatever detail
    // follows it.
    EXPECT_EQ(loadError(inner).rfind("BSON document nested too deeply", 0), 0u);
}

// The predicate says exactly which texts the encoder writes as a string of their own bytes.
TEST(TBSONDocument, PlainStringsAreTheTextsSavedAsStringsOfTheirBytes)
{
    // Near misses sit beside each encoded form: an unclosed or padded GUID, "{x}", a padded
    // ObjectId, "Ohio" sharing the ObjectId's first letter, a replacement character, and an
    // embedded zero byte. The predicate has to agree with the encoder on every one.
    const std::string texts[] = {
        "",
        "plain",
        "{00112233-4455-6677-8899-aabbccddeeff}",
        "{00112233-4455-6677-8899-aabbccddeeff",
        "{00112233-4455-6677-8899-aabbccddeeff} ",
        "{x}",
        "ObjectID(\"5F0A1B2C3D4E5F6071829304\")",
        "ObjectID(\"5F0A1B2C3D4E5F6071829304\") ",
        "Ohio",
        std::string(RegexMarker) + "/a/b/i",
        std::string(CodeMarker) + "f()",
        "\xEF\xBF\xBD replacement",
        std::string("nul\0inside", 10),
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const PBSONDocument document = NewBSONDocument();
        document->SetElement("s", TVariant::FromString(text));
        const std::string saved = SaveBSONToBytes(*document);
        const std::vector<TBsonElementView> elements = BsonElements(saved);
        ASSERT_EQ(elements.size(), 1u);
        // A string value is a 4-byte length, the bytes, and a terminating zero, so `substr(4, size
        // − 5)` leaves exactly the text.
        const bool savedAsItself =
            elements[0].Type == TBsonType::String &&
            elements[0].Value.substr(4, elements[0].Value.size() - 5) == text;
        EXPECT_EQ(SavesAsPlainString(text), savedAsItself);
    }
}

TEST(TBSONDocument, ElementsAreReadWhereTheyLieWhateverTheirType)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("i", TVariant::FromInt32(-2));
    document->SetElement("l", TVariant::FromInt64(1234567890123LL));
    document->SetElement("d", TVariant::FromDouble(1.5));
    document->SetElement("t", TVariant::FromDate(25569.5));
    document->SetElement("b", TVariant::FromBoolean(true));
    document->SetElement("g", TVariant::FromString("{00112233-4455-6677-8899-aabbccddeeff}"));
    document->SetElement("o", TVariant::FromString("ObjectID(\"5F0A1B2C3D4E5F6071829304\")"));
    document->SetElement("r", TVariant::FromString(std::string(RegexMarker) + "/a/b/i"));
    document->SetElement("c", TVariant::FromString(std::string(CodeMarker) + "f()"));
    TDecimal128 decimal;
    ASSERT_TRUE(TryTextToDecimal128("1.25", decimal, nullptr));
    document->SetElement("m", TVariant::FromDecimal128(decimal));
    document->SetElement("e", TVariant::FromDocument(BuildBSONDocument({"x", "y"})));
    auto array = TVariantArray::Create(varVariant, 2);
    array->Items()[0].SetString("z");
    array->Items()[1].SetNull();
    document->SetElement("a", TVariant::FromArray(array));
    // Built from a C string, so the two bytes before its zero become a binary value, type 5.
    document->SetElement("y", TVariant::FromBytes("\x01\x02"));
    document->SetElement("s", TVariant::FromString("last"));
    const std::string saved = SaveBSONToBytes(*document);
    const std::vector<TBsonElementView> elements = BsonElements(saved);
    std::string keys;
    for (const TBsonElementView &element : elements)
        keys +=
            std::string(element.Key) + ":" + std::to_string(static_cast<int>(element.Type)) + " ";
    // Types are shown as decimal BSON type codes. The GUID text and the raw bytes both appear as 5
    // (binary).
    EXPECT_EQ(keys, "i:16 l:18 d:1 t:9 b:8 g:5 o:7 r:11 c:13 m:19 e:3 a:4 y:5 s:2 ");
    ASSERT_EQ(elements.size(), 14u);
    // A view's `Value` starts after the key's zero byte, so for the int64 it is the eight
    // little-endian bytes.
    EXPECT_EQ(LoadInt64LE(elements[1].Value.data()), 1234567890123LL);
    // A string's `Value` includes its length prefix and its terminating zero.
    EXPECT_EQ(elements[13].Value, std::string_view("\x05\0\0\0last\0", 9));
    // Each value ends where the next element starts, the last one at the terminator.
    for (size_t index = 0; index + 1 < elements.size(); ++index)
        EXPECT_EQ(elements[index].Value.data() + elements[index].Value.size() + 1,
                  elements[index + 1].Key.data())
            << elements[index].Key;

    // The cuts cover empty input, a length field alone, input without the terminator, and input
    // ending inside the last element; every one must throw rather than read past the end.
    for (const size_t cut : {size_t(0), size_t(4), saved.size() - 1, saved.size() - 3}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(BsonElements(std::string_view(saved).substr(0, cut)), EBSONException);
    }
    std::string wrongLength = saved;
    // The int32 "i" occupies offsets 4 to 10, so offset 11 is the type byte of "l", and 0x20 is
    // not a type the reader knows.
    wrongLength[11] = 0x20; // the int64 "l" becomes an unknown type
    EXPECT_THROW(BsonElements(wrongLength), EBSONException);
}
