#pragma once

#include <QAbstractTableModel>

#include <vector>

// A grid of the wizard whose rows each carry a tick in the first column (toggled by a click or
// Space): the tables of a schema, a field map's columns, the item map's tables, the embeddings.
// The tick, the row numbers, the flags and the screen reader's cell texts are answered here,
// the other cells by the model. A tick changed through the grid is reported by IncludeEdited;
// the setters for code report nothing but the repaint.
class TCheckableTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The tick's column.
    static constexpr int IncludeColumn = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void SetIncluded(int row, bool included);
    // One dataChanged for all of them.
    void SetIncludedRows(const std::vector<int> &rows, bool included);
    void SetAllIncluded(bool included);

signals:
    void IncludeEdited(int row, bool included);

protected:
    TCheckableTableModel(int columnCount, QObject *parent);

    virtual int rows() const = 0;
    virtual bool included(int row) const = 0;
    virtual void setIncluded(int row, bool included) = 0;
    // A cell beside the tick (row and column in range): its data of the role.
    virtual QVariant cellData(int row, int column, int role) const = 0;
    // A column's title (or its tooltip, by role).
    virtual QVariant columnHeader(int column, int role) const = 0;
    // What a cell of the column allows besides being enabled and selected.
    virtual Qt::ItemFlags cellFlags(int column) const;
    // An edit of a cell beside the tick through the grid; true when it was taken.
    virtual bool setCellData(int row, int column, const QVariant &value, int role);

private:
    int m_columnCount;
};

// The rows of a checkable grid, each a TRow with its tick in Include.
template <class TRow> class TCheckableRowsModel : public TCheckableTableModel
{
public:
    void SetRows(std::vector<TRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        for (TRow &row : m_rows)
            prepareRow(row);
        endResetModel();
    }
    const std::vector<TRow> &Rows() const { return m_rows; }
    const TRow &Row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    void SetRow(int row, const TRow &value)
    {
        TRow &kept = m_rows[static_cast<size_t>(row)];
        kept = value;
        prepareRow(kept);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void AddRow(const TRow &value)
    {
        beginInsertRows(QModelIndex(), rowCount(), rowCount());
        m_rows.push_back(value);
        prepareRow(m_rows.back());
        endInsertRows();
    }

protected:
    using TCheckableTableModel::TCheckableTableModel;

    // A row set from code, before it is kept.
    virtual void prepareRow(TRow &) {}
    TRow &editedRow(int row) { return m_rows[static_cast<size_t>(row)]; }

    int rows() const override { return static_cast<int>(m_rows.size()); }
    bool included(int row) const override { return Row(row).Include; }
    void setIncluded(int row, bool ticked) override { editedRow(row).Include = ticked; }

private:
    std::vector<TRow> m_rows;
};
