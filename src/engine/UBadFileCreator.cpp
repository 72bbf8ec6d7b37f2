/*
 * Writes the rows a conversion rejected into a CSV file. Prepare binds the creator to a reader and
 * builds the header. The file is opened lazily by the first WriteRow or AppendText, through
 * ensureOpen and openIn. Under a flock on a lock file in the folder, openIn picks the name or its
 * first variant not flock-held elsewhere, moves an existing file to ".bak", creates the file anew
 * and keeps it flock-held. Should that fail, the documents folder is tried. Finish closes the file
 * and, without rows, removes this creator's empty file or moves an earlier run's file aside.
 */
#include "UBadFileCreator.h"

#include "UDataReader.h"
#include "UDataWriter.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "ULog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

std::string systemError()
{
    return std::strerror(errno);
}

// A name without a slash lies in the current folder, ".".
std::string folderOf(const std::string &fileName)
{
    const size_t separator = fileName.find_last_of('/');
    return separator == std::string::npos ? std::string(".") : fileName.substr(0, separator);
}

// "orders_bad.csv" with the number 2: "orders_bad-2.csv".
std::string variantName(const std::string &fileName, int number)
{
    // A point before the last slash belongs to a folder. "/data.d/orders" gets "-2" at its end:
    // "/data.d/orders-2".
    const size_t separator = fileName.find_last_of('/');
    const size_t point = fileName.find_last_of('.');
    const size_t at =
        point == std::string::npos || (separator != std::string::npos && point < separator)
            ? fileName.size()
            : point;
    return fileName.substr(0, at) + "-" + std::to_string(number) + fileName.substr(at);
}

// Serialises, between runs, the steps that look at a bad-row file and then move, create or
// remove it.
class TFolderLock
{
public:
    explicit TFolderLock(const std::string &folder)
    {
        const std::string name = folder + "/.tarvelox-bad-rows.lock";
        // When the lock file cannot be opened, m_handle stays -1 and Held answers false. flock is
        // retried only when a signal interrupts it.
        m_handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_handle < 0)
            return;
        while (::flock(m_handle, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TFolderLock()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    TFolderLock(const TFolderLock &) = delete;
    TFolderLock &operator=(const TFolderLock &) = delete;

    bool Held() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};

// Another run holds the file open for writing.
bool inUse(const std::string &fileName)
{
    // A file that cannot be opened, for example one that does not exist, counts as free.
    // EWOULDBLOCK means another open description holds the flock.
    const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool locked = ::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Closing the probe drops only the probe's own lock.
    ::close(handle);
    return locked;
}

bool exists(const std::string &fileName)
{
    return ::access(fileName.c_str(), F_OK) == 0;
}

} // namespace

TBadFileCreator::TBadFileCreator() = default;

TBadFileCreator::~TBadFileCreator()
{
    try {
        close();
    } catch (const std::exception &error) {
        globalLog().Debug(std::string("Close bad file error: ") + error.what());
    }
}

// a"b is written as "a""b".
void TBadFileCreator::AppendQuoted(std::string &line, std::string_view value)
{
    line += '"';
    for (const char c : value) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

void TBadFileCreator::Prepare(TDataReader *reader)
{
    // The previous item's file is closed, and m_created is cleared, so that Finish never removes a
    // file this item did not make.
    close();
    m_created = false;
    Reader = reader;
    FileName = reader->BadFileName();
    m_headerFirst = reader->IsHeaderFirst();
    ColumnCount = reader->ColumnCount();
    m_header.clear();
    if (m_headerFirst) {
        for (int i = 0; i < ColumnCount; ++i) {
            if (i > 0)
                m_header += ',';
            AppendQuoted(m_header, reader->ColumnName(i));
        }
    }
}

void TBadFileCreator::StartCreate()
{
    HasRows = false;
}

bool TBadFileCreator::openIn(const std::string &fileName, std::string &failure)
{
    const std::string folder = folderOf(fileName);
    // Nothing can be created before the folder exists.
    if (!ForceFolders(folder)) {
        failure = "the folder \"" + folder + "\" cannot be created";
        return false;
    }
    // The lock lasts until return, covering the in-use test, the rename and the creation as one
    // step.
    const TFolderLock lock(folder);
    if (!lock.Held()) {
        failure = "the folder \"" + folder + "\" cannot be written: " + systemError();
        return false;
    }
    constexpr int MaxVariants = 100;
    // Number 1 is the name itself; variants run from "-2" to "-100".
    for (int number = 1; number <= MaxVariants; ++number) {
        const std::string name = number == 1 ? fileName : variantName(fileName, number);
        if (inUse(name))
            continue;
        // An existing file that no run writes is kept as ".bak". Rename replaces any older ".bak".
        if (exists(name) && std::rename(name.c_str(), (name + ".bak").c_str()) != 0) {
            failure = "\"" + name + "\" cannot be moved to \"" + name + ".bak\": " + systemError();
            return false;
        }
        // O_EXCL fails rather than truncate a file that appeared under the name after the rename.
        const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (handle < 0) {
            failure = "\"" + name + "\" cannot be created: " + systemError();
            return false;
        }
        // Taken under the folder lock, so no other run can have locked the new file first.
        ::flock(handle, LOCK_EX | LOCK_NB);
        m_handle = handle;
        m_created = true;
        if (name != fileName) {
            const std::string text = "The bad-row file \"" + fileName +
                                     "\" is in use by another run; this run writes \"" + name +
                                     "\".";
            TellRun(TLogLevel::Info, text);
        }
        // From here on, errors and Finish refer to the variant that was actually created.
        FileName = name;
        return true;
    }
    failure = "\"" + fileName + "\" and its variants up to -" + std::to_string(MaxVariants) +
              " are all in use";
    return false;
}

void TBadFileCreator::ensureOpen()
{
    if (IsOpen)
        return;
    HasRows = false;
    std::string failure;
    if (!openIn(FileName, failure)) {
        // The source's own place cannot be written (a read-only folder, a name from another
        // machine): keep the rows in the user's documents folder instead.
        const std::string fallback =
            GetDocumentsFolder() + "/Tarvelox/" + ExtractFileName(FileName);
        std::string fallbackFailure;
        // When the fallback is the same path, the place already failed; the message then carries
        // only the first failure, as fallbackFailure is empty.
        if (fallback == FileName || !openIn(fallback, fallbackFailure))
            throw EInOutError("Cannot write the bad-row file \"" + FileName + "\": " + failure +
                              (fallbackFailure.empty() ? std::string()
                                                       : "; nor in its place \"" + fallback +
                                                             "\": " + fallbackFailure));
    }
    IsOpen = true;
    // The UTF-8 byte-order mark comes first, then the header line ending in CRLF.
    writeLine(std::string("\xEF\xBB\xBF"));
    if (m_headerFirst)
        writeLine(m_header + "\r\n");
}

void TBadFileCreator::writeLine(const std::string &line)
{
    size_t written = 0;
    // Partial writes are continued and EINTR retried. A count of 0 fails like an error, so the
    // loop cannot spin.
    while (written < line.size()) {
        const ssize_t count = ::write(m_handle, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw EInOutError("Cannot write the bad-row file \"" + FileName +
                              "\": " + systemError());
        written += static_cast<size_t>(count);
    }
}

void TBadFileCreator::WriteRow(std::string_view reason)
{
    if (KeepsNothing)
        return;
    ensureOpen();
    m_line.clear();
    for (int i = 0; i < ColumnCount; ++i) {
        if (i > 0)
            m_line += ',';
        // A column that holds embedded rows takes its text from the writer, not from the reader.
        if (NestedRowsWriter && Reader->GivesNestedRows(i))
            appendQuotedInPieces(NestedRowsWriter->NestedRowsText(i));
        else
            appendQuotedInPieces(Reader->Value(i));
    }
    // The reason is one field past the columns; the header has no name for it.
    if (!reason.empty()) {
        m_line += ',';
        AppendQuoted(m_line, reason);
    }
    m_line += "\r\n";
    writeLine(m_line);
    HasRows = true;
}

void TBadFileCreator::appendQuotedInPieces(std::string_view value)
{
    // A value of hundreds of megabytes goes out through a line of about this size, rather
    // than through a line that holds it whole (and, while growing, twice).
    constexpr size_t piece = 1024 * 1024;
    m_line += '"';
    while (!value.empty()) {
        const std::string_view part = value.substr(0, piece);
        value.remove_prefix(part.size());
        for (const char c : part) {
            if (c == '"')
                m_line += '"';
            m_line += c;
        }
        // Flushing in the middle of a record is harmless because the file is sequential: the rest
        // of the record follows. Doubled quotes can bring a piece up to about 2 MB before it is
        // flushed.
        if (m_line.size() >= piece) {
            writeLine(m_line);
            m_line.clear();
        }
    }
    m_line += '"';
}

void TBadFileCreator::AppendText(const std::string &text)
{
    if (KeepsNothing)
        return;
    ensureOpen();
    // The text is written as given, followed by CRLF.
    writeLine(text + "\r\n");
    HasRows = true;
}

void TBadFileCreator::close()
{
    if (m_handle < 0)
        return;
    const int handle = m_handle;
    // m_handle is cleared before close, so a failing close is not attempted again by the
    // destructor.
    m_handle = -1;
    IsOpen = false;
    if (::close(handle) != 0)
        throw EInOutError("Cannot close the bad-row file \"" + FileName + "\": " + systemError());
}

void TBadFileCreator::Finish()
{
    close();
    if (KeepsNothing)
        return;
    // An empty FileName means Prepare never ran. Rows written mean the file stays as it is.
    if (HasRows || FileName.empty())
        return;
    // The file this creator made holds at most the byte-order mark and header, so it is removed.
    if (m_created) {
        // Opened for a row that could not be written: the empty file is this run's own.
        std::remove(FileName.c_str());
        m_created = false;
        return;
    }
    const std::string folder = folderOf(FileName);
    if (!exists(folder))
        return;
    const TFolderLock lock(folder);
    // Only an earlier run's file that no run still writes is moved. A failure is only logged,
    // because Finish must not fail the item.
    if (lock.Held() && exists(FileName) && !inUse(FileName) &&
        std::rename(FileName.c_str(), (FileName + ".bak").c_str()) != 0)
        globalLog().Debug("Close bad file error: \"" + FileName + "\" cannot be moved to \"" +
                          FileName + ".bak\": " + systemError());
}
