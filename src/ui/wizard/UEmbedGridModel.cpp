/*
 * Supplies the Embed grid's cells from each row's embedding and turns grid edits of the kind and
 * field cells back into that embedding. Reads go through cellData and columnHeader; writes go
 * through setCellData, which changes the row in place, repaints it and emits Edited. The tick's
 * IncludeEdited is forwarded to Edited as well, so one signal reports every user edit.
 * TEmbedKindDelegate edits kinds with a combo of KindTexts, and a kind is matched to its text by
 * position, so the list order and the mappings in KindText and setCellData must stay in step.
 */
#include "UEmbedGridModel.h"

#include <QComboBox>

TEmbedGridModel::TEmbedGridModel(QObject *parent)
    : TCheckableRowsModel<TEmbedGridRow>(ColumnCount, parent)
{
    // Forwarding the tick's edit lets a listener watch Edited alone for ticks, kinds and fields.
    connect(this, &TCheckableTableModel::IncludeEdited, this,
            [this](int row) { emit Edited(row); });
}

QStringList TEmbedGridModel::KindTexts()
{
    return {tr("array"), tr("sub-document")};
}

QString TEmbedGridModel::KindText(TEmbedKind kind)
{
    // Index 0, "array", is shown for OneToMany; every other kind shows index 1, "sub-document".
    return KindTexts().at(kind == TEmbedKind::OneToMany ? 0 : 1);
}

QString TEmbedGridModel::JoinText(const TEmbedding &embedding)
{
    QStringList pairs;
    // Only complete pairs are shown: two parent columns and one child column give count 1, so only
    // "id = order_id" is shown for the first pair.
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

QVariant TEmbedGridModel::cellData(int row, int column, int role) const
{
    const TEmbedding &embedding = Row(row).Embedding;
    // Rows whose ForeignKey is empty get no tooltip on the join cell; every other role than
    // display and edit then gets an empty value.
    if (role == Qt::ToolTipRole && column == JoinColumn && !embedding.ForeignKey.empty())
        return tr("Foreign key %1").arg(QString::fromStdString(embedding.ForeignKey));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case TableColumn:
        // Without a schema the bare table name is shown, otherwise "schema.table", e.g.
        // "sales.orders".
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

QVariant TEmbedGridModel::columnHeader(int column, int role) const
{
    if (column == JoinColumn && role == Qt::ToolTipRole)
        return tr("Columns of this table = columns of the embedded table");
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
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

Qt::ItemFlags TEmbedGridModel::cellFlags(int column) const
{
    // Only the kind and field cells get the editable flag; the other columns get none here.
    return column == KindColumn || column == FieldColumn ? Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool TEmbedGridModel::setCellData(int row, int column, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    TEmbedding &embedding = editedRow(row).Embedding;
    if (column == FieldColumn) {
        // Blanks around a typed field are dropped; typing the same name again returns true without
        // a repaint or Edited, so an unchanged edit reports nothing.
        const std::string field = value.toString().trimmed().toStdString();
        if (field == embedding.Field)
            return true;
        embedding.Field = field;
    } else if (column == KindColumn) {
        // The kind arrives as its display text, as the delegate commits it; a text that is not in
        // KindTexts is refused with false.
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
    // The whole row is repainted, then Edited names it; a refused or unchanged value reaches
    // neither line.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit Edited(row);
    return true;
}

QWidget *TEmbedKindDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (index.column() != TEmbedGridModel::KindColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The combo commits and closes as soon as an entry is activated, so one choice writes the
    // kind; const_cast is needed because createEditor is const while the signals are not.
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
    // The cell's text selects its entry; findText gives -1 for a text that is not listed, which
    // leaves the combo without a selection.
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
    // The combo's text, not its index, is written, and setCellData maps it back through KindTexts.
    model->setData(index, combo->currentText(), Qt::EditRole);
}
