#pragma once

#include "UCheckableTableModel.h"

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

// One source table of the item map and where it goes, with the outcome of the last run.
struct TItemMapRow
{
    bool Include = true;
    QString SourceItem;
    // A collection, or "To Be Created".
    QString DestItem;
    // "Success", "Partly", "Failed" or what a check came to ("Differs", "Not verified"),
    // empty before a run; the detail is its hint.
    QString Result;
    QString ResultDetail;
    QString Rows;
};

// The rows of the item map grid: Include (a check box), the source table (with a "..." button
// that shows its data), the destination (chosen from a list), the Fields button, and the
// outcome and rows of the last run. Changes made through the grid are reported by
// IncludeEdited and DestEdited; the setters for code report nothing but the repaint.
class TItemMapModel : public TCheckableRowsModel<TItemMapRow>
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn = TCheckableTableModel::IncludeColumn,
        SourceColumn,
        DestColumn,
        FieldsColumn,
        ResultColumn,
        RowsColumn,
        ColumnCount
    };

    explicit TItemMapModel(QObject *parent = nullptr);

    // Whether the row goes into a collection yet to be created.
    bool ToBeCreated(int row) const;

    // The choices of the destination column.
    QStringList DestChoices;

signals:
    void DestEdited(int row);
    // The "..." of a source cell, and the Fields button, clicked or pressed with Space.
    void SourceButtonClicked(int row);
    void FieldsClicked(int row);

protected:
    QVariant cellData(int row, int column, int role) const override;
    QVariant columnHeader(int column, int role) const override;
    Qt::ItemFlags cellFlags(int column) const override;
    bool setCellData(int row, int column, const QVariant &value, int role) override;
};

// Draws the source cell's "..." button and the Fields button and turns their clicks into the
// model's signals; edits the destination with a list of the model's choices, committed once
// chosen.
class TItemMapDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // Where the button of a cell is drawn.
    static QRect ButtonRect(const QStyleOptionViewItem &option, int column);

private:
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;
};
