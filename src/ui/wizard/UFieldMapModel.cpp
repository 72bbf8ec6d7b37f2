#include "UFieldMapModel.h"

#include "UAccessibleNames.h"

#include <QComboBox>
#include <QLineEdit>

TFieldMapModel::TFieldMapModel(QObject *parent) : QAbstractTableModel(parent) {}

int TFieldMapModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFieldMapModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFieldMapModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TFieldMapRow &row = m_rows[index.row()];
    if (index.column() == IncludeColumn)
        return role == Qt::CheckStateRole ? QVariant(row.Include ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case SourceColumn:
        return row.SourceColumn;
    case DestColumn:
        return row.DestField;
    case FormatColumn:
        return row.Format;
    case NullIfColumn:
        return row.NullIf;
    default:
        return QVariant();
    }
}

QVariant TFieldMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_headers.size() ? m_headers[section] : QVariant();
}

Qt::ItemFlags TFieldMapModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == IncludeColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == DestColumn || index.column() == FormatColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TFieldMapModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    TFieldMapRow &row = m_rows[index.row()];
    if (index.column() == IncludeColumn && role == Qt::CheckStateRole) {
        row.Include = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        emit IncludeEdited(index.row());
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    if (index.column() == DestColumn) {
        row.DestField = DestFieldName(value.toString());
        emit dataChanged(index, index);
        emit DestFieldEdited(index.row());
        return true;
    }
    if (index.column() == FormatColumn) {
        row.Format = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

void TFieldMapModel::SetHeaders(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TFieldMapModel::SetRows(std::vector<TFieldMapRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    for (TFieldMapRow &row : m_rows)
        row.DestField = DestFieldName(row.DestField);
    endResetModel();
}

void TFieldMapModel::SetRow(int row, const TFieldMapRow &value)
{
    m_rows[row] = value;
    m_rows[row].DestField = DestFieldName(value.DestField);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TFieldMapModel::SetAllIncluded(bool included)
{
    if (m_rows.empty())
        return;
    for (TFieldMapRow &row : m_rows)
        row.Include = included;
    emit dataChanged(index(0, IncludeColumn), index(rowCount() - 1, IncludeColumn));
}

// A document field name never holds "/": it would read as a path on the target side.
QString TFieldMapModel::DestFieldName(const QString &typed)
{
    QString name = typed;
    return name.replace('/', '_');
}

QWidget *TFieldMapDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TFieldMapModel *>(index.model());
    if (!model)
        return nullptr;
    auto *combo = new QComboBox(parent);
    const bool dest = index.column() == TFieldMapModel::DestColumn;
    combo->setEditable(dest && model->DestTyping);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(dest ? model->DestChoices : model->FormatChoices);
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<TFieldMapDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void TFieldMapDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    const int found = combo->findText(text);
    combo->setCurrentIndex(found);
    if (found < 0 && combo->isEditable())
        combo->setEditText(text);
}

void TFieldMapDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
}
