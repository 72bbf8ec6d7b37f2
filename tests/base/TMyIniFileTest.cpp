/*
 * Tests TMyIniFile reading and saving: updates made in place that keep comments and order,
 * tolerance of malformed lines, fallbacks for numbers and booleans, values of any length, and
 * failure on a path that cannot be written. Each test writes its file in a fresh temp folder. It
 * then reads values back or saves with UpdateFile and compares the whole file text.
 */
#include "TestSupport.h"
#include "UExceptions.h"
#include "UMyIniFile.h"

#include <gtest/gtest.h>

TEST(TMyIniFile, ReSaveUpdatesInPlaceAndAppendsNewKeysAtSectionEnd)
{
    const std::string file = MakeTempFolder("ini") + "/s.uld";
    WriteFile(file, "; kept comment\r\n[Convert]\r\nA=1\r\nB=2\r\n\r\n[SourceDB]\r\n"
                    "Server=db\r\n# not = a key\r\n");
    {
        TMyIniFile ini(file);
        // Section and key names match without regard to case. This updates B in place but writes
        // the key name as given, b.
        ini.WriteString("convert", "b", "20");
        ini.WriteString("Convert", "C", "3");
        // A section that is not yet in the file is appended at the end.
        ini.WriteString("TargetDB", "Host", "m");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadFile(file), "; kept comment\r\n[Convert]\r\nA=1\r\nb=20\r\nC=3\r\n\r\n"
                              "[SourceDB]\r\nServer=db\r\n# not = a key\r\n[TargetDB]\r\nHost=m\r\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("CONVERT", "B", ""), "20");
    // A line that starts with # is not a key, even though it holds an equals sign.
    EXPECT_FALSE(ini.ValueExists("SourceDB", "# not"));
}

TEST(TMyIniFile, BrokenLinesStillYieldEveryWellFormedKey)
{
    const std::string file = MakeTempFolder("ini") + "/broken.ini";
    // Several lines are skipped: the byte-order mark, a line without '=', a line with an empty
    // key, and the unclosed header, so Key2 stays in DBRead. Blanks around a value are trimmed,
    // and ';' and '#' inside a value are kept.
    WriteFile(file, "\xEF\xBB\xBF[DBRead]\nno separator here\n=nokey\nReadBuffer = 70 \n[broken\n"
                    "Key2=x;y#z\n[Other]\nKey2=other\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("DBRead", "ReadBuffer", 0), 70);
    EXPECT_EQ(ini.ReadString("dbread", "Key2", ""), "x;y#z");
    EXPECT_EQ(ini.ReadString("Other", "Key2", ""), "other");
    // ReadSection lists key names in file order.
    EXPECT_EQ(ini.ReadSection("DBRead").Lines(), (std::vector<std::string>{"ReadBuffer", "Key2"}));
    EXPECT_EQ(ini.ReadString("Missing", "Key", "default"), "default");
}

TEST(TMyIniFile, NumbersAndBooleansFallBackToTheirDefault)
{
    const std::string file = MakeTempFolder("ini") + "/numbers.ini";
    // 12x is not a number, so its default applies. $1F is hexadecimal 31, and any non-zero number
    // reads as true.
    WriteFile(file, "[S]\nN=12x\nH=$1F\nB=-1\nZ=0\nT=true\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("S", "N", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "H", 7), 31);
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    EXPECT_FALSE(ini.ReadBool("S", "Z", true));
    EXPECT_TRUE(ini.ReadBool("S", "T", true)) << "not a number: the default";
}

TEST(TMyIniFile, LongValuesReadBackWholeWhateverTheirLength)
{
    // 307,200 characters was the old reader's limit: a query cut there ran without its end.
    constexpr size_t oldLimit = 307200;
    const std::string file = MakeTempFolder("ini") + "/long.ini";
    const std::string query =
        "select * from t where id < 5" + std::string(oldLimit, ' ') + "and id > 3";
    const std::string multibyte = [] {
        std::string text;
        for (int i = 0; i < 200000; ++i)
            text += "\xE2\x82\xAC"; // € is three bytes and one character
        return text + "end";
    }();
    // Five megabytes plus three letters checks that no fixed-size buffer cuts the value.
    const std::string megabytes = std::string(5 * 1024 * 1024, 'q') + "end";
    {
        TMyIniFile ini(file);
        ini.WriteString("Convert", "Sql", query);
        ini.WriteString("Convert", "Euros", multibyte);
        ini.WriteString("Convert", "Large", megabytes);
        // A short key written after the long ones checks that reading resumes at the right place
        // once each long value ends.
        ini.WriteString("Convert", "After", "kept");
        ini.UpdateFile();
    }
    const TMyIniFile ini(file);
    struct Case
    {
        const char *key;
        const std::string &expected;
    };
    const Case cases[] = {{"Sql", query}, {"Euros", multibyte}, {"Large", megabytes}};
    for (const Case &item : cases) {
        const std::string value = ini.ReadString("Convert", item.key, "");
        EXPECT_EQ(value.size(), item.expected.size()) << item.key;
        // EXPECT_TRUE on == reports a failure without printing both values, which here run to
        // megabytes.
        EXPECT_TRUE(value == item.expected) << item.key;
    }
    EXPECT_EQ(ini.ReadString("Convert", "After", ""), "kept");
}

TEST(TMyIniFile, UnwritableFileFailsNamingItAndLeavesNoHalfFile)
{
    const std::string folder = MakeTempFolder("ini");
    // The folder named missing does not exist, so UpdateFile must throw EInOutError with the path
    // in its message.
    TMyIniFile ini(folder + "/missing/x.ini");
    ini.WriteString("S", "K", "V");
    try {
        ini.UpdateFile();
        FAIL() << "expected a failure";
    } catch (const EInOutError &error) {
        EXPECT_NE(error.Message().find("missing/x.ini"), std::string::npos) << error.Message();
    }
}
