#include "UEmbedGridModel.h"

#include "UAccessibleNames.h"

#include <QComboBox>

TEmbedGridModel::TEmbedGridModel(QObject *parent) : QAbstractTableModel(parent) {}

int TEmbedGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TEmbedGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QStringList TEmbedGridModel::KindTexts()
{
    return {tr("array"), tr("sub-document")};
}

QString TEmbedGridModel::KindText(TEmbedKind kind)
{
    return KindTexts().at(kind == TEmbedKind::OneToMany ? 0 : 1);
}

QString TEmbedGridModel::JoinText(const TEmbedding &embedding)
{
    QStringList pairs;
    const int count = std::min(embedding.ParentColumns.Count(), embedding.ChildColumns.Count());
    for (int pair = 0; pair < count; ++pair)
        pairs.append(QString::fromStdString(embedding.ParentColumns[pair]) + " = " +
                     QString::fromStdString(embedding.ChildColumns[pair]));
    return pairs.join(", ");
}

QString TEmbedGridModel::ProposedField(const TEmbedding &embedding)
{
    return QString::fromStdString(embedding.Table);
}

QVariant TEmbedGridModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for the tick cells, which show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TEmbedGridRow &row = m_rows[index.row()];
    const TEmbedding &embedding = row.Embedding;
    if (index.column() == IncludeColumn)
        return role == Qt::CheckStateRole ? QVariant(row.Include ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::ToolTipRole && index.column() == JoinColumn && !embedding.ForeignKey.empty())
        return tr("Foreign key %1").arg(QString::fromStdString(embedding.ForeignKey));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case TableColumn:
        return QString::fromStdString(
            embedding.Schema.empty() ? embedding.Table : embedding.Schema + "." + embedding.Table);
    case JoinColumn:
        return JoinText(embedding);
    case KindColumn:
        return KindText(embedding.Kind);
    case FieldColumn:
        return QString::fromStdString(embedding.Field);
    default:
        return QVariant();
    }
}

QVariant TEmbedGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == JoinColumn && role == Qt::ToolTipRole)
        return tr("Columns of this table = columns of the embedded table");
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case IncludeColumn:
        return tr("Embed");
    case TableColumn:
        return tr("Table");
    case JoinColumn:
        return tr("Join");
    case KindColumn:
        return tr("Kind");
    case FieldColumn:
        return tr("Field");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TEmbedGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == IncludeColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == KindColumn || index.column() == FieldColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TEmbedGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    TEmbedGridRow &row = m_rows[index.row()];
    TEmbedding &embedding = row.Embedding;
    if (index.column() == IncludeColumn && role == Qt::CheckStateRole) {
        row.Include = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (index.column() == FieldColumn) {
        const std::string field = value.toString().trimmed().toStdString();
        if (field == embedding.Field)
            return true;
        embedding.Field = field;
    } else if (index.column() == KindColumn) {
        const int kind = KindTexts().indexOf(value.toString());
        if (kind < 0)
            return false;
        const TEmbedKind chosen = kind == 0 ? TEmbedKind::OneToMany : TEmbedKind::ManyToOne;
        if (chosen == embedding.Kind)
            return true;
        embedding.Kind = chosen;
    } else {
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit Edited(index.row());
    return true;
}

void TEmbedGridModel::SetRows(std::vector<TEmbedGridRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TEmbedGridModel::SetRow(int row, const TEmbedGridRow &value)
{
    m_rows[row] = value;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TEmbedGridModel::AddRow(const TEmbedGridRow &value)
{
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    m_rows.push_back(value);
    endInsertRows();
}

QWidget *TEmbedKindDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (index.column() != TEmbedGridModel::KindColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->setAccessibleName(tr("Kind"));
    combo->addItems(TEmbedGridModel::KindTexts());
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<TEmbedKindDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void TEmbedKindDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void TEmbedKindDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, combo->currentText(), Qt::EditRole);
}
