#pragma once

#include "UTableDesign.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

// What the designer's two grids share: captions, a read-only switch, rows inserted and removed
// one at a time. Text cells are edited in place, check cells are ticked with the mouse or the
// space bar; in read-only mode they only show.
class TDesignGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    // Adds an empty row after the row (at the start for -1); answers the new row.
    int InsertRowAfter(int row);
    void RemoveRowAt(int row);
    // The rows were replaced or changed as a whole.
    void Reload();
    // Every row's cell of that column changed.
    void ColumnChanged(int column);

protected:
    TDesignGridModel(QStringList captions, QList<int> checkColumns, QObject *parent);

    virtual void insertEmptyRow(int row) = 0;
    virtual void eraseRow(int row) = 0;
    bool isCheckColumn(int column) const { return m_checkColumns.contains(column); }
    static QVariant checkState(bool checked);

private:
    QStringList m_captions;
    QList<int> m_checkColumns;
    bool m_readOnly = false;
};

// The "Columns" grid over the design's columns.
class TColumnsModel : public TDesignGridModel
{
    Q_OBJECT
public:
    enum TColumn
    {
        clmFieldName,
        clmDataType,
        clmDefaultValue,
        clmNotNull,
        clmPK,
        clmAutoInc,
    };

    explicit TColumnsModel(TTableDesign &design, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Unticking "Not Null" also unticks "Primary Key" and "Auto Increament": a key column is
    // never null. A type chosen by hand is the row's own type from then on, the one
    // "Auto Detect" returns to.
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;

protected:
    void insertEmptyRow(int row) override;
    void eraseRow(int row) override;

private:
    TTableDesign &m_design;
};

// The "Indexes" grid over the design's indexes.
class TIndexesModel : public TDesignGridModel
{
    Q_OBJECT
public:
    enum TColumn
    {
        clmIndexName,
        clmColumns,
        clmIndexType,
    };

    explicit TIndexesModel(TTableDesign &design, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;

protected:
    void insertEmptyRow(int row) override;
    void eraseRow(int row) override;

private:
    TTableDesign &m_design;
};

// A drop-down list as a cell's editor. An editable one also takes a typed text (a type such as
// varchar(40)); a fixed one commits as soon as an entry is chosen.
class TComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TComboDelegate(QStringList items, bool editable, QObject *parent = nullptr);

    void SetItems(QStringList items) { m_items = std::move(items); }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    QStringList m_items;
    bool m_editable;
};

// Draws a check cell's box in the middle of the cell.
class TCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
