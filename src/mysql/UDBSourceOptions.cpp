#include "UDBSourceOptions.h"

#include "UDBObjectFactory.h"
#include "UDBTableStruct.h"
#include "ULog.h"
#include "UMyIniFile.h"
#include "URttiUtil.h"
#include "USourceAccessPoints.h"
#include "USourceSubOptions.h"
#include "UStringUtils.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <mysql.h>

#include <algorithm>

namespace {

constexpr int SampleRowCount = 10;
// The preview stops taking rows past this many bytes of values (after its first row), so that a
// table of 16 MB values does not keep ten of them, twice over as hex, while a session is open.
constexpr size_t SampleByteLimit = 8 * 1024 * 1024;
// A binary value shows at most this many bytes' digits in the preview, followed by
// "... (N bytes)": the digits of a 16 MB value would take 32 MB, twice, and nobody reads them.
constexpr size_t SampleBinaryBytes = 64 * 1024;

// The preview's text of a binary value: its digits, or the digits of its first
// SampleBinaryBytes bytes and its size.
void assignSampleDigits(std::string &digits, std::string_view bytes)
{
    if (bytes.size() <= SampleBinaryBytes) {
        AssignHex(digits, bytes);
        return;
    }
    AssignHex(digits, bytes.substr(0, SampleBinaryBytes));
    digits += "... (" + std::to_string(bytes.size()) + " bytes)";
}

std::string joinStored(const TStringList &list)
{
    std::string text;
    for (int index = 0; index < list.Count(); ++index) {
        if (index > 0)
            text += "|";
        text += list[index];
    }
    return text;
}

} // namespace

TDBSourceOptions::TDBSourceOptions(TDBObjectFactory *factory)
    : m_factory(factory ? factory : TSourceAccessPoints::SourceObjectFactory)
{
    if (!m_factory)
        throw EInvalidOperation("The source options need the source object factory");
    m_tableStruct = TDBSourceOptions::CreateTableStruct();
    m_reader = TDBSourceOptions::CreateReader();
}

TDBSourceOptions::~TDBSourceOptions() = default;

std::unique_ptr<TDBTableStruct> TDBSourceOptions::CreateTableStruct()
{
    return std::make_unique<TDBTableStruct>(m_factory);
}

std::unique_ptr<TUniDBReader> TDBSourceOptions::CreateReader()
{
    if (TSourceAccessPoints::DBConvertObjectFactory) {
        std::unique_ptr<TObject> object = TSourceAccessPoints::DBConvertObjectFactory->NewReader();
        if (auto *reader = dynamic_cast<TUniDBReader *>(object.get())) {
            object.release();
            return std::unique_ptr<TUniDBReader>(reader);
        }
        throw Exception(TRttiUtil::CastErrorText("TUniDBReader", object->ClassName()));
    }
    // Without the convert object factory (tools and tests) the reader is made directly.
    auto reader = std::make_unique<TUniDBReader>();
    reader->SetConnection(&m_factory->GetConnection());
    return reader;
}

TTableStruct *TDBSourceOptions::TableStruct()
{
    return m_tableStruct.get();
}

void TDBSourceOptions::ConfigureSampleReader()
{
    ConfigureReader();
}

void TDBSourceOptions::ApplySelectionToStruct()
{
    m_tableStruct->SetSelectedFields(SelectedColumnNames);
}

TStringList TDBSourceOptions::GetSelectedColumnNames() const
{
    TStringList names;
    for (const std::string &entry : ColumnIndexes) {
        const int number = StrToInt(entry);
        names.Add(number >= 0 && number < OriginColumnNames.Count() ? OriginColumnNames[number]
                                                                    : std::string());
    }
    return names;
}

void TDBSourceOptions::DropStaleSelection()
{
    for (const std::string &entry : ColumnIndexes) {
        const std::optional<int> number = TryStrToInt(entry);
        if (!number || *number < -1 || *number > OriginColumnCount() - 1) {
            ColumnIndexes.Clear();
            return;
        }
    }
}

void TDBSourceOptions::Prepare()
{
    preparePreview(SampleRowCount);
}

void TDBSourceOptions::preparePreview(int sampleRowCount)
{
    try {
        readPreview(sampleRowCount);
    } catch (const std::exception &error) {
        if (!KeepLoadingWithoutPreview)
            throw;
        TLog::GetLogger("Global").Info(std::string("The source has no preview: ") + error.what());
        OriginColumnNames.Clear();
        KeyColumnNames.Clear();
        SampleRows.clear();
        SampleTexts.clear();
        m_tableStruct->Clear();
    }
}

void TDBSourceOptions::readPreview(int sampleRowCount)
{
    OriginColumnNames.Clear();
    SampleRows.clear();
    SampleTexts.clear();
    m_tableStruct->Clear();
    ConfigureSampleReader();
    TUniDBReader &reader = *m_reader;
    const int limit = previewLimit(sampleRowCount);
    reader.OpenFirst(limit);
    const int rowCount = reader.RowCount();
    const int columnCount = reader.ColumnCount();
    KeyColumnNames.Clear();
    for (int column = 0; column < columnCount; ++column) {
        OriginColumnNames.Add(reader.ColumnName(column));
        const TUniQuery *query = reader.DataSet();
        if (query && column < query->FieldCount() && (query->Field(column).Flags & PRI_KEY_FLAG))
            KeyColumnNames.Add(reader.ColumnName(column));
    }
    const int rows = std::min(rowCount, limit);
    size_t bytes = 0;
    std::string digits;
    for (int row = 1; row <= rows && bytes <= SampleByteLimit; ++row) {
        TStringList values;
        TStringList texts;
        for (int column = 0; column < columnCount; ++column) {
            if (reader.GivesBytes(column)) {
                const std::string_view value = reader.BytesValue(column);
                assignSampleDigits(digits, value);
                values.Add(digits);
                texts.Add(std::string());
                // The budget counts the value, not the part shown: it bounds the rows read
                // too, and a preview of a table of 16 MB blobs needs no more than one.
                bytes += 2 * value.size();
                continue;
            }
            const std::string_view value = reader.Value(column);
            const std::string_view text = reader.SourceText(column);
            values.Add(std::string(value));
            texts.Add(text == value ? std::string() : std::string(text));
            bytes += value.size() + (text == value ? 0 : text.size());
        }
        SampleRows.push_back(std::move(values));
        SampleTexts.push_back(std::move(texts));
        if (row < rows && bytes <= SampleByteLimit)
            reader.Next();
    }
    reader.Close();
}

int TDBSourceOptions::previewLimit(int sampleRowCount)
{
    // The server sends every row of the preview's limit, read or not: ten rows of 16 MB took
    // 0.6 s to pass over. A table's first row tells how many rows the byte budget holds.
    TUniDBReader &reader = *m_reader;
    if (sampleRowCount <= 1 || reader.SourceKind != "Table")
        return sampleRowCount;
    reader.OpenFirst(1);
    size_t bytes = 0;
    if (reader.HasData()) {
        for (int column = 0; column < reader.ColumnCount(); ++column)
            // The source's own text: a date read here would be counted again among the
            // preview's partial zero dates.
            bytes += reader.GivesBytes(column) ? 2 * reader.BytesValue(column).size()
                                               : reader.SourceText(column).size();
    }
    reader.Close();
    // The limit went into the reader's statement.
    ConfigureSampleReader();
    const size_t fitting = SampleByteLimit / std::max<size_t>(bytes, 1) + 1;
    return static_cast<int>(std::min<size_t>(fitting, static_cast<size_t>(sampleRowCount)));
}

void TDBSourceOptions::PrepareConvert()
{
    // A run needs the source's columns, not its sample: no writer reads the sample rows, and
    // ten rows of 16 MB values would stay in memory through the whole run.
    preparePreview(0);
    DropStaleSelection();
    if (ColumnIndexes.IsEmpty())
        SelectAllColumns();
    ApplySelectionToStruct();
    ConfigureReader();
}

TDataReader *TDBSourceOptions::DataReader()
{
    bool natural = false;
    if (!SelectedColumnNames.IsEmpty())
        natural = Trim(SelectedColumnNames.Text()) == Trim(OriginColumnNames.Text());
    else
        natural = SelectedColumnCount() == OriginColumnCount();
    if (natural)
        return m_reader.get();
    SyncIndexesFromNames();
    return m_columnAdapter.Wrap(m_reader.get(), &ColumnIndexes);
}

void TDBSourceOptions::writeSelection(TMyIniFile &ini, const std::string &section) const
{
    TStringList numbers;
    for (const std::string &entry : ColumnIndexes)
        numbers.Add(std::to_string(static_cast<int64_t>(StrToInt(entry)) + 1));
    ini.WriteString(section, "Columns", joinStored(numbers));
    TStringList names;
    for (int index = 0; index < SelectedColumnCount() && index < SelectedColumnNames.Count();
         ++index)
        names.Add(SelectedColumnNames[index]);
    ini.WriteString(section, "SelectedColumnNames", joinStored(names));
    ini.WriteBool(section, "MapColumns", MapColumns);
}

void TDBSourceOptions::readSelection(const TMyIniFile &ini, const std::string &section)
{
    const std::string columns = ini.ReadString(section, "Columns", "");
    if (!columns.empty()) {
        TStringList numbers;
        for (const std::string &entry : SplitStoredList(columns))
            numbers.Add(std::to_string(static_cast<int64_t>(StrToInt(entry)) - 1));
        ColumnIndexes.Assign(numbers);
    }
    const std::string names = ini.ReadString(section, "SelectedColumnNames", "");
    if (!names.empty())
        SelectedColumnNames.Assign(SplitStoredList(names));
    MapColumns = ini.ReadBool(section, "MapColumns", false);
}

bool TDBSourceOptions::sameSelection(const TDBSourceOptions &other) const
{
    return ColumnIndexes.Text() == other.ColumnIndexes.Text() &&
           SelectedColumnNames.Text() == other.SelectedColumnNames.Text() &&
           MapColumns == other.MapColumns;
}

void TDBSourceOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    writeSelection(ini, section);
    ini.UpdateFile();
}

void TDBSourceOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    readSelection(TMyIniFile(ModelIni::FullPath(fileName)), section);
}

bool TDBSourceOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TDBSourceOptions *>(&other);
    return options && sameSelection(*options);
}

std::string TDBSourceOptions::describeSource() const
{
    return TDataConvertModel::Describe() + "\r\n" + "Source:" + GetItemName();
}
