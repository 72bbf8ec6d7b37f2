/*
 * Provides file and folder helpers: per-user config and documents locations from Qt, whole-file
 * reads and writes, an atomic replace through a temporary file in the same folder, and path
 * splitting on text. Failures to open, read or write raise EInOutError with the file name and,
 * where the system gave one, the error text, while the existence and folder checks return false
 * instead of raising. Path splitting treats both '/' and '\\' as separators and never touches the
 * disk.
 */
#include "UFileUtils.h"

#include "UExceptions.h"
#include "UStringList.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string fromQString(const QString &text)
{
    return text.toUtf8().toStdString();
}

void writeBytes(const std::string &fileName, std::string_view bytes, const char *mode)
{
    std::FILE *file = std::fopen(fileName.c_str(), mode);
    if (!file)
        throw EInOutError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // fclose can fail while flushing buffered bytes, so its result counts as a write failure too.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !closed)
        throw EInOutError("Cannot write file \"" + fileName + "\"");
}

} // namespace

std::string GetConfigFolder(std::string_view name)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Creates the base location when Qt reports one that does not exist yet.
    QDir().mkpath(base);
    const std::string folder = fromQString(base) + "/" + std::string(name);
    if (!ForceFolders(folder))
        throw Exception("Cannot create \"" + folder + "\"");
    // Ends with a separator so callers append a file name directly, as GetConfigIniFile does with
    // "config.ini".
    return folder + "/";
}

std::string GetExceptionLogFile(std::string_view name)
{
    return GetConfigFolder(name) + "exception.log";
}

std::string GetDocumentsFolder()
{
    std::string folder =
        fromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Strips trailing slashes but keeps a lone "/": "/home/u/Documents/" becomes
    // "/home/u/Documents".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void WriteTextFile(std::string_view text, const std::string &fileName)
{
    if (fileName.empty())
        return;
    // "wb" truncates an existing file, and every text gets a CRLF ending; an empty name writes
    // nothing.
    writeBytes(fileName, std::string(text) + "\r\n", "wb");
}

void WriteFileAtomically(const std::string &fileName, std::string_view bytes, unsigned permissions)
{
    const auto fail = [&fileName](int error) {
        throw EInOutError("Cannot write file \"" + fileName + "\": " + std::strerror(error));
    };
    // fail always throws, so no later step runs with an empty name or a failed handle.
    if (fileName.empty())
        fail(ENOENT);
    // Beside the target, so that the rename stays on one file system.
    std::string temporary =
        ExtractFilePath(fileName) + "." + ExtractFileName(fileName) + ".XXXXXX";
    // mkstemp creates the file readable by its owner alone; the final mode is set before the
    // first byte, so that a secret is never readable by anyone the mode does not name.
    const int handle = mkstemp(temporary.data());
    if (handle < 0)
        fail(errno);
    int error = 0;
    if (fchmod(handle, static_cast<mode_t>(permissions)) != 0)
        error = errno;
    // Loops over short writes and retries EINTR, stopping at the first other error.
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t written = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0)
            done += static_cast<size_t>(written);
    }
    // Flushes the data to disk before the rename, so the target is not replaced by an unwritten
    // file.
    if (error == 0 && fsync(handle) != 0)
        error = errno;
    if (::close(handle) != 0 && error == 0)
        error = errno;
    // rename replaces an existing target in one step, so readers see either the old file or the
    // new one.
    if (error == 0 && std::rename(temporary.c_str(), fileName.c_str()) != 0)
        error = errno;
    // Any failure removes the temporary, leaving the target untouched.
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(error);
    }
}

std::string SafeFileNameComponent(std::string_view name)
{
    constexpr size_t longest = 200;
    std::string safe(name);
    if (safe.size() > longest) {
        // Cuts at 200 bytes; when byte 200 continues a UTF-8 character, the cut moves back so the
        // whole character is dropped.
        size_t cut = longest;
        // Back to the first byte of a character.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    for (char &c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        // Path separators, control bytes and DEL each become '_'.
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    // A name of dots alone, such as "." or "..", becomes "_." or "_.."; an empty name stays empty.
    if (!safe.empty() && safe.find_first_not_of('.') == std::string::npos)
        safe.insert(0, "_");
    return safe;
}

unsigned FilePermissionsOr(const std::string &fileName, unsigned permissionsOfNewFile)
{
    struct stat status = {};
    // A missing file, a folder or a failed stat gives the mode meant for a new file.
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return permissionsOfNewFile;
    // Keeps the setuid, setgid and sticky bits along with the access bits.
    return static_cast<unsigned>(status.st_mode) & 07777u;
}

std::string TestFileCreation(const std::string &fileName)
{
    // A session file may come to hold passwords: made for its owner alone, as the INI writer
    // makes new files. An existing file keeps its mode.
    const int handle =
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PrivateFilePermissions);
    // Truncates an existing file, so its content is lost even when the test passes.
    if (handle < 0)
        return "Cannot open file \"" + fileName + "\": " + std::strerror(errno);
    const ssize_t written = ::write(handle, "\r\n", 2);
    // A short write has no errno of its own, so it is reported as EIO.
    int error = written == 2 ? 0 : written < 0 ? errno : EIO;
    if (::close(handle) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return "Cannot write file \"" + fileName + "\": " + std::strerror(error);
    // An empty string means the file could be created and written.
    return std::string();
}

void AppendLine(std::string_view text, const std::string &fileName)
{
    // "ab" creates a missing file and adds the line at its end.
    writeBytes(fileName, std::string(text) + "\r\n", "ab");
}

std::string ReadFileBytes(const std::string &fileName)
{
    std::ifstream stream(fileName, std::ios::binary);
    if (!stream)
        throw EInOutError("Cannot open file \"" + fileName + "\"");
    std::stringstream buffer;
    // Copies the whole stream into memory; bad() then tells a read failure from reaching the end.
    buffer << stream.rdbuf();
    if (stream.bad())
        throw EInOutError("Cannot read file \"" + fileName + "\"");
    return buffer.str();
}

std::string ReadTextFile(const std::string &fileName)
{
    TStringList lines;
    lines.SetText(ReadFileBytes(fileName));
    std::string text = lines.Text();
    // The rebuilt text loses its last two bytes; a text shorter than two bytes is returned whole.
    if (text.size() >= 2)
        text.resize(text.size() - 2);
    return text;
}

bool FileExists(const std::string &fileName)
{
    std::error_code error;
    // The error_code overload never throws: a missing path, a folder or an error gives false.
    return fs::is_regular_file(fileName, error);
}

bool FolderExists(const std::string &folder)
{
    std::error_code error;
    return fs::is_directory(folder, error);
}

bool ForceFolders(const std::string &path)
{
    if (path.empty())
        return false;
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so success is judged by
    // the folder being there.
    return fs::is_directory(path, error);
}

std::string ExtractFileName(std::string_view path)
{
    // "a/b\\c.txt" gives "c.txt".
    const size_t separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    // Keeps the trailing separator: "/a/b.txt" gives "/a/".
    return separator == std::string_view::npos ? std::string()
                                               : std::string(path.substr(0, separator + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    const std::string name = ExtractFileName(path);
    // Keeps the dot and looks only at the name: "x.tar.gz" gives ".gz", and "/a.b/c" gives "".
    const size_t point = name.rfind('.');
    return point == std::string::npos ? std::string() : name.substr(point);
}

std::string FileTitle(std::string_view path)
{
    const std::string name = ExtractFileName(path);
    const size_t point = name.rfind('.');
    // "archive.tar.gz" gives "archive.tar".
    return point == std::string::npos ? name : name.substr(0, point);
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    const std::string folder = ExtractFilePath(path);
    // The caller supplies the dot: "/a/b.txt" with ".ini" gives "/a/b.ini".
    return folder + FileTitle(path) + std::string(extension);
}

std::string ExpandFileName(std::string_view path)
{
    if (path.empty())
        return std::string();
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
    // Resolves against the current folder and removes "." and ".." steps, so "x/../y.txt" in
    // "/home" gives "/home/y.txt"; on error the path is returned as given.
    return error ? std::string(path) : absolute.lexically_normal().string();
}
