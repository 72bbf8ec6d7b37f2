/*
 * Maps result texts to cell colours and writes a set-kind run's progress into a grid through
 * IBatchGrid. Setup must come first: until a grid is given, every call does nothing. SetSource
 * picks the grid row whose source cell holds the text. SetResult, SetRows and SetDest write into
 * that row only while one was found. Begin blanks the result and row-count cells of every row.
 */
#include "UGridBatchOutputer.h"

#include "UStringUtils.h"

TResultColour ResultCellColour(const std::string &result)
{
    // Rows that are not what the source holds weigh as a failure.
    if (result == "Failed" || result == "Differs")
        return TResultColour::Red;
    if (result == "Partly")
        return TResultColour::Purple;
    if (result == "Success")
        return TResultColour::Green;
    return TResultColour::Olive;
}

void TGridBatchOutputer::Setup(IBatchGrid *grid, int sourceColumn, int resultColumn,
                               int rowsColumn, int destColumn)
{
    m_grid = grid;
    m_sourceColumn = sourceColumn;
    m_resultColumn = resultColumn;
    m_rowsColumn = rowsColumn;
    m_destColumn = destColumn;
    m_currentRow = -1;
}

void TGridBatchOutputer::SetSource(const std::string &text)
{
    // Cleared before matching, so that a source without a row leaves the following writes with
    // nowhere to go rather than in the previous item's row.
    m_currentRow = -1;
    if (!m_grid)
        return;
    const int rows = m_grid->RowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_grid->CellText(m_sourceColumn, row) == text) {
            m_currentRow = row;
            return;
        }
    }
    // Runs only when no cell equals the text exactly, so an exact match wins over a SameText match
    // found in an earlier row.
    for (int row = 0; row < rows; ++row) {
        if (SameText(m_grid->CellText(m_sourceColumn, row), text)) {
            m_currentRow = row;
            return;
        }
    }
}

void TGridBatchOutputer::SetResult(const std::string &text)
{
    if (m_grid && m_currentRow >= 0)
        m_grid->SetCellText(m_resultColumn, m_currentRow, text);
}

void TGridBatchOutputer::SetRows(int count)
{
    if (m_grid && m_currentRow >= 0)
        m_grid->SetCellText(m_rowsColumn, m_currentRow, std::to_string(count));
}

void TGridBatchOutputer::SetDest(const std::string &text)
{
    if (!m_grid || m_currentRow < 0 || m_destColumn < 0)
        return;
    // A list column shows its choice by index, so the text must become one of its items first.
    if (m_grid->ColumnKind(m_destColumn) != TGridColumnKind::List) {
        m_grid->SetCellText(m_destColumn, m_currentRow, text);
        return;
    }
    // A destination not yet among the choices is added and looked up again, so the index set is
    // the new item's.
    int index = m_grid->ListItems(m_destColumn).IndexOf(text);
    if (index < 0) {
        m_grid->AddListItem(m_destColumn, text);
        index = m_grid->ListItems(m_destColumn).IndexOf(text);
    }
    m_grid->SetCellListIndex(m_destColumn, m_currentRow, index);
}

void TGridBatchOutputer::Begin()
{
    if (!m_grid)
        return;
    const int rows = m_grid->RowCount();
    // Clears the results of an earlier run from every row, matched or not.
    for (int row = 0; row < rows; ++row) {
        m_grid->SetCellText(m_resultColumn, row, std::string());
        m_grid->SetCellText(m_rowsColumn, row, std::string());
    }
}
