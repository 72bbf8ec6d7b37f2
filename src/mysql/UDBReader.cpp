#include "UDBReader.h"

#include "UFileUtils.h"
#include "UStringUtils.h"

int TDBReader::RowCount()
{
    return RecordCount;
}

int TDBReader::ColumnCount()
{
    return FieldNames.Count();
}

std::string TDBReader::ColumnName(int index)
{
    return FieldNames[index];
}

std::string TDBReader::Description()
{
    if (SourceKind == "Table") {
        if (SchemaName.empty())
            return "From Table: " + TableName;
        return "From Table: " + SchemaName + "." + TableName;
    }
    if (Utf8Length(Statement) <= 256)
        return "From Query: " + Statement;
    const size_t length = Utf8Length(Statement);
    // The last 20 characters: skip the leading ones by their UTF-8 byte length.
    const std::string head = Utf8Left(Statement, length - 20);
    return "From Query: " + Utf8Left(Statement, 40) + "   ......   " +
           Statement.substr(head.size());
}

std::string TDBReader::BadFileName()
{
    const std::string folder = GetDocumentsFolder() + "/Tarvelox";
    ForceFolders(folder);
    // The table's name, or a query's, must not lead the file out of the folder.
    return folder + "/" + SafeFileNameComponent(LowerCase(TableName)) + "_bad.csv";
}
