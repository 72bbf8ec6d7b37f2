#pragma once

#include "UBatchOutputer.h"
#include "UStringList.h"

#include <string>

enum class TGridColumnKind
{
    Text,
    Button,
    List
};

// The item grid of a set-kind execution page, as the outputer sees it.
class IBatchGrid
{
public:
    virtual ~IBatchGrid() = default;
    virtual int RowCount() const = 0;
    virtual std::string CellText(int column, int row) const = 0;
    virtual void SetCellText(int column, int row, const std::string &text) = 0;
    virtual TGridColumnKind ColumnKind(int column) const = 0;
    // The choices of a list column.
    virtual TStringList ListItems(int column) const = 0;
    virtual void AddListItem(int column, const std::string &text) = 0;
    virtual void SetCellListIndex(int column, int row, int index) = 0;
};

enum class TResultColour
{
    Red,
    Purple,
    Green,
    Olive
};

// "Failed" and "Differs" (verify found differences) red, "Partly" purple, "Success" green,
// anything else olive ("Not verified", "Not verified, stopped").
TResultColour ResultCellColour(const std::string &result);

// Writes each item's result and row count into the grid row of its source.
class TGridBatchOutputer : public TBatchOutputer
{
public:
    // destColumn -1: the grid has no destination column.
    void Setup(IBatchGrid *grid, int sourceColumn, int resultColumn, int rowsColumn,
               int destColumn);

    void SetSource(const std::string &text) override;
    void SetResult(const std::string &text) override;
    void SetRows(int count) override;
    void SetDest(const std::string &text) override;
    void Begin() override;
    void SetItemCount(int) override {}
    void End(int) override {}
    void ShowNotify(const std::string &) override {}

    // -1 while no row matches the current source.
    int CurrentRow() const { return m_currentRow; }

private:
    IBatchGrid *m_grid = nullptr;
    int m_currentRow = -1;
    int m_sourceColumn = 0;
    int m_resultColumn = 1;
    int m_rowsColumn = 2;
    int m_destColumn = -1;
};
