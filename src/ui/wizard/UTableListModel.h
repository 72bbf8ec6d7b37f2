#pragma once

#include <QAbstractTableModel>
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
class TTableListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn,
        NameColumn,
        RowsColumn,
        ColumnCount
    };

    explicit TTableListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Every name ticked; the estimates are looked up by name.
    void SetTables(const QStringList &names, const std::map<std::string, int64_t> &rows);
    const std::vector<TTableListRow> &Rows() const { return m_rows; }
    void SetIncluded(int row, bool included);
    // One dataChanged for all of them.
    void SetIncludedRows(const std::vector<int> &rows, bool included);
    // The ticked names, in list order.
    QStringList IncludedNames() const;

signals:
    void IncludeEdited(int row, bool included);

private:
    std::vector<TTableListRow> m_rows;
};

// The tables whose name holds the filter text (without regard to case); the order stays.
class TTableListFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TTableListFilter(QObject *parent = nullptr);
    void SetFilterText(const QString &text);
};
