#pragma once

#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

enum class TGridSelectMode
{
    None,
    Column,
    Row,
    Cell,
    All,
};

// What the grid's selection is, as its mouse events set it.
struct TDBGridSelectOptions
{
    TGridSelectMode Mode = TGridSelectMode::None;
    // -1 when not set.
    int SelectedColumn = -1;
    int SelectedRow = -1;
};

// The text Copy puts on the clipboard, by mode (empty for None or without rows):
// column: its title, then its value in every row, one a line; row: the row's values joined by
// TAB; cell: the value; all: the titles joined by TAB, then every row's values joined by TAB,
// one a line. Lines end with CR LF whatever the platform.
QString GridCopyText(TGridSelectMode mode, const QStringList &titles, int rowCount,
                     const std::function<QString(int row, int column)> &cell, int column, int row);

// The result grid of the SQL window. A click on a column title selects the column, on a row's
// number the row, on a cell the cell, on the corner every row; Copy takes the selection in that
// mode. The row numbers stand in the vertical header, which widens as they grow.
class TPanDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget *parent = nullptr);

    const TDBGridSelectOptions &SelectOptions() const { return m_select; }
    void ResetSelectOptions();
    // The text of the selection, as Copy takes it from the rows read so far.
    QString SelectionText() const;
    // Puts the selection's text on the clipboard.
    void CopySelection() const;
    void setModel(QAbstractItemModel *model) override;

    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends the cell editor, keeping (CommitEdit) or dropping (CancelEdit) what was typed.
    void CommitEdit();
    void CancelEdit();

    // Columns wider than this after a result arrives are narrowed to it.
    static constexpr int MaxInitialColumnWidth = 200;
    // Fits the columns to their contents, none wider than MaxInitialColumnWidth.
    void FitColumns();

public slots:
    void selectAll() override;

signals:
    void SelectModeChanged(TGridSelectMode mode);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void setMode(TGridSelectMode mode, int column, int row);

    TDBGridSelectOptions m_select;
};
