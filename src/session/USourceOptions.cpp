/*
 * Keeps a source's column selection as two parallel lists, with 0-based decimal numbers in
 * ColumnIndexes and names in SelectedColumnNames, and looks columns up in OriginColumnNames from
 * the last preview.
 */
#include "USourceOptions.h"

#include "UStringUtils.h"

int TSourceOptions::IndexOfColumn(const std::string &name) const
{
    for (int i = 0; i < OriginColumnNames.Count(); ++i) {
        if (SameText(OriginColumnNames[i], name))
            return i;
    }
    return -1;
}

bool TSourceOptions::IsColumnSelected(int columnNumber) const
{
    return PositionInSelection(columnNumber) >= 0;
}

int TSourceOptions::PositionInSelection(int columnNumber) const
{
    for (int i = 0; i < ColumnIndexes.Count(); ++i) {
        // Entries that are not numbers are skipped rather than failing; with ColumnIndexes
        // "3","1", column 1 is at position 1.
        const std::optional<int> number = TryStrToInt(ColumnIndexes[i]);
        if (number && *number == columnNumber)
            return i;
    }
    return -1;
}

void TSourceOptions::ClearSelection()
{
    ColumnIndexes.Clear();
    SelectedColumnNames.Clear();
}

void TSourceOptions::AddSelectedColumn(int columnNumber, const std::string &name)
{
    ColumnIndexes.Add(std::to_string(columnNumber));
    SelectedColumnNames.Add(name);
}

void TSourceOptions::SelectAllColumns()
{
    ColumnIndexes.Clear();
    for (int i = 0; i < OriginColumnNames.Count(); ++i)
        ColumnIndexes.Add(std::to_string(i));
    SelectedColumnNames.Assign(OriginColumnNames);
}

void TSourceOptions::SyncIndexesFromNames()
{
    if (SelectedColumnNames.IsEmpty())
        return;
    // Rebuilds the numbers from the names so the selection follows a preview whose column order
    // changed; a name no longer among the origin columns becomes "-1", and an empty name list
    // leaves everything as it was.
    ColumnIndexes.Clear();
    for (const std::string &name : SelectedColumnNames)
        ColumnIndexes.Add(std::to_string(IndexOfColumn(name)));
}

void TSourceOptions::ClearSelectionUnlessMapped()
{
    if (!MapColumns)
        ClearSelection();
}
