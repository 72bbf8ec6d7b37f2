#include "UFilterDataReader.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <algorithm>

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

TPartColumnDataReader *TPartColumnDataReaderAdapter::Wrap(TDataReader *inner,
                                                          const TStringList *columnMap)
{
    m_reader.reset();
    m_reader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
    return m_reader.get();
}

int TPartRowDataReader::RowCount()
{
    const long long available = static_cast<long long>(Inner->RowCount()) + 1 - StartIndex;
    return static_cast<int>(std::max(0LL, std::min<long long>(available, MaxRows)));
}
