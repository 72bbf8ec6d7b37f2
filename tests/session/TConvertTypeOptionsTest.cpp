/*
 * Tests the option models on their own, outside any session. One group checks how a convert type
 * string splits into source and destination types and which shape (1-to-1, N-to-1 or N-to-N) it
 * has. Another checks how a file's session kind and type options are read from it. A third checks
 * that several models share one section and fall back to defaults for bad or missing keys. The
 * last checks how large-object files are laid out in numbered folders.
 */
#include "TestSupport.h"
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertTypeOptions.h"
#include "ULobConvertOptions.h"
#include "UFileUtils.h"

#include <gtest/gtest.h>

// The split happens at the first "To", so "TableToMongoCollectionSet" gives "Table" and
// "MongoCollectionSet". That last kind fits none of the three shapes.
TEST(TConvertTypeOptions, FourKindsSplitAtTheFirstToAndHaveTheirShape)
{
    struct Case
    {
        const char *convertType, *sourceType, *destType;
        bool oneToOne, nToOne, nToN;
        const char *sourceElement, *destElement;
    };
    const Case cases[] = {
        {"TableToMongoCollection", "Table", "MongoCollection", true, false, false, "Table",
         "MongoCollection"},
        {"QueryToMongoCollection", "Query", "MongoCollection", true, false, false, "Query",
         "MongoCollection"},
        {"TableSetToMongoCollection", "TableSet", "MongoCollection", false, true, false, "Table",
         "MongoCollection"},
        {"TableSetToMongoCollectionSet", "TableSet", "MongoCollectionSet", false, false, true,
         "Table", "MongoCollection"},
        {"TableToMongoCollectionSet", "Table", "MongoCollectionSet", false, false, false, "Table",
         "MongoCollection"},
    };
    for (const Case &item : cases) {
        const auto options = TConvertTypeOptions::CreateFromConvertType(item.convertType);
        EXPECT_EQ(options->SourceType, item.sourceType);
        EXPECT_EQ(options->DestType, item.destType);
        EXPECT_EQ(options->SourceStoreType, "");
        EXPECT_EQ(options->Is1To1(), item.oneToOne) << item.convertType;
        EXPECT_EQ(options->IsNTo1(), item.nToOne) << item.convertType;
        EXPECT_EQ(options->IsNToN(), item.nToN) << item.convertType;
        // SetElementType strips a set down to its element type and leaves a non-set type
        // unchanged.
        EXPECT_EQ(TConvertTypeOptions::SetElementType(options->SourceType), item.sourceElement);
        EXPECT_EQ(TConvertTypeOptions::SetElementType(options->DestType), item.destElement);
    }
    EXPECT_EQ(TConvertTypeOptions::SetNoun("TableSet"), "tables");
    EXPECT_EQ(TConvertTypeOptions::SetNoun("MongoCollectionSet"), "collections");
    // A type that is not a set gets the noun "files".
    EXPECT_EQ(TConvertTypeOptions::SetNoun("Table"), "files");
}

TEST(TConvertTypeOptions, DescribeTypesListsTheFourFields)
{
    TConvertTypeOptions options;
    options.ConvertType = "TableToMongoCollectionSet";
    options.DestType = "MongoCollectionSet";
    // DescribeTypes shows the fields as they are stored, so the empty SourceType stays empty.
    EXPECT_EQ(options.DescribeTypes(), "ConvertType: TableToMongoCollectionSet, SourceType: , "
                                       "DestType: MongoCollectionSet, SourceStoreType: ");
    const auto copy = TConvertTypeOptions::CreateCopy(options);
    // CreateCopy fills an empty side by splitting ConvertType.
    EXPECT_EQ(copy->SourceType, "Table") << "an empty side is filled from the split";
    EXPECT_EQ(copy->DestType, "MongoCollectionSet");
}

// The kind is taken from the first listed header found anywhere in the text. This includes
// "[Load]" inside a Sql value and "[unload]" in lower case. "[EXPORT]" comes first in its file but
// is not a header the reader looks for.
TEST(TConvertTypeOptions, SessionKindIsTheFirstListedHeaderFoundAnywhere)
{
    const std::string folder = MakeTempFolder("kind");
    const std::pair<const char *, const char *> cases[] = {
        {"[Convert]\nConvertType=TableToMongoCollection\n", "Convert"},
        {"[Convert]\nSql=select '[Load]'\n", "Load"},
        {"[EXPORT]\n[unload]\n", "Unload"},
        {"[Other]\nA=1\n", ""},
    };
    int index = 0;
    for (const auto &[content, kind] : cases) {
        const std::string file = folder + "/" + std::to_string(++index) + ".uld";
        WriteFile(file, content);
        EXPECT_EQ(TConvertTypeOptions::GetSessionKind(file), kind) << content;
    }
    // A missing file gives an empty kind instead of an error.
    EXPECT_EQ(TConvertTypeOptions::GetSessionKind(folder + "/missing.uld"), "");
}

// half.uld lacks DestType and none.uld lacks the section, so both give null.
TEST(TConvertTypeOptions, CreateFromFileNeedsBothSides)
{
    const std::string folder = MakeTempFolder("kind");
    WriteFile(folder + "/good.ula", "[Convert]\nConvertType=TableSetToMongoCollectionSet\n"
                                    "SourceType=TableSet\nDestType=MongoCollectionSet\n");
    WriteFile(folder + "/half.uld", "[Convert]\nConvertType=TableToMongoCollection\n"
                                    "SourceType=Table\n");
    WriteFile(folder + "/none.uld", "ConvertType=TableToMongoCollection\n");
    const auto good = TConvertTypeOptions::CreateFromFile(folder + "/good.ula");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->IsNToN());
    EXPECT_EQ(TConvertTypeOptions::CreateFromFile(folder + "/half.uld"), nullptr);
    EXPECT_EQ(TConvertTypeOptions::CreateFromFile(folder + "/none.uld"), nullptr);
}

TEST(TDataConvertModel, ModelsRoundTripThroughOneSectionAndDefaultsForMissingKeys)
{
    const std::string file = MakeTempFolder("models") + "/s.uld";
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 7;
    misc.LogFile = "/tmp/Run.log";
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = "Part";
    rows.LoadRows = 100;
    rows.SkipRows = 5;
    TConvertTypeOptions type = *TConvertTypeOptions::CreateFromConvertType("QueryToMongoCollection");
    // The three models write into one section in call order, with CRLF line ends.
    misc.SaveToIni(file, "Convert");
    rows.SaveToIni(file, "Convert");
    type.SaveToIni(file, "Convert");
    EXPECT_EQ(ReadFile(file), "[Convert]\r\nErrorsToAllow=7\r\nLogFile=/tmp/Run.log\r\n"
                              "LoadRowsType=Part\r\nLoadRows=100\r\nSkipRows=5\r\n"
                              "ConvertType=QueryToMongoCollection\r\nSourceType=Query\r\n"
                              "DestType=MongoCollection\r\nSourceStoreType=\r\n");

    TConvertMiscOptions miscBack;
    TConvertRowsSelectOptions rowsBack;
    TConvertTypeOptions typeBack;
    miscBack.LoadFromIni(file, "Convert");
    rowsBack.LoadFromIni(file, "Convert");
    typeBack.LoadFromIni(file, "Convert");
    EXPECT_TRUE(miscBack.SameAs(misc));
    EXPECT_TRUE(rowsBack.SameAs(rows));
    EXPECT_TRUE(typeBack.SameAs(type));
    // The comparison fails for an object of another class whatever its values.
    EXPECT_FALSE(miscBack.SameAs(rows)) << "another class is never the same";

    miscBack.LogFile = "/tmp/run.log";
    EXPECT_FALSE(miscBack.SameAs(misc)) << "texts compare with case";

    // Lines ending in LF alone are read too. Non-numeric or missing numbers fall back to 50 for
    // ErrorsToAllow and 0 for the row counts, and missing texts become empty.
    WriteFile(file, "[Convert]\nErrorsToAllow=many\nLoadRows=\n");
    miscBack.LoadFromIni(file, "Convert");
    rowsBack.LoadFromIni(file, "Convert");
    EXPECT_EQ(miscBack.ErrorsToAllow, 50);
    EXPECT_EQ(miscBack.LogFile, "");
    EXPECT_EQ(rowsBack.LoadRowsType, "");
    EXPECT_EQ(rowsBack.LoadRows, 0);
    EXPECT_EQ(rowsBack.SkipRows, 0);
    EXPECT_EQ(misc.Describe(), "DataConvertModel class TConvertMiscOptions");
}

TEST(TBlobUnloadOptions, LargeObjectsGoIntoNumberedSubFolders)
{
    TBlobUnloadOptions options;
    options.FolderRoot = MakeTempFolder("lob");
    // The item number and its folder number are both padded to eight digits. The folder number is
    // derived from the item number and FolderFileCount, which the test leaves at its default here.
    EXPECT_EQ(options.LobFileName(2500), options.FolderRoot + "/00000002/00002500");
    // LobFileName also creates the folder it names.
    EXPECT_TRUE(FolderExists(options.FolderRoot + "/00000002"));

    const std::string file = options.FolderRoot + "/s.ini";
    options.ExportBlob = true;
    options.FolderFileCount = 10;
    options.SaveToIni(file, "Lob");
    // The first 35 characters show flags written as 1 and 0.
    EXPECT_EQ(ReadFile(file).substr(0, 35), "[Lob]\r\nExportBlob=1\r\nExportClob=0\r\n");
    TBlobUnloadOptions back;
    back.LoadFromIni(file, "Lob");
    EXPECT_TRUE(back.SameAs(options));
    TBlobUnloadOptions assigned;
    assigned.Assign(options);
    EXPECT_TRUE(assigned.SameAs(options));
}
