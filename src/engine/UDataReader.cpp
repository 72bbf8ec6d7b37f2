/*
 * Default behaviour for row readers. Position and header queries come from RecNo and HasHeaderRow,
 * a preview open ignores its row limit and opens fully, filtered values are the raw values, and a
 * request for embedded rows throws.
 */
#include "UDataReader.h"

#include "UExceptions.h"

int TDataReader::CurrentRow()
{
    return RecNo;
}

std::string TDataReader::PositionText()
{
    return " Row " + std::to_string(RecNo);
}

bool TDataReader::IsHeaderFirst()
{
    return HasHeaderRow;
}

std::string TDataReader::Describe()
{
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + Description();
}

void TDataReader::OpenFirst(int rowCount)
{
    (void)rowCount;
    Open();
}

std::string_view TDataReader::FilteredValue(int index)
{
    return Value(index);
}

bool TDataReader::RowCountUnknown()
{
    return false;
}

TNestedRows &TDataReader::NestedRows(int index)
{
    throw EInvalidOperation("DataReader class " + ClassName() +
                            " has no embedded rows in column " + std::to_string(index));
}
