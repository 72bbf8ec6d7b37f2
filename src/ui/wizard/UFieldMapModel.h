#pragma once

#include "UCheckableTableModel.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

// One source column of a field map and what it becomes.
struct TFieldMapRow
{
    bool Include = true;
    QString SourceColumn;
    QString DestField;
    QString Format;
    QString NullIf;
    bool Flag = false;
};

// The rows of a field map grid: Include (a check box, toggled by click or space), the source
// column, the destination field, the format and the NULLIF text. Changes made through the grid
// are reported by IncludeEdited and DestFieldEdited; the setters for code report nothing but
// the repaint.
class TFieldMapModel : public TCheckableRowsModel<TFieldMapRow>
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn = TCheckableTableModel::IncludeColumn,
        SourceColumn,
        DestColumn,
        FormatColumn,
        NullIfColumn,
        ColumnCount
    };

    explicit TFieldMapModel(QObject *parent = nullptr);

    void SetHeaders(const QStringList &headers);

    // The choices of the destination field and format columns.
    QStringList DestChoices;
    QStringList FormatChoices;
    // Whether a destination field may be typed (a combo box column) or only chosen (a list).
    bool DestTyping = true;

    static QString DestFieldName(const QString &typed);

signals:
    void DestFieldEdited(int row);

protected:
    // A row set from code: its destination field takes "_" for every "/".
    void prepareRow(TFieldMapRow &row) override;
    QVariant cellData(int row, int column, int role) const override;
    QVariant columnHeader(int column, int role) const override;
    Qt::ItemFlags cellFlags(int column) const override;
    bool setCellData(int row, int column, const QVariant &value, int role) override;

private:
    QStringList m_headers;
};

// Edits the destination field and format cells with a combo box of the model's choices; a
// choice from the list is committed at once.
class TFieldMapDelegate : public QStyledItemDelegate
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
