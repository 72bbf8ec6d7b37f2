#pragma once

#include <cstdio>
#include <memory>
#include <string>

class TDataReader;

// Keeps the rows the writer rejected in a CSV file: UTF-8 with byte-order mark, one line per
// row, every raw value in double quotes. Failures of the file are logged at debug level and
// never stop a conversion.
class TBadFileCreator
{
public:
    TBadFileCreator();
    ~TBadFileCreator();
    TBadFileCreator(const TBadFileCreator &) = delete;
    TBadFileCreator &operator=(const TBadFileCreator &) = delete;

    std::string FileName;
    bool IsOpen = false;
    // At least one row was written since the last start.
    bool HasRows = false;
    // Not owned.
    TDataReader *Reader = nullptr;
    int ColumnCount = 0;

    void Prepare(TDataReader *reader);
    void StartCreate();
    // Writes the reader's current row.
    void WriteRow();
    // Appends lines that a batch writer prepared, unchanged.
    void AppendText(const std::string &text);
    // Closes the file and deletes it when it received no rows.
    void Finish();

    // One value as it stands in the file: quoted, inner quotes doubled, CR as blank, LF dropped.
    static void AppendQuoted(std::string &line, std::string_view value);

private:
    struct FileCloser
    {
        void operator()(std::FILE *file) const;
    };

    // Opens the file anew when it is not open; false when that failed (already logged).
    bool ensureOpen();
    void checkFileName();
    void openWriter();
    void writeLine(const std::string &line);
    void close();

    bool m_headerFirst = false;
    std::string m_header;
    std::string m_line;
    std::unique_ptr<std::FILE, FileCloser> m_csvWriter;
};
