// The embeddings of an item in a session file: saved in keys an older file lacks, read back
// as written, and checked before a run.
#include "TestSupport.h"
#include "UEmbedding.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"

#include <gtest/gtest.h>

namespace {

// Builds a one-to-many embedding with one nested level. The empty first entry in Fields keeps the
// column's own name, so FieldOf(0) is "sku".
TEmbedding orderLines()
{
    TEmbedding lines;
    lines.Field = "lines";
    lines.Table = "order_lines";
    lines.ParentColumns = TStringList{"id"};
    lines.ChildColumns = TStringList{"order_id"};
    lines.Columns = TStringList{"sku", "qty"};
    lines.Fields = TStringList{"", "quantity"};
    lines.ForeignKey = "lines_of_order";
    TEmbedding taxes;
    taxes.Field = "taxes";
    taxes.Table = "line_taxes";
    taxes.ParentColumns = TStringList{"order_id", "line_no"};
    taxes.ChildColumns = TStringList{"order_id", "line_no"};
    // The nested table joins on two column pairs.
    lines.Nested.push_back(taxes);
    return lines;
}

} // namespace

TEST(TEmbeddingOptions, SavedEmbeddingsReadBackAsWrittenAndAnOldFileStaysAsItWas)
{
    const std::string folder = MakeTempFolder("embedding-options");
    const std::string file = folder + "/orders.uld";
    const std::string old = "[Convert]\r\nSourceTable=orders\r\n";
    WriteFile(file, old);
    {
        TEmbeddings none;
        TMyIniFile ini(file);
        none.ReadIni(ini, "Convert");
        EXPECT_TRUE(none.IsEmpty());
        none.WriteIni(ini, "Convert");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadFile(file), old);

    TEmbeddings embeddings;
    embeddings.Add(orderLines());
    TEmbedding customer;
    customer.Kind = TEmbedKind::ManyToOne;
    customer.Field = "customer";
    customer.Schema = "shop";
    customer.Table = "customers";
    customer.ParentColumns = TStringList{"customer_id"};
    customer.ChildColumns = TStringList{"id"};
    embeddings.Add(customer);
    {
        TMyIniFile ini(file);
        embeddings.WriteIni(ini, "Convert");
        ini.UpdateFile();
    }
    const std::string text = ReadFile(file);
    // The list key names the top-level fields in order. Nested keys use the dotted field path,
    // with join pairs written parent=child.
    EXPECT_NE(text.find("Embeddings=lines,customer\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Embed.lines.taxes.Join=order_id=order_id,line_no=line_no\r\n"),
              std::string::npos)
        << text;
    TEmbeddings read;
    read.ReadIni(TMyIniFile(file), "Convert");
    EXPECT_EQ(read, embeddings);
    // Find ignores case.
    EXPECT_EQ(read.Find("LINES")->FieldOf(0), "sku");
    EXPECT_EQ(read.Find("lines")->FieldOf(1), "quantity");
    EXPECT_EQ(read.Problem(), "");

    // Removing every embedding empties the list in the file.
    EXPECT_TRUE(read.Remove("lines"));
    EXPECT_TRUE(read.Remove("customer"));
    // Remove returns false once the name is gone.
    EXPECT_FALSE(read.Remove("customer"));
    {
        TMyIniFile ini(file);
        read.WriteIni(ini, "Convert");
        ini.UpdateFile();
    }
    TEmbeddings emptied;
    emptied.ReadIni(TMyIniFile(file), "Convert");
    EXPECT_TRUE(emptied.IsEmpty());
}

// Each case breaks one rule of the orderLines embedding, and Problem must return the message that
// names it.
TEST(TEmbeddingOptions, AnEmbeddingThatCannotBeReadNamesItsProblem)
{
    struct TCase
    {
        void (*Change)(TEmbedding &embedding);
        const char *Problem;
    };
    const TCase cases[] = {
        {[](TEmbedding &embedding) { embedding.Field = "a.b"; },
         "The embedding a.b has the field name a.b, which may neither start with $ nor hold a "
         "dot"},
        {[](TEmbedding &embedding) { embedding.Table.clear(); },
         "The embedding lines names no table"},
        {[](TEmbedding &embedding) { embedding.ChildColumns.Clear(); },
         "The embedding lines has a join without a column on either side"},
        {[](TEmbedding &embedding) { embedding.Fields = TStringList{"x"}; },
         "The embedding lines names 1 fields for 2 columns"},
        {[](TEmbedding &embedding) {
             // "$y" breaks the field name rule through the mapping of the second column.
             embedding.Fields = TStringList{"x", "$y"};
         },
         "The embedding lines maps the column qty to a field that has the field name $y, which "
         "may neither start with $ nor hold a dot"},
        {[](TEmbedding &embedding) { embedding.Nested.front().Nested.push_back(orderLines()); },
         "The embedding taxes embeds further rows: embedded rows nest two levels at most"},
        {[](TEmbedding &embedding) { embedding.Nested.push_back(embedding.Nested.front()); },
         "The embedding lines embeds the rows of more than one table one level down"},
        {[](TEmbedding &embedding) {
             // The second column keeps its own name, qty, which clashes with the first column's
             // field.
             embedding.Fields = TStringList{"qty", ""};
         },
         "The embedding lines names the field qty twice"},
        {[](TEmbedding &embedding) {
             // "taxes" clashes with the field of the nested embedding.
             embedding.Fields = TStringList{"taxes", "x"};
         },
         "The embedding lines names the field taxes twice"},
        {[](TEmbedding &embedding) { embedding.UnknownKind = "ManyToMany"; },
         "The embedding lines has the kind ManyToMany, which is neither OneToMany nor "
         "ManyToOne"},
    };
    for (const TCase &item : cases) {
        SCOPED_TRACE(item.Problem);
        TEmbedding embedding = orderLines();
        item.Change(embedding);
        TEmbeddings embeddings;
        embeddings.Add(embedding);
        // SCOPED_TRACE names the failing case in the output.
        EXPECT_EQ(embeddings.Problem(), item.Problem);
    }
}
