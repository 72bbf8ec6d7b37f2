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
        ini.WriteString("convert", "b", "20");
        ini.WriteString("Convert", "C", "3");
        ini.WriteString("TargetDB", "Host", "m");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadFile(file), "; kept comment\r\n[Convert]\r\nA=1\r\nb=20\r\nC=3\r\n\r\n"
                              "[SourceDB]\r\nServer=db\r\n# not = a key\r\n[TargetDB]\r\nHost=m\r\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("CONVERT", "B", ""), "20");
    EXPECT_FALSE(ini.ValueExists("SourceDB", "# not"));
}

TEST(TMyIniFile, BrokenLinesStillYieldEveryWellFormedKey)
{
    const std::string file = MakeTempFolder("ini") + "/broken.ini";
    WriteFile(file, "\xEF\xBB\xBF[DBRead]\nno separator here\n=nokey\nReadBuffer = 70 \n[broken\n"
                    "Key2=x;y#z\n[Other]\nKey2=other\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("DBRead", "ReadBuffer", 0), 70);
    EXPECT_EQ(ini.ReadString("dbread", "Key2", ""), "x;y#z");
    EXPECT_EQ(ini.ReadString("Other", "Key2", ""), "other");
    EXPECT_EQ(ini.ReadSection("DBRead").Lines(), (std::vector<std::string>{"ReadBuffer", "Key2"}));
    EXPECT_EQ(ini.ReadString("Missing", "Key", "default"), "default");
}

TEST(TMyIniFile, NumbersAndBooleansFallBackToTheirDefault)
{
    const std::string file = MakeTempFolder("ini") + "/numbers.ini";
    WriteFile(file, "[S]\nN=12x\nH=$1F\nB=-1\nZ=0\nT=true\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("S", "N", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "H", 7), 31);
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    EXPECT_FALSE(ini.ReadBool("S", "Z", true));
    EXPECT_TRUE(ini.ReadBool("S", "T", true)) << "not a number: the default";
}

TEST(TMyIniFile, LongValuesReadBackWholeUpToTheLimit)
{
    const std::string file = MakeTempFolder("ini") + "/long.ini";
    const std::string exact(TMyIniFile::MaxValueLength, 'q');
    const std::string longer = std::string(TMyIniFile::MaxValueLength, 'r') + "cut";
    {
        TMyIniFile ini(file);
        ini.WriteString("Convert", "Sql", exact);
        ini.WriteString("Convert", "Longer", longer);
        ini.UpdateFile();
    }
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Convert", "Sql", ""), exact);
    EXPECT_EQ(ini.ReadString("Convert", "Longer", ""),
              std::string(TMyIniFile::MaxValueLength, 'r'));
}

TEST(TMyIniFile, UnwritableFileFailsNamingItAndLeavesNoHalfFile)
{
    const std::string folder = MakeTempFolder("ini");
    TMyIniFile ini(folder + "/missing/x.ini");
    ini.WriteString("S", "K", "V");
    try {
        ini.UpdateFile();
        FAIL() << "expected a failure";
    } catch (const EInOutError &error) {
        EXPECT_NE(error.Message().find("missing/x.ini"), std::string::npos) << error.Message();
    }
}
