#include "UTableListModel.h"

#include "UAccessibleNames.h"

#include <QLocale>

#include <algorithm>

TTableListModel::TTableListModel(QObject *parent) : QAbstractTableModel(parent) {}

int TTableListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TTableListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTableListModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TTableListRow &row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case IncludeColumn:
        return role == Qt::CheckStateRole ? QVariant(row.Include ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    case NameColumn:
        return role == Qt::DisplayRole ? QVariant(row.Name) : QVariant();
    case RowsColumn:
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::DisplayRole && row.Rows >= 0)
            return QLocale().toString(qlonglong(row.Rows));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TTableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section == RowsColumn)
        return tr("The server's estimate; the run counts the rows it converts");
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case IncludeColumn:
        return tr("Include");
    case NameColumn:
        return tr("Table");
    case RowsColumn:
        return tr("Rows (approx.)");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TTableListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == IncludeColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TTableListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != IncludeColumn ||
        role != Qt::CheckStateRole)
        return false;
    const bool included = value.toInt() == Qt::Checked;
    m_rows[size_t(index.row())].Include = included;
    emit dataChanged(index, index);
    emit IncludeEdited(index.row(), included);
    return true;
}

void TTableListModel::SetTables(const QStringList &names,
                                const std::map<std::string, int64_t> &rows)
{
    beginResetModel();
    m_rows.clear();
    for (const QString &name : names) {
        const auto found = rows.find(name.toStdString());
        m_rows.push_back({true, name, found == rows.end() ? -1 : found->second});
    }
    endResetModel();
}

void TTableListModel::SetIncluded(int row, bool included)
{
    SetIncludedRows({row}, included);
}

void TTableListModel::SetIncludedRows(const std::vector<int> &rows, bool included)
{
    int first = rowCount();
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        m_rows[size_t(row)].Include = included;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first)
        emit dataChanged(index(first, IncludeColumn), index(last, IncludeColumn));
}

QStringList TTableListModel::IncludedNames() const
{
    QStringList names;
    for (const TTableListRow &row : m_rows)
        if (row.Include)
            names.append(row.Name);
    return names;
}

TTableListFilter::TTableListFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(TTableListModel::NameColumn);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void TTableListFilter::SetFilterText(const QString &text)
{
    setFilterFixedString(text.trimmed());
}
