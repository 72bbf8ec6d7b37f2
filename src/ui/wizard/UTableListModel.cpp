/*
 * Table list of the source set page, with the header text for each column and a case-insensitive
 * name filter over it. Rows are TTableListRow records held by TCheckableRowsModel, which supplies
 * the include tick. SetTables rebuilds every row ticked, and IncludedNames reads the ticks back in
 * list order. TTableListFilter sits between this model and the view and narrows the rows by name.
 */
#include "UTableListModel.h"

#include <QLocale>

TTableListModel::TTableListModel(QObject *parent)
    : TCheckableRowsModel<TTableListRow>(ColumnCount, parent)
{}

QVariant TTableListModel::cellData(int row, int column, int role) const
{
    const TTableListRow &table = Row(row);
    switch (column) {
    case NameColumn:
        // The name gives display text only; other roles get an empty QVariant.
        return role == Qt::DisplayRole ? QVariant(table.Name) : QVariant();
    case RowsColumn:
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // A negative estimate (-1, no estimate) leaves the cell blank. 1234567 shows with the
        // locale's digit grouping, e.g. "1,234,567" under an English locale.
        if (role == Qt::DisplayRole && table.Rows >= 0)
            return QLocale().toString(qlonglong(table.Rows));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TTableListModel::columnHeader(int column, int role) const
{
    if (role == Qt::ToolTipRole && column == RowsColumn)
        return tr("The server's estimate; the run counts the rows it converts");
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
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

void TTableListModel::SetTables(const QStringList &names,
                                const std::map<std::string, int64_t> &rows)
{
    std::vector<TTableListRow> tables;
    for (const QString &name : names) {
        // A name missing from rows gets -1, so its count cell stays blank.
        const auto found = rows.find(name.toStdString());
        tables.push_back({true, name, found == rows.end() ? -1 : found->second});
    }
    // The whole list is replaced, so earlier ticks are not carried over.
    SetRows(std::move(tables));
}

QStringList TTableListModel::IncludedNames() const
{
    QStringList names;
    for (const TTableListRow &row : Rows())
        if (row.Include)
            names.append(row.Name);
    return names;
}

TTableListFilter::TTableListFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Only the name column is matched.
    setFilterKeyColumn(TTableListModel::NameColumn);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void TTableListFilter::SetFilterText(const QString &text)
{
    // Leading and trailing blanks are dropped, and the text matches literally, not as a pattern: "
    // Ord " keeps "orders" and "ORDER_LINES".
    setFilterFixedString(text.trimmed());
}
