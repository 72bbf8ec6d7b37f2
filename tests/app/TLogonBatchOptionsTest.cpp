// The script of the batch-file dialog, run as cron or a user would run it: it must start the
// real program on exactly the session and log file it names, whatever their paths hold.
#include "EndToEndFixture.h"

#include "TestLogonOptions.h"
#include "TestSupport.h"
#include "UFileUtils.h"
#include "ULogonBatchOptions.h"
#include "UMyIniFile.h"

#include <filesystem>

namespace fs = std::filesystem;

using TLogonBatchOptionsEndToEndTest = TEndToEndTest;

TEST_F(TLogonBatchOptionsEndToEndTest, ScriptWithAwkwardPathsRunsItsSessionFromTheLogonsItWrote)
{
    ASSERT_TRUE(m_ready);
    RunSql("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20));"
           "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three');");
    // Blanks, both quotes, a variable, a command separator, a command substitution and
    // letters beyond ASCII: none of it may reach the shell as anything but a name.
    const std::string folder = m_folder + "/it's \"odd\" $HOME; touch pwned `touch pwned` ü";
    fs::create_directories(folder);
    const std::string session = folder + "/my \"orders\"; $x 'ü'.uld";
    WriteFile(session, "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
                       "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
                           m_database +
                           "\r\nShowViews=0\r\nSourceTable=items\r\nCollection=items\r\n"
                           "DestFields=_id|name\r\nLoadType=Replace\r\nLoadRowsType=All\r\n");

    TMysqlDBLogonOption source;
    TMongoLogonOption target;
    FillLogonOptions(m_mysql, m_mongo, m_database, source, target);
    TLogonBatchOptions options;
    options.SourceLogonOption = &source;
    options.DestLogonOption = &target;
    options.ProgramFile = TARVELOX_EXECUTABLE;
    options.SetSessionFile(session);
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage;
    options.CreateBatchFile();

    const TMyIniFile ini(session);
    EXPECT_EQ(ini.ReadString("Convert", "SourceTable", ""), "items");
    EXPECT_EQ(UnscramblePassword(ini.ReadString("SourceDB", "Password", "")), m_mysql.Password);
    EXPECT_EQ(UnscramblePassword(ini.ReadString("TargetDB", "Password", "")), m_mongo.Password);

    const std::string script = folder + "/my \"orders\"; $x 'ü'.sh";
    const std::string log = folder + "/my \"orders\"; $x 'ü'.log";
    ASSERT_EQ(options.BatchFile, script);
    std::string output;
    ASSERT_EQ(RunProgram({script}, output), 0) << output;
    EXPECT_EQ(Count("items"), 3);
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("End Convert"), std::string::npos) << logText;
    EXPECT_EQ(logText.find(m_mysql.Password), std::string::npos);
    // Nothing of the names was run.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
    EXPECT_FALSE(fs::exists(m_folder + "/pwned"));
}
