#include "UFilterDataReader.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <algorithm>
#include <limits>

std::string TFilterDataReader::Describe()
{
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + Inner->Describe();
}

void TFilterDataReader::OpenFirst(int rowCount)
{
    (void)rowCount;
    Open();
}

int TPartColumnDataReader::innerColumn(int index) const
{
    const int column = StrToInt((*ColumnMap)[index]);
    // The map comes from a session file: a number that names no inner column must not reach
    // the inner reader, which indexes its row without a check.
    if (column < -1 || column >= Inner->ColumnCount())
        throw EInvalidOperation("List index out of bounds (" + std::to_string(column) + ")");
    return column;
}

std::string TPartColumnDataReader::ColumnName(int index)
{
    const int column = innerColumn(index);
    return column == -1 ? std::string() : Inner->ColumnName(column);
}

std::string_view TPartColumnDataReader::Value(int index)
{
    const int column = innerColumn(index);
    return column == -1 ? std::string_view() : Inner->Value(column);
}

std::string_view TPartColumnDataReader::FilteredValue(int index)
{
    const int column = innerColumn(index);
    return column == -1 ? std::string_view() : Inner->FilteredValue(column);
}

bool TPartColumnDataReader::GivesBytes(int index)
{
    // A line that names no column fails when the column is read, with its own message, not
    // when the converter asks how values come.
    try {
        const int column = innerColumn(index);
        return column != -1 && Inner->GivesBytes(column);
    } catch (const Exception &) {
        return false;
    }
}

std::string_view TPartColumnDataReader::BytesValue(int index)
{
    const int column = innerColumn(index);
    return column == -1 ? std::string_view() : Inner->BytesValue(column);
}

bool TPartColumnDataReader::GivesNestedRows(int index)
{
    // As GivesBytes: a line that names no column fails when the column is read.
    try {
        const int column = innerColumn(index);
        return column != -1 && Inner->GivesNestedRows(column);
    } catch (const Exception &) {
        return false;
    }
}

TNestedRows &TPartColumnDataReader::NestedRows(int index)
{
    return Inner->NestedRows(innerColumn(index));
}

TPartColumnDataReader *TPartColumnDataReaderAdapter::Wrap(TDataReader *inner,
                                                          const TStringList *columnMap)
{
    m_reader.reset();
    m_reader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
    return m_reader.get();
}

namespace {

int clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

} // namespace

int TPartRowDataReader::RowCount()
{
    const int inner = Inner->RowCount();
    if (inner < 0)
        return -1;
    const int64_t available = static_cast<int64_t>(inner) + 1 - StartIndex;
    return clampToInt(std::max<int64_t>(0, std::min(available, MaxRows)));
}

int TPartRowDataReader::CurrentRow()
{
    return clampToInt(static_cast<int64_t>(Inner->CurrentRow()) - StartIndex + 1);
}

void TPartRowDataReader::Open()
{
    m_atStart = false;
    m_skipped = 0;
    Inner->Open();
}

void TPartRowDataReader::moveToStart()
{
    if (m_atStart)
        return;
    m_atStart = true;
    const int before = Inner->CurrentRow();
    // A start beyond the 32-bit row numbers lies past any source this reader can walk.
    Inner->GotoIndex(clampToInt(StartIndex));
    m_skipped = std::max<int64_t>(0, static_cast<int64_t>(Inner->CurrentRow()) - before);
}

void TPartRowDataReader::GotoIndex(int index)
{
    moveToStart();
    Inner->GotoIndex(clampToInt(static_cast<int64_t>(index) + StartIndex - 1));
}

bool TPartRowDataReader::HasData()
{
    moveToStart();
    return Inner->HasData() && static_cast<int64_t>(CurrentRow()) <= MaxRows;
}
