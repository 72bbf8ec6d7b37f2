#include "UBadFileCreator.h"

#include "UDataReader.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "ULog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

std::string errorMessage(const std::exception &error)
{
    return error.what();
}

} // namespace

void TBadFileCreator::FileCloser::operator()(std::FILE *file) const
{
    std::fclose(file);
}

TBadFileCreator::TBadFileCreator() = default;

TBadFileCreator::~TBadFileCreator()
{
    close();
}

void TBadFileCreator::AppendQuoted(std::string &line, std::string_view value)
{
    line += '"';
    for (const char c : value) {
        if (c == '"')
            line += "\"\"";
        else if (c == '\r')
            line += ' ';
        else if (c != '\n')
            line += c;
    }
    line += '"';
}

void TBadFileCreator::Prepare(TDataReader *reader)
{
    close();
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

void TBadFileCreator::checkFileName()
{
    if (TestFileCreation(FileName).empty())
        return;
    // The source's own place cannot be written (a read-only folder, a name from another
    // machine): keep the rows in the user's documents folder instead.
    const std::string folder = GetDocumentsFolder() + "/Tarvelox";
    ForceFolders(folder);
    FileName = folder + "/" + ExtractFileName(FileName);
    TestFileCreation(FileName);
}

void TBadFileCreator::openWriter()
{
    std::error_code ignored;
    const std::string backup = FileName + ".bak";
    if (fs::exists(FileName, ignored)) {
        fs::remove(backup, ignored);
        fs::rename(FileName, backup, ignored);
    }
    std::FILE *file = std::fopen(FileName.c_str(), "wb");
    if (!file)
        throw EInOutError("Cannot create file \"" + FileName + "\": " + std::strerror(errno));
    m_csvWriter.reset(file);
    writeLine(std::string("\xEF\xBB\xBF"));
    if (m_headerFirst)
        writeLine(m_header + "\r\n");
}

bool TBadFileCreator::ensureOpen()
{
    if (IsOpen)
        return true;
    try {
        HasRows = false;
        checkFileName();
        openWriter();
        IsOpen = true;
    } catch (const std::exception &error) {
        m_csvWriter.reset();
        globalLog().Debug("Create bad file error: " + errorMessage(error));
    }
    return IsOpen;
}

void TBadFileCreator::writeLine(const std::string &line)
{
    if (std::fwrite(line.data(), 1, line.size(), m_csvWriter.get()) != line.size() ||
        std::fflush(m_csvWriter.get()) != 0)
        throw EInOutError("Cannot write file \"" + FileName + "\"");
}

void TBadFileCreator::WriteRow()
{
    if (!ensureOpen())
        return;
    try {
        m_line.clear();
        for (int i = 0; i < ColumnCount; ++i) {
            if (i > 0)
                m_line += ',';
            AppendQuoted(m_line, Reader->Value(i));
        }
        m_line += "\r\n";
        writeLine(m_line);
        HasRows = true;
    } catch (const std::exception &error) {
        globalLog().Debug("Write bad file error: " + errorMessage(error));
    }
}

void TBadFileCreator::AppendText(const std::string &text)
{
    // Appended through the open file rather than by closing and reopening it: reopening
    // would move the rows written so far into the ".bak" file.
    if (!ensureOpen())
        return;
    try {
        writeLine(text + "\r\n");
        HasRows = true;
    } catch (const std::exception &error) {
        globalLog().Debug("Write bad file error: " + errorMessage(error));
    }
}

void TBadFileCreator::close()
{
    if (!m_csvWriter)
        return;
    std::FILE *file = m_csvWriter.release();
    IsOpen = false;
    if (std::fclose(file) != 0)
        globalLog().Debug("Close bad file error: Cannot close file \"" + FileName + "\"");
}

void TBadFileCreator::Finish()
{
    close();
    IsOpen = false;
    if (!HasRows && !FileName.empty()) {
        std::error_code ignored;
        fs::remove(FileName, ignored);
    }
}
