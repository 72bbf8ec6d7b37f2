#pragma once

#include "UEmbedding.h"

#include <QAbstractTableModel>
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
// columns), the kind (array or sub-document) and the field. Edits made through the grid are
// reported by Edited; the setters for code report nothing but the repaint.
class TEmbedGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn,
        TableColumn,
        JoinColumn,
        KindColumn,
        FieldColumn,
        ColumnCount
    };

    explicit TEmbedGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void SetRows(std::vector<TEmbedGridRow> rows);
    const std::vector<TEmbedGridRow> &Rows() const { return m_rows; }
    const TEmbedGridRow &Row(int row) const { return m_rows[row]; }
    void SetRow(int row, const TEmbedGridRow &value);
    void AddRow(const TEmbedGridRow &value);

    // "array" and "sub-document", in the order of TEmbedKind.
    static QStringList KindTexts();
    static QString KindText(TEmbedKind kind);
    // "id = order_id", pairs joined by ", ".
    static QString JoinText(const TEmbedding &embedding);
    // The field a kind proposes: the embedded table's name.
    static QString ProposedField(const TEmbedding &embedding);

signals:
    void Edited(int row);

private:
    std::vector<TEmbedGridRow> m_rows;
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
