#pragma once

#include "UCheckableTableModel.h"

#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One table of the source set page: whether it is converted, its name and the server's
// estimate of its rows (-1: none, as for a view).
struct TTableListRow
{
    bool Include = true;
    QString Name;
    int64_t Rows = -1;
};

// The tables of a schema with a tick each (click or space), for the source set page. Changes
// made by the user through the grid are reported by IncludeEdited; the setters for code report
// nothing but the repaint.
class TTableListModel : public TCheckableRowsModel<TTableListRow>
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn = TCheckableTableModel::IncludeColumn,
        NameColumn,
        RowsColumn,
        ColumnCount
    };

    explicit TTableListModel(QObject *parent = nullptr);

    // Every name ticked; the estimates are looked up by name.
    void SetTables(const QStringList &names, const std::map<std::string, int64_t> &rows);
    // The ticked names, in list order.
    QStringList IncludedNames() const;

protected:
    QVariant cellData(int row, int column, int role) const override;
    QVariant columnHeader(int column, int role) const override;
};

// The tables whose name holds the filter text (without regard to case); the order stays.
class TTableListFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TTableListFilter(QObject *parent = nullptr);
    void SetFilterText(const QString &text);
};
