/*
 * Tests the permission bits of files the program writes: ini files, files written atomically,
 * files made by the creation test, and the settings file. Each test sets the umask to 0 through
 * TUmask, so only the code under test decides the mode, and reads the low twelve mode bits with
 * permissionsOf. New files are expected to be 0600 and re-saved files to keep the mode set before.
 * The settings file is the exception: it is forced to 0600.
 */
#include "TestSupport.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace {

// A failed stat returns 07777, which no expected mode equals, so a missing file fails the
// comparison.
unsigned permissionsOf(const std::string &fileName)
{
    struct stat status = {};
    if (::stat(fileName.c_str(), &status) != 0)
        return 07777;
    return static_cast<unsigned>(status.st_mode) & 07777u;
}

// Sets the process's umask for the scope: the modes asked for must not depend on it.
class TUmask
{
public:
    // umask returns the previous mask, which the destructor restores. Copying is deleted so the
    // mask is restored exactly once.
    explicit TUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~TUmask() { ::umask(m_old); }
    TUmask(const TUmask &) = delete;
    TUmask &operator=(const TUmask &) = delete;

private:
    mode_t m_old;
};

std::string settingsFileName()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // If XDG_CONFIG_HOME is unset, the path falls back to the root folder.
    return std::string(config ? config : "") + "/Dravenly.conf";
}

} // namespace

TEST(TFileModes, IniFilesAreNewWithOwnerOnlyModeAndKeepTheirModeWhenSavedAgain)
{
    const TUmask permissive(0);
    const std::string folder = MakeTempFolder("modes");
    struct Case
    {
        const char *name;
        unsigned setBefore; // 0: no file before the first save
        unsigned expected;
    };
    const Case cases[] = {
        {"new file", 0, 0600},
        {"re-saved, owner only", 0600, 0600},
        {"re-saved, group may read", 0640, 0640},
        {"re-saved, everyone may read", 0644, 0644},
    };
    size_t files = 0;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Each file is named after its starting mode, so every case gets its own file, and files
        // counts how many should now be in the folder.
        const std::string file = folder + "/" + std::to_string(item.setBefore) + ".uld";
        ++files;
        if (item.setBefore != 0) {
            WriteFile(file, "[Convert]\r\nA=1\r\n");
            ASSERT_EQ(::chmod(file.c_str(), item.setBefore), 0);
        }
        // The first save creates or rewrites the file. The second checks that a rewrite keeps the
        // mode the first one left.
        for (int save = 0; save < 2; ++save) {
            TMyIniFile ini(file);
            ini.WriteString("SourceDB", "Password", "9e3dbf67ac46e5aa");
            ini.WriteInteger("Convert", "Save", save);
            ini.UpdateFile();
            EXPECT_EQ(permissionsOf(file), item.expected) << "save " << save;
        }
        // The second save wrote 1, so reading 1 back shows that the last save reached the file.
        EXPECT_EQ(TMyIniFile(file).ReadInteger("Convert", "Save", -1), 1);
        // Nothing is left beside it: the temporary file was renamed.
        EXPECT_EQ(FileNamesIn(folder).size(), files);
    }
}

TEST(TFileModes, AtomicWritesHaveTheModeAskedForWhateverTheUmask)
{
    const TUmask permissive(0);
    const std::string folder = MakeTempFolder("modes");
    for (const unsigned mode : {0600u, 0700u, 0755u}) {
        const std::string file = folder + "/script-" + std::to_string(mode);
        WriteFileAtomically(file, "#!/bin/sh\n", mode);
        EXPECT_EQ(permissionsOf(file), mode);
        EXPECT_EQ(ReadFile(file), "#!/bin/sh\n");
    }
    // 448 is 0700 in decimal, the name std::to_string gave that script, so this reads the 0700
    // script's mode.
    EXPECT_EQ(FilePermissionsOr(folder + "/script-448", 0600), 0700u);
    EXPECT_EQ(FilePermissionsOr(folder + "/missing", 0600), 0600u);
    // A folder's mode is not taken; the default applies.
    EXPECT_EQ(FilePermissionsOr(folder, 0600), 0600u) << "a folder is no file to keep";
}

TEST(TFileModes, CreationTestMakesNewFilesOwnerOnlyAndKeepsAnExistingMode)
{
    const TUmask permissive(0);
    const std::string folder = MakeTempFolder("modes");
    EXPECT_EQ(TestFileCreation(folder + "/new.uld"), "");
    EXPECT_EQ(permissionsOf(folder + "/new.uld"), 0600u);
    WriteFile(folder + "/old.uld", "x");
    ASSERT_EQ(::chmod((folder + "/old.uld").c_str(), 0640), 0);
    EXPECT_EQ(TestFileCreation(folder + "/old.uld"), "");
    EXPECT_EQ(permissionsOf(folder + "/old.uld"), 0640u);
}

TEST(TFileModes, SettingsFileWithRecentConnectionsIsOwnerOnly)
{
    const TUmask permissive(0);
    const std::string file = settingsFileName();
    const std::string key = "Software\\Dravenly\\MysqlList\\modes";
    struct Case
    {
        const char *name;
        bool removeFirst;
        unsigned setBefore;
    };
    // A file another program (or an earlier version) left readable is made private too.
    const Case cases[] = {{"new file", true, 0}, {"existing, readable by all", false, 0644}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Removing the file first makes the next write create it. The result of std::remove is
        // ignored, so a file already absent does no harm.
        if (item.removeFirst)
            std::remove(file.c_str());
        else
            ASSERT_EQ(::chmod(file.c_str(), item.setBefore), 0);
        TRegistry::WriteString(key, "Password", std::string("590ca90a0366efa3") + item.name);
        EXPECT_EQ(permissionsOf(file), 0600u);
        // Qt writes the file anew on every change; the mode must stay.
        TRegistry::WriteString(key, "Server", "s1");
        EXPECT_EQ(permissionsOf(file), 0600u);
        EXPECT_EQ(TRegistry::ReadString(key, "Password"),
                  std::string("590ca90a0366efa3") + item.name);
        // The password text is expected in the file itself, which is what the mode checks guard.
        EXPECT_NE(ReadFile(file).find("590ca90a0366efa3"), std::string::npos);
    }
    // Deleting the key takes this test's entry back out of the shared settings file.
    TRegistry::DeleteKey(key);
}
