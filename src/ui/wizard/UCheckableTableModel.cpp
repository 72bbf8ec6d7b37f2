/*
 * The base model for the wizard's tick grids: column 0 is the include tick, read and written
 * through included and setIncluded, and every other cell goes to the subclass's cellData,
 * cellFlags and setCellData. A tick changed through setData repaints its cell and then emits
 * IncludeEdited. The setters meant for code write every tick first and then emit a single
 * dataChanged over the rows they touched.
 */
#include "UCheckableTableModel.h"

#include "UAccessibleNames.h"

#include <algorithm>

TCheckableTableModel::TCheckableTableModel(int columnCount, QObject *parent)
    : QAbstractTableModel(parent), m_columnCount(columnCount)
{}

int TCheckableTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int TCheckableTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant TCheckableTableModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for the tick cells, which show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The tick column shows no text; it answers only the check-state role.
    if (index.column() == IncludeColumn)
        return role == Qt::CheckStateRole
                   ? QVariant(included(index.row()) ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    return cellData(index.row(), index.column(), role);
}

QVariant TCheckableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    return columnHeader(section, role);
}

Qt::ItemFlags TCheckableTableModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The tick column is always checkable, even in a grid whose other cells allow nothing more.
    if (index.column() == IncludeColumn)
        return flags | Qt::ItemIsUserCheckable;
    return flags | cellFlags(index.column());
}

Qt::ItemFlags TCheckableTableModel::cellFlags(int) const
{
    return Qt::NoItemFlags;
}

bool TCheckableTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    // Edits of other columns go to setCellData, whose default refuses them.
    if (index.column() != IncludeColumn)
        return setCellData(index.row(), index.column(), value, role);
    if (role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked ticks a row; any other value unticks it.
    const bool ticked = value.toInt() == Qt::Checked;
    setIncluded(index.row(), ticked);
    emit dataChanged(index, index);
    // IncludeEdited is emitted only here, so it marks a change made through the grid, never one
    // made from code.
    emit IncludeEdited(index.row(), ticked);
    return true;
}

bool TCheckableTableModel::setCellData(int, int, const QVariant &, int)
{
    return false;
}

void TCheckableTableModel::SetIncluded(int row, bool included)
{
    SetIncludedRows({row}, included);
}

void TCheckableTableModel::SetIncludedRows(const std::vector<int> &rows, bool included)
{
    // first starts past the last row and last starts before the first, so if no row is in range,
    // last stays below first and nothing is emitted. Rows {5, 2, 9} in a 6-row model skip 9 and
    // report rows 2 to 5, including the unchanged rows 3 and 4.
    int first = rowCount();
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        setIncluded(row, included);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first)
        emit dataChanged(index(first, IncludeColumn), index(last, IncludeColumn));
}

void TCheckableTableModel::SetAllIncluded(bool included)
{
    // Every row is written first, and then one dataChanged covers all of them; an empty model
    // emits nothing.
    for (int row = 0; row < rowCount(); ++row)
        setIncluded(row, included);
    if (rowCount() > 0)
        emit dataChanged(index(0, IncludeColumn), index(rowCount() - 1, IncludeColumn));
}
