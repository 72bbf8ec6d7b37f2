#pragma once

#include "UCheckableTableModel.h"
#include "UEmbedding.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

// A table whose rows a source table may embed, and whether it does.
struct TEmbedGridRow
{
    bool Include = false;
    TEmbedding Embedding;
};

// The rows of the Embed grid: a tick, the embedded table, the join (parent columns = child
// columns), the kind (array or sub-document) and the field. Edits made through the grid, the
// tick's included, are reported by Edited; the setters for code report nothing but the
// repaint.
class TEmbedGridModel : public TCheckableRowsModel<TEmbedGridRow>
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn = TCheckableTableModel::IncludeColumn,
        TableColumn,
        JoinColumn,
        KindColumn,
        FieldColumn,
        ColumnCount
    };

    explicit TEmbedGridModel(QObject *parent = nullptr);

    // "array" and "sub-document", in the order of TEmbedKind.
    static QStringList KindTexts();
    static QString KindText(TEmbedKind kind);
    // "id = order_id", pairs joined by ", ".
    static QString JoinText(const TEmbedding &embedding);
    // The field a kind proposes: the embedded table's name.
    static QString ProposedField(const TEmbedding &embedding);

signals:
    void Edited(int row);

protected:
    QVariant cellData(int row, int column, int role) const override;
    QVariant columnHeader(int column, int role) const override;
    Qt::ItemFlags cellFlags(int column) const override;
    bool setCellData(int row, int column, const QVariant &value, int role) override;
};

// Edits the kind cells with a drop-down list of the two kinds, committed on a choice.
class TEmbedKindDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};
