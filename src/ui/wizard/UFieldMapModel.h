#pragma once

#include <QAbstractTableModel>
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
class TFieldMapModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        IncludeColumn,
        SourceColumn,
        DestColumn,
        FormatColumn,
        NullIfColumn,
        ColumnCount
    };

    explicit TFieldMapModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void SetHeaders(const QStringList &headers);
    void SetRows(std::vector<TFieldMapRow> rows);
    const std::vector<TFieldMapRow> &Rows() const { return m_rows; }
    const TFieldMapRow &Row(int row) const { return m_rows[row]; }
    // Changes one row from code; the destination field takes "_" for every "/".
    void SetRow(int row, const TFieldMapRow &value);
    void SetAllIncluded(bool included);

    // The choices of the destination field and format columns.
    QStringList DestChoices;
    QStringList FormatChoices;
    // Whether a destination field may be typed (a combo box column) or only chosen (a list).
    bool DestTyping = true;

    static QString DestFieldName(const QString &typed);

signals:
    void IncludeEdited(int row);
    void DestFieldEdited(int row);

private:
    QStringList m_headers;
    std::vector<TFieldMapRow> m_rows;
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
