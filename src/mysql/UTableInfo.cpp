/*
 * Keeps each index's columns in a single IndexColumns entry, such as pk=id,region, in call order.
 */
#include "UTableInfo.h"

void TTableInfo::AddIndexColumn(const std::string &indexName, const std::string &column)
{
    const int index = IndexColumns.IndexOfName(indexName);
    if (index < 0)
        IndexColumns.Add(indexName + "=" + column);
    else
        IndexColumns[index] += "," + column;
}
