/*
 * In-memory doubles for engine tests: a reader over string rows, a writer that keeps what it is
 * sent, and option classes that give them to the engine. PrepareConvert copies a table of the
 * static TMemoryDatabase into the source's reader. The values "bad", "unsettable" and "lost" make
 * the writer reject a record, fail SetValue or lose the connection. In batch mode Write buffers
 * records, and Flush splits them into kept Records, rejected rows and rows of unknown outcome,
 * each reported as CSV lines.
 */
#include "EngineTestDoubles.h"

#include "UBadFileCreator.h"
#include "UEngineClasses.h"
#include "UExceptions.h"
#include "URttiUtil.h"

#include <algorithm>

// For count 3 the rows are {"1","row1"}, {"2","row2"}, {"3","row3"}; zero or a negative count
// gives none.
TRows NumberedRows(int count)
{
    TRows rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({std::to_string(i), "row" + std::to_string(i)});
    return rows;
}

void TMemoryReader::Open()
{
    ++OpenCount;
    Opened = true;
    RecNo = 1;
}

void TMemoryReader::GotoIndex(int index)
{
    // Stops one past the last row at most: with 3 rows, GotoIndex(10) leaves RecNo at 4, where
    // HasData is false. A reader still on row 0 does not move.
    while (RecNo < index && HasData())
        ++RecNo;
}

void TMemoryReader::Next()
{
    // Throws before incrementing, so the reader stays on the failing row.
    if (FailNextAtRow != 0 && RecNo == FailNextAtRow)
        throw Exception("Lost connection to the server");
    ++RecNo;
}

std::string_view TMemoryReader::FilteredValue(int index)
{
    if (RecNo == FailValueRow && index == FailValueColumn)
        throw Exception("Cannot read the value");
    return Value(index);
}

void TMemoryWriter::SetValue(int index, std::string_view text)
{
    // Checked before appending, so the record gets no entry for this value.
    if (text == "unsettable")
        throw Exception("Cannot set field " + std::to_string(index));
    m_record.emplace_back(text);
}

namespace {

bool holds(const std::vector<std::string> &record, const std::string &value)
{
    return std::find(record.begin(), record.end(), value) != record.end();
}

std::string csvLine(const std::vector<std::string> &record)
{
    std::string line;
    for (size_t i = 0; i < record.size(); ++i) {
        if (i > 0)
            line += ',';
        TBadFileCreator::AppendQuoted(line, record[i]);
    }
    return line;
}

} // namespace

void TMemoryWriter::Write()
{
    // Reset on each call, so ConnectionLost reflects only this write.
    m_unknown = 0;
    // In batch mode "lost" is not checked here; Flush checks the whole buffer instead.
    if (!Batch && holds(m_record, "lost")) {
        m_unknown = 1;
        throw Exception("Connection reset by peer");
    }
    if (Batch) {
        m_buffer.push_back(m_record);
        // With BatchSize 4, the fourth buffered Write flushes, and Flush's exception reaches
        // Write's caller.
        if (static_cast<int>(m_buffer.size()) >= BatchSize)
            Flush();
        return;
    }
    for (const std::string &value : m_record)
        if (value == "bad")
            throw Exception(FailMessage);
    if (!DryRun)
        Records.push_back(m_record);
}

void TMemoryWriter::Flush()
{
    m_batchErrors = 0;
    m_batchRows.clear();
    m_unknown = 0;
    m_unknownRows.clear();
    // One lost record makes every buffered record unknown and stores none. Each line gets an extra
    // outcome column.
    if (std::any_of(m_buffer.begin(), m_buffer.end(),
                    [](const auto &record) { return holds(record, "lost"); })) {
        for (const auto &record : m_buffer) {
            if (!m_unknownRows.empty())
                m_unknownRows += "\r\n";
            m_unknownRows += csvLine(record) + ",\"outcome unknown: Connection reset by peer\"";
            ++m_unknown;
        }
        // Cleared before throwing, so a later Flush does not send these records again.
        m_buffer.clear();
        throw Exception("Connection reset by peer");
    }
    // Accepted records are kept even when others in the batch are rejected.
    for (const auto &record : m_buffer) {
        bool rejected = false;
        for (const std::string &value : record)
            rejected = rejected || value == "bad";
        if (!rejected) {
            Records.push_back(record);
            continue;
        }
        if (!m_batchRows.empty())
            m_batchRows += "\r\n";
        m_batchRows += csvLine(record);
        ++m_batchErrors;
    }
    m_buffer.clear();
    if (m_batchErrors > 0)
        throw Exception(std::to_string(m_batchErrors) + " documents rejected");
}

TEngineTestSourceOptions::TEngineTestSourceOptions() : Reader(std::make_unique<TMemoryReader>()) {}

void TEngineTestSourceOptions::PrepareConvert()
{
    if (Table == "broken")
        throw Exception("Table 'broken' doesn't exist");
    if (Table == "locked")
        throw Exception("I/O error 32 ");
    // A name missing from Tables gets an empty entry, so the reader has no rows.
    Reader->Rows = TMemoryDatabase::Tables[Table];
    Reader->SourceName = Table;
    // Row 0 is before the first row; Open moves to row 1.
    Reader->RecNo = 0;
    OriginColumnNames = Reader->Columns;
    // A column selection that was already made is kept.
    if (ColumnIndexes.IsEmpty())
        SelectAllColumns();
}

void TEngineTestChoiceOptions::ConfigureSource(TSourceOptions &sourceOptions, int k)
{
    sourceOptions.SetItem(Items[k]);
}

TEngineTestDestOptions::TEngineTestDestOptions() : Writer(std::make_unique<TMemoryWriter>())
{
    DestFieldNames = TStringList{"id", "name"};
}

void TEngineTestDestOptions::ConfigureDataWriter()
{
    Writer->Fields = DestFieldNames;
}

void TEngineTestDestOptions::SetDestFields(const TStringList &names)
{
    DestFieldNames = names;
    // Updates the writer at once, without waiting for ConfigureDataWriter.
    Writer->Fields = names;
}

void RegisterEngineTestModels()
{
    registerEngineClasses();
    // The doubles are registered under the names the session factory creates, so sessions build
    // them instead of the real options.
    TRttiUtil::RegisterType<TEngineTestSourceOptions>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::RegisterType<TEngineTestChoiceOptions>("USchemaChoiceOptions.TSchemaChoiceOptions");
    TRttiUtil::RegisterType<TEngineTestDestOptions>(
        "UMongoCollectionDestOptions.TMongoCollectionDestOptions");
}
