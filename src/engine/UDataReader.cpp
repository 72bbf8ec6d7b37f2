#include "UDataReader.h"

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
