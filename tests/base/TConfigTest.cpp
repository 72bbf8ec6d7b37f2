/*
 * Tests config folders, settings loaded from an ini file and through the registry layer, file
 * helpers, file-name cleaning, console commands, port probing and password references. The folder
 * tests build their expected paths from XDG_CONFIG_HOME, so the test environment must set it. The
 * registry tests read and write keys that persist between tests, so each one sets or deletes the
 * values it checks first.
 */
#include "TestServers.h"
#include "TestSupport.h"
#include "UAppSettings.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "URegistryUtils.h"
#include "USystemUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

TEST(TFileUtils, ConfigFolderIsCreatedUnderTheUserConfiguration)
{
    const std::string folder = GetConfigFolder("TarveloxTest");
    EXPECT_EQ(folder, std::string(std::getenv("XDG_CONFIG_HOME")) + "/TarveloxTest/");
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_EQ(GetExceptionLogFile("TarveloxTest"), folder + "exception.log");
}

TEST(TFileUtils, ConfigFolderThatCannotBeCreatedFailsNamingIt)
{
    const std::string blocked = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Blocked";
    // A plain file at the folder's path makes creating the folder fail, which should throw with
    // the full path in quotes.
    WriteFile(blocked, "a file where the folder should be");
    try {
        GetConfigFolder("Blocked");
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Cannot create \"" + blocked + "\"");
    }
}

TEST(TAppSettings, ConfigIniMissingLeavesDefaultsAndItsKeysAreRead)
{
    const std::string file = MakeTempFolder("config") + "/config.ini";
    WriteFile(file, "[DBExport]\nNotCreateEmptyExportFile=1\n[DBImport]\nDefaultFieldType=TEXT\n");
    LoadConfigSettings(file);
    EXPECT_TRUE(TDBExportSettings::NotCreateEmptyExportFile);
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "TEXT");

    // Loading a missing file resets both settings to their defaults instead of keeping the values
    // just read.
    LoadConfigSettings(file + ".missing");
    EXPECT_FALSE(TDBExportSettings::NotCreateEmptyExportFile);
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "");
}

TEST(TAppSettings, ShowLaunchIsStoredNegatedInNumericForm)
{
    const char *key = "Software\\Dravenly\\Tarvelox";
    // With the value deleted, Load is expected both to default ShowLaunch to true and to write the
    // missing value back.
    TRegistry::DeleteValue(key, "NotShowLaunch");
    TAppSettings::Load();
    EXPECT_TRUE(TAppSettings::ShowLaunch);
    EXPECT_TRUE(TRegistry::ValueExists(key, "NotShowLaunch")) << "missing value is created";

    TAppSettings::ShowLaunch = false;
    TAppSettings::Save();
    // ShowLaunch is kept as its negation, NotShowLaunch, in numeric text, so false is stored as
    // -1.
    EXPECT_EQ(TRegistry::ReadString(key, "NotShowLaunch"), "-1");
    TAppSettings::Load();
    EXPECT_FALSE(TAppSettings::ShowLaunch);

    // Zero, empty text and text that is not a number all read as ShowLaunch being true.
    for (const char *stored : {"0", "", "garbage"}) {
        TRegistry::WriteString(key, "NotShowLaunch", stored);
        TAppSettings::Load();
        EXPECT_TRUE(TAppSettings::ShowLaunch) << stored;
    }
}

TEST(TRegistry, KeysMapToGroupsOfTheOrganisation)
{
    // A key path with backslashes turns into a slash-separated group below the organisation's
    // prefix.
    EXPECT_EQ(TRegistry::GroupOfKey("Software\\Dravenly\\MongoList\\local"), "MongoList/local");
    TRegistry::WriteString("Software\\Dravenly\\MongoList\\one", "Host", "h1");
    TRegistry::WriteString("Software\\Dravenly\\MongoList\\two", "Host", "h2");
    EXPECT_EQ(TRegistry::GetKeyNames("Software\\Dravenly\\MongoList").Lines(),
              (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(TRegistry::GetValueNames("Software\\Dravenly\\MongoList\\one").Lines(),
              (std::vector<std::string>{"Host"}));
}

TEST(TFileUtils, WriteAppendAndReadText)
{
    const std::string folder = MakeTempFolder("files");
    const std::string file = folder + "/a/b/c.txt";
    ASSERT_TRUE(ForceFolders(folder + "/a/b"));
    WriteTextFile("first", file);
    AppendLine("second", file);
    // Each written line ends in CRLF. ReadTextFile drops the final line break and ReadFile keeps
    // it.
    EXPECT_EQ(ReadFile(file), "first\r\nsecond\r\n");
    EXPECT_EQ(ReadTextFile(file), "first\r\nsecond");
    // TestFileCreation returns empty text on success and leaves the file holding a single CRLF. In
    // a folder that does not exist it returns a message.
    EXPECT_EQ(TestFileCreation(file), "");
    EXPECT_EQ(ReadFile(file), "\r\n");
    EXPECT_NE(TestFileCreation(folder + "/none/x.txt"), "");
    // Only the last extension is cut. A dot in a folder name is not taken as the extension of a
    // file that has none.
    EXPECT_EQ(FileTitle("/x/y/session.v1.uld"), "session.v1");
    EXPECT_EQ(ExtractFileExt("/x/y.z/session"), "");
}

TEST(TFileUtils, NamesBecomeOneSafePartOfAFileName)
{
    struct TCase
    {
        std::string Name;
        std::string Safe;
    };
    // Separators and control bytes become underscores, and names made only of dots get a leading
    // underscore. Multibyte UTF-8 passes through untouched. A 202-byte name is cut to 199 bytes so
    // that its three-byte last character is not split.
    const TCase cases[] = {
        {"orders", "orders"},
        {"../../../../tmp/x", ".._.._.._.._tmp_x"},
        {"a\\b", "a_b"},
        {"..", "_.."},
        {".", "_."},
        {"", ""},
        {"...", "_..."},
        {"tab\tand\nline\x7f", "tab_and_line_"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        // Long names are cut at a whole character, leaving room for what follows.
        {std::string(199, 'x') + "\xE2\x82\xAC", std::string(199, 'x')},
    };
    for (const TCase &testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        EXPECT_EQ(SafeFileNameComponent(testCase.Name), testCase.Safe);
    }
}

TEST(TSystemUtils, ConsoleCommandCapturesBothStreamsInItsFolder)
{
    const std::string folder = MakeTempFolder("command");
    // Both standard output and standard error appear in the result, and pwd shows that the command
    // ran in the given folder.
    const std::string output = RunConsoleCommand("pwd; echo problem >&2", folder);
    EXPECT_EQ(output, folder + "\nproblem\n");
}

TEST(TSystemUtils, PortInUseIsListening)
{
    TLoopbackListener listener(0, 1);
    ASSERT_TRUE(listener.Listening());
    // The listener was given port 0, so the port actually bound is read back from it.
    const int port = listener.Port();
    EXPECT_TRUE(IsPortListening(port));
    listener.Close();
    // After Close the same port must no longer report as listening.
    EXPECT_FALSE(IsPortListening(port));
}

TEST(TSystemUtils, PasswordReferencesAreReadFromTheEnvironmentAtTheTimeAsked)
{
    ::setenv("TVX_TEST_SECRET", " \xE2\x82\xAC with blanks ", 1);
    ::setenv("TVX_TEST_EMPTY", "", 1);
    ::unsetenv("TVX_TEST_MISSING");
    struct Case
    {
        const char *password;
        const char *expected;
    };
    // Only the exact lowercase "env:" prefix at the very start names a variable. Any other text,
    // the empty text included, comes back unchanged.
    const Case cases[] = {
        {"env:TVX_TEST_SECRET", " \xE2\x82\xAC with blanks "},
        {"env:TVX_TEST_EMPTY", ""},
        {"plain", "plain"},
        {"ENV:TVX_TEST_SECRET", "ENV:TVX_TEST_SECRET"}, // the prefix is exact
        {" env:TVX_TEST_SECRET", " env:TVX_TEST_SECRET"},
        {"", ""},
    };
    for (const Case &item : cases)
        EXPECT_EQ(ResolvePassword(item.password), item.expected) << item.password;
    // A variable that is not set, and a prefix with no name after it, each throw a message naming
    // the problem.
    EXPECT_THROW_MESSAGE(ResolvePassword("env:TVX_TEST_MISSING"),
                         "environment variable TVX_TEST_MISSING is not set");
    EXPECT_THROW_MESSAGE(ResolvePassword("env:"),
                         "the password \"env:\" names no environment variable");
    // Read when asked, not remembered.
    ::setenv("TVX_TEST_SECRET", "changed", 1);
    // Getting the new value shows that the variable is read on every call.
    EXPECT_EQ(ResolvePassword("env:TVX_TEST_SECRET"), "changed");
    ::unsetenv("TVX_TEST_SECRET");
    ::unsetenv("TVX_TEST_EMPTY");
}
