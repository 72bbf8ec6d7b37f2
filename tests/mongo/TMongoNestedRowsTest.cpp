// Embedded rows as the writer stores them, without a server: each value typed exactly as the
// same text of a table's own column of the same source type, both levels of nesting, the
// forms of one-to-many and many-to-one rows, the stop at what a document holds, and the
// reasons a row fails.

#include "AllocationCounter.h"
#include "UBsonJson.h"
#include "UDataReader.h"
#include "UExceptions.h"
#include "UMongoWriter.h"
#include "UTableStruct.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<TNestedShape> shapeOf(bool many, const TStringList &fields,
                                      const TStringList &types)
{
    auto shape = std::make_shared<TNestedShape>();
    shape->Many = many;
    shape->Fields = fields;
    shape->TypeNames = types;
    return shape;
}

// Embedded rows held in memory, as a reader hands them out: texts, binary columns as their
// digits (Value) and their bytes (BytesValue), and per row the rows it embeds.
class TMemoryRows : public TNestedRows
{
public:
    explicit TMemoryRows(std::shared_ptr<const TNestedShape> shape) : m_shape(std::move(shape)) {}

    // Row r's texts; rows are made as they are read.
    std::function<void(int row, std::vector<std::string> &texts)> MakeRow;
    int Count = 0;
    std::vector<int> BytesColumns;
    // Per row: the rows it embeds (the shape's Nested).
    std::vector<TMemoryRows> Nested;
    // NextRow fails with this text at this row (0: never).
    int FailAt = 0;
    std::string Failure;
    // Rows handed out since Restart.
    int Read = 0;

    void Restart()
    {
        Read = 0;
        for (TMemoryRows &nested : Nested)
            nested.Restart();
    }

    const std::shared_ptr<const TNestedShape> &Shape() override { return m_shape; }
    bool NextRow() override
    {
        if (Read == Count)
            return false;
        if (FailAt != 0 && Read + 1 == FailAt)
            throw Exception(Failure);
        MakeRow(Read, m_texts);
        ++Read;
        for (const int column : BytesColumns)
            AssignHex(m_digits[static_cast<size_t>(column)], m_texts[static_cast<size_t>(column)]);
        return true;
    }
    std::string_view Value(int column) override
    {
        for (const int bytes : BytesColumns)
            if (bytes == column)
                return m_digits[static_cast<size_t>(column)];
        return m_texts[static_cast<size_t>(column)];
    }
    bool GivesBytes(int column) override
    {
        for (const int bytes : BytesColumns)
            if (bytes == column)
                return true;
        return false;
    }
    std::string_view BytesValue(int column) override
    {
        return m_texts[static_cast<size_t>(column)];
    }
    TNestedRows &NestedRows() override { return Nested[static_cast<size_t>(Read - 1)]; }

    void Prepare()
    {
        m_texts.resize(static_cast<size_t>(m_shape->Fields.Count()));
        m_digits.resize(m_texts.size());
        for (std::string &text : m_texts)
            text.reserve(64);
        for (std::string &digits : m_digits)
            digits.reserve(64);
    }

private:
    std::shared_ptr<const TNestedShape> m_shape;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_digits;
};

// One column of each source type and a value a reader gives for it; bytes: the reader gives
// the column's values as bytes too (and Value as their digits).
struct TColumnCase
{
    const char *Type;
    std::string Text;
    bool Bytes = false;
};

const std::vector<TColumnCase> &columnCases()
{
    static const std::vector<TColumnCase> cases{
        {"ftShortint", "-5"},
        {"ftLargeint", "9007199254740993"},
        {"ftLongWord", "4294967295"},
        {"ftSingle", "-3.25e+10"},
        {"ftFloat", "0.1"},
        {"ftBCD", "12.34"},
        {"ftFMTBcd", "1234567890123456.5"},
        {"ftBoolean", "True"},
        {"ftDateTime", "2024-02-29T23:59:58.125"},
        {"ftDate", "2000-01-01T00:00:00"},
        {"ftTime", "12:34:56.789"},
        {"ftString", "say \"hi\"\n\xC3\x84 \xE6\x97\xA5"},
        {"ftWideString", "{\"a\": [1, {\"b\": null}]}"},
        {"ftMemo", "NumberLong(5)"},
        {"ftWideMemo", ""},
        {"ftFixedChar", "x"},
        {"ftJSON", "{\"k\": [1, \"x\", {\"n\": null, \"d\": 2.5}]}"},
        {"ftBytes", std::string("\x00\xFF\x10", 3), true},
        {"ftVarBytes", std::string("\x0A\xFF", 2), true},
        {"ftBlob", std::string("\x00\x01\xFF", 3), true},
        {"ftBit", std::string("\x05", 1), true},
    };
    return cases;
}

TStringList columnNames()
{
    TStringList names;
    for (size_t index = 0; index < columnCases().size(); ++index)
        names.Add("c" + std::to_string(index));
    return names;
}

TStringList typeNames()
{
    TStringList types;
    for (const TColumnCase &column : columnCases())
        types.Add(column.Type);
    return types;
}

// A row of every case, the flat conversion's document of it as a writer of a table of those
// types encodes it.
std::string flatDocument(TDecimalAs decimalAs, TBinaryAs binaryAs)
{
    TMongoWriter writer;
    writer.DecimalAs = decimalAs;
    writer.BinaryAs = binaryAs;
    const TStringList names = columnNames();
    writer.SetFieldNames(names);
    TTableStruct table;
    for (int index = 0; index < names.Count(); ++index) {
        table.FieldNames.Add(names[index]);
        table.FieldTypes.Add(names[index] + "=" + columnCases()[static_cast<size_t>(index)].Type);
    }
    writer.InitBySourceTableStruct(&table);
    writer.BeforeWork();
    writer.BeginRecord();
    for (int index = 0; index < names.Count(); ++index) {
        const TColumnCase &column = columnCases()[static_cast<size_t>(index)];
        if (column.Bytes)
            writer.SetBytes(index, column.Text);
        else
            writer.SetValue(index, column.Text);
    }
    TMemoryStream bytes;
    writer.RowDocument().Save(bytes, false);
    return std::string(bytes.Bytes());
}

TMemoryRows allCasesRows(bool many, int rows)
{
    TMemoryRows memory(shapeOf(many, columnNames(), typeNames()));
    memory.Count = rows;
    for (size_t index = 0; index < columnCases().size(); ++index)
        if (columnCases()[index].Bytes)
            memory.BytesColumns.push_back(static_cast<int>(index));
    memory.MakeRow = [](int, std::vector<std::string> &texts) {
        for (size_t index = 0; index < columnCases().size(); ++index)
            texts[index] = columnCases()[index].Text;
    };
    memory.Prepare();
    return memory;
}

// The writer's encoded value of the field, as stored.
std::string storedValue(TMongoWriter &writer, const std::string &field, TBsonType &type)
{
    TMemoryStream bytes;
    writer.RowDocument().Save(bytes, false);
    for (const TBsonElementView &element : BsonElements(bytes.Bytes()))
        if (element.Key == field) {
            type = element.Type;
            return std::string(element.Value);
        }
    type = TBsonType::EndOfDocument;
    return std::string();
}

std::unique_ptr<TMongoWriter> nestedWriter(const TStringList &fields,
                                           TDecimalAs decimalAs = TDecimalAs::Auto,
                                           TBinaryAs binaryAs = TBinaryAs::Auto)
{
    auto writer = std::make_unique<TMongoWriter>();
    writer->DecimalAs = decimalAs;
    writer->BinaryAs = binaryAs;
    writer->SetFieldNames(fields);
    writer->BeforeWork();
    return writer;
}

} // namespace

// Under every setting of DecimalAs and BinaryAs, each embedded row is, byte for byte, the
// document the flat conversion makes of the same texts in a table of the same column types.
TEST(TMongoNestedRows, EveryEmbeddedValueIsTypedAsTheFlatConversionTypesItsColumn)
{
    for (const TDecimalAs decimalAs :
         {TDecimalAs::Auto, TDecimalAs::Double, TDecimalAs::Decimal128}) {
        for (const TBinaryAs binaryAs : {TBinaryAs::Auto, TBinaryAs::Hex, TBinaryAs::Binary}) {
            SCOPED_TRACE("DecimalAs=" + DecimalAsText(decimalAs) +
                         " BinaryAs=" + BinaryAsText(binaryAs));
            const std::string flat = flatDocument(decimalAs, binaryAs);
            const std::unique_ptr<TMongoWriter> writer =
                nestedWriter({"id", "rows", "one"}, decimalAs, binaryAs);
            TMemoryRows many = allCasesRows(true, 2);
            TMemoryRows one = allCasesRows(false, 1);
            writer->BeginRecord();
            writer->SetValue(0, "1");
            writer->SetNestedRows(1, many);
            writer->SetNestedRows(2, one);
            TBsonType type = TBsonType::EndOfDocument;
            const std::string rows = storedValue(*writer, "rows", type);
            ASSERT_EQ(type, TBsonType::Array);
            const std::vector<TBsonElementView> elements = BsonElements(rows);
            ASSERT_EQ(elements.size(), 2u);
            for (const TBsonElementView &element : elements) {
                EXPECT_EQ(element.Type, TBsonType::Document);
                EXPECT_EQ(element.Value, flat);
            }
            EXPECT_EQ(storedValue(*writer, "one", type), flat);
            EXPECT_EQ(type, TBsonType::Document);
        }
    }
}

// Rows nest one level further down; one-to-many rows without any are an empty array, a
// many-to-one row that refers to none leaves its field out, at both levels.
TEST(TMongoNestedRows, RowsNestAndEmptyRowsFollowTheirKind)
{
    auto taxes = shapeOf(true, {"rate"}, {"ftFloat"});
    auto lines = shapeOf(true, {"line", "sku"}, {"ftInteger", "ftString"});
    lines->NestedField = "taxes";
    lines->Nested = taxes;
    TMemoryRows rows(lines);
    rows.Count = 2;
    rows.MakeRow = [](int row, std::vector<std::string> &texts) {
        texts[0] = std::to_string(row + 1);
        texts[1] = row == 0 ? "A-1" : "";
    };
    rows.Prepare();
    for (int row = 0; row < 2; ++row) {
        TMemoryRows &nested = rows.Nested.emplace_back(taxes);
        nested.Count = row == 0 ? 2 : 0;
        nested.MakeRow = [](int tax, std::vector<std::string> &texts) {
            texts[0] = tax == 0 ? "0.2" : "0.05";
        };
        nested.Prepare();
    }
    auto customer = shapeOf(false, {"name"}, {"ftString"});
    TMemoryRows none(customer);
    none.Prepare();

    const std::unique_ptr<TMongoWriter> writer = nestedWriter({"_id", "lines", "customer"});
    writer->BeginRecord();
    writer->SetValue(0, "7");
    writer->SetNestedRows(1, rows);
    writer->SetNestedRows(2, none);
    EXPECT_EQ(BsonToJson(writer->RowDocument()),
              "{\"_id\":7,\"lines\":[{\"line\":1,\"sku\":\"A-1\",\"taxes\":[{\"rate\":0.2},"
              "{\"rate\":0.05}]},{\"line\":2,\"taxes\":[]}]}");
    TBsonType type = TBsonType::EndOfDocument;
    const std::string lineValues = storedValue(*writer, "lines", type);
    const TBsonElementView first = BsonElements(lineValues).front();
    EXPECT_EQ(BsonElements(first.Value).front().Type, TBsonType::Int64)
        << "an INT column's value, as the flat conversion stores it";
    EXPECT_EQ(writer->NestedRowsText(2), "");
    EXPECT_EQ(writer->NestedRowsText(1),
              "[{\"line\":1,\"sku\":\"A-1\",\"taxes\":[{\"rate\":0.2},{\"rate\":0.05}]},"
              "{\"line\":2,\"taxes\":[]}]");

    // The next row's embedded rows replace them whole.
    rows.Restart();
    rows.Count = 1;
    writer->BeginRecord();
    writer->SetValue(0, "8");
    writer->SetNestedRows(1, rows);
    writer->SetNestedRows(2, none);
    EXPECT_EQ(BsonToJson(writer->RowDocument()),
              "{\"_id\":8,\"lines\":[{\"line\":1,\"sku\":\"A-1\",\"taxes\":[{\"rate\":0.2},"
              "{\"rate\":0.05}]}]}");
}

// Rows of a megabyte each: once they pass what a document holds no further row is read, the
// row fails saying why, and its text keeps what was read.
TEST(TMongoNestedRows, RowsPastWhatADocumentHoldsAreNotReadAndFailTheRow)
{
    TMemoryRows rows(shapeOf(true, {"body"}, {"ftMemo"}));
    rows.Count = 1000;
    rows.MakeRow = [](int, std::vector<std::string> &texts) { texts[0].assign(1024 * 1024, 'x'); };
    rows.Prepare();
    const std::unique_ptr<TMongoWriter> writer = nestedWriter({"_id", "attachments"});
    writer->BeginRecord();
    writer->SetValue(0, "2");
    try {
        writer->SetNestedRows(1, rows);
        FAIL() << "stored";
    } catch (const EConvertError &error) {
        EXPECT_NE(std::string(error.what())
                      .find("the embedded rows of attachments read so far "
                            "take "),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("larger than a document can be (16777216 bytes)"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(rows.Read, 16) << "rows read: 16 of a megabyte and more pass 16 MiB";
    const std::string text = writer->NestedRowsText(1);
    EXPECT_GT(text.size(), 16u * 1024 * 1024);
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.back(), ']');
}

// A value its field cannot hold fails the row naming the embedded field; a failure of the
// rows themselves (the source) passes through as it was raised.
TEST(TMongoNestedRows, AValueTheFieldCannotHoldNamesItAndTheSourcesFailurePassesUnchanged)
{
    auto lines = shapeOf(true, {"line", "price"}, {"ftInteger", "ftFMTBcd"});
    TMemoryRows rows(lines);
    rows.Count = 3;
    rows.MakeRow = [](int row, std::vector<std::string> &texts) {
        texts[0] = std::to_string(row + 1);
        texts[1] = row == 1 ? "1234567890123456.78" : "1.5";
    };
    rows.Prepare();
    const std::unique_ptr<TMongoWriter> writer =
        nestedWriter({"_id", "lines"}, TDecimalAs::Double);
    writer->BeginRecord();
    writer->SetValue(0, "1");
    try {
        writer->SetNestedRows(1, rows);
        FAIL() << "stored";
    } catch (const EConvertError &error) {
        EXPECT_STREQ(error.what(), "Embedded field lines.price: '1234567890123456.78' cannot be "
                                   "stored exactly as a double (DecimalAs=double)");
    }
    EXPECT_EQ(writer->NestedRowsText(1), "[{\"line\":1,\"price\":1.5}]")
        << "the rows before the failing one";

    rows.Restart();
    rows.FailAt = 2;
    rows.Failure = "Lost connection to server during query";
    writer->BeginRecord();
    writer->SetValue(0, "1");
    try {
        writer->SetNestedRows(1, rows);
        FAIL() << "stored";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Lost connection to server during query");
    }
}

// Embedded rows are typed and encoded without an allocation per value once the writer's
// buffers have grown.
TEST(TMongoNestedRows, EmbeddedRowsAllocateNothingPerValue)
{
    auto lines = shapeOf(true, {"line", "sku", "qty", "price", "placed"},
                         {"ftInteger", "ftString", "ftInteger", "ftBCD", "ftDateTime"});
    TMemoryRows rows(lines);
    rows.Count = 20;
    rows.MakeRow = [](int row, std::vector<std::string> &texts) {
        texts[0] = std::to_string(row + 1);
        texts[1] = row % 2 == 0 ? "stock keeping unit number one" : "SKU-2";
        texts[2] = row % 3 == 0 ? "" : std::to_string(row * 7);
        texts[3] = "12.50";
        texts[4] = "2024-02-29T23:59:58.125";
    };
    rows.Prepare();
    const std::unique_ptr<TMongoWriter> writer = nestedWriter({"_id", "lines"});
    const auto writeRows = [&](int parents) {
        for (int parent = 0; parent < parents; ++parent) {
            rows.Restart();
            writer->BeginRecord();
            writer->SetValue(0, "5");
            writer->SetNestedRows(1, rows);
        }
    };
    writeRows(5);
    // The test's own texts are assigned within their capacity.
    const long allocations = AllocationsOf([&] { writeRows(100); });
    EXPECT_EQ(allocations, 0) << "for 2000 embedded rows";
}
