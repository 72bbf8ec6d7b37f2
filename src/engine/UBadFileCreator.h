#pragma once

#include <string>
#include <string_view>

class TDataReader;
class TDataWriter;

// Keeps the rows the writer rejected in a CSV file: UTF-8 with byte-order mark, one record per
// row, every raw value in double quotes (RFC 4180: quotes doubled, line breaks kept inside the
// quotes). A file that cannot be written fails the item: rejected rows are never dropped.
//
// Runs on sources of the same name share a file name. A file is locked while a run writes it,
// so that no other run moves, truncates or deletes it: a run that finds the file in use writes
// to a file of its own ("<name>-2.csv", ...). The file an earlier run left is kept whole as
// "<name>.bak" when a new run replaces it.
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
    // Not owned: gives the text of the embedded rows of a reader's column that holds them
    // (the reader has none of its own).
    TDataWriter *NestedRowsWriter = nullptr;
    int ColumnCount = 0;
    // A dry run keeps no file: it neither writes rows nor moves an earlier run's file aside.
    bool KeepsNothing = false;

    void Prepare(TDataReader *reader);
    void StartCreate();
    // Writes the reader's current row; a reason, when given, follows the values as one more
    // field. Fails with EInOutError when the file cannot be written.
    void WriteRow(std::string_view reason = std::string_view());
    // Appends records that a batch writer prepared, unchanged. Fails like WriteRow.
    void AppendText(const std::string &text);
    // Closes the file. Without rows, a file an earlier run left under the name (and no run
    // writes any more) moves to "<name>.bak": the name then tells that this run rejected
    // nothing, and nothing is deleted.
    void Finish();

    // One value as it stands in the file: in double quotes, inner quotes doubled.
    static void AppendQuoted(std::string &line, std::string_view value);

private:
    // Opens the file anew when it is not open.
    void ensureOpen();
    // Creates the file under the name, or under a free variant of it; false when its folder
    // cannot be written.
    bool openIn(const std::string &fileName, std::string &failure);
    void writeLine(const std::string &line);
    // AppendQuoted into m_line, writing m_line out whenever it has grown to a megabyte.
    void appendQuotedInPieces(std::string_view value);
    void close();

    bool m_headerFirst = false;
    std::string m_header;
    std::string m_line;
    // The open file, locked while this creator writes it.
    int m_handle = -1;
    // This creator made the file under FileName in this item.
    bool m_created = false;
};
