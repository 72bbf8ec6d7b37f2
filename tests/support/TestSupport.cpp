/*
 * Manages one temporary folder per test run, plus small file helpers. PrepareTestEnvironment
 * creates the folder and points HOME and the XDG config and documents variables into it.
 * MakeTempFolder numbers subfolders inside it and prepares the run itself if nothing has yet.
 * CleanTestEnvironment removes the whole tree unless told to keep it. The folder's path lives in a
 * function-local static that all three share.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string &runFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

void PrepareTestEnvironment()
{
    std::string pattern = (fs::temp_directory_path() / "tarvelox-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    runFolder() = pattern;
    const std::string home = pattern + "/home";
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Documents");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    // The last argument 0 keeps a QT_QPA_PLATFORM the caller already set; the three variables
    // above are always overwritten.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

void CleanTestEnvironment()
{
    const char *keep = std::getenv("TARVELOX_KEEP_TEST_FILES");
    if (runFolder().empty() || (keep && std::string(keep) == "1"))
        return;
    std::error_code error;
    fs::remove_all(runFolder(), error);
}

std::string MakeTempFolder(std::string_view name)
{
    // The counter keeps names unique within the run: two calls with "crontab" give crontab-1 and
    // then crontab-2.
    static int counter = 0;
    if (runFolder().empty())
        PrepareTestEnvironment();
    const fs::path folder =
        fs::path(runFolder()) / (std::string(name) + "-" + std::to_string(++counter));
    // Clearing first means the returned folder starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

void WriteFile(const std::string &fileName, std::string_view content)
{
    std::ofstream stream(fileName, std::ios::binary | std::ios::trunc);
    stream << content;
}

std::string ReadFile(const std::string &fileName)
{
    std::ifstream stream(fileName, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

std::vector<std::string> FileNamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}
