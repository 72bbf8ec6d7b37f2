/*
 * Serves the field map grid's cells from TFieldMapRow values and edits the destination and format
 * cells with a combo box. A user's edit reaches setCellData, which cleans a destination name with
 * DestFieldName and then emits DestFieldEdited; a format edit only repaints. Rows set from code
 * pass through prepareRow, so both paths keep the same "/" rule. The delegate reads the model's
 * DestChoices, FormatChoices and DestTyping each time it makes an editor, so changing them takes
 * effect at the next edit.
 */
#include "UFieldMapModel.h"

#include <QComboBox>
#include <QLineEdit>

TFieldMapModel::TFieldMapModel(QObject *parent)
    : TCheckableRowsModel<TFieldMapRow>(ColumnCount, parent)
{}

QVariant TFieldMapModel::cellData(int row, int column, int role) const
{
    // Other roles get an empty variant here, and the Include column falls to the default case of
    // the switch.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TFieldMapRow &field = Row(row);
    switch (column) {
    case SourceColumn:
        return field.SourceColumn;
    case DestColumn:
        return field.DestField;
    case FormatColumn:
        return field.Format;
    case NullIfColumn:
        return field.NullIf;
    default:
        return QVariant();
    }
}

QVariant TFieldMapModel::columnHeader(int column, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The header list may be shorter than ColumnCount; a column without a title shows none.
    return column < m_headers.size() ? m_headers[column] : QVariant();
}

Qt::ItemFlags TFieldMapModel::cellFlags(int column) const
{
    // Only these two columns are editable through this flag; every other column gets no flags from
    // here.
    return column == DestColumn || column == FormatColumn ? Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool TFieldMapModel::setCellData(int row, int column, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    TFieldMapRow &field = editedRow(row);
    if (column == DestColumn) {
        // A typed name such as "a/b" is stored as "a_b", and DestFieldEdited fires after the
        // repaint, so a listener reads the cleaned name.
        field.DestField = DestFieldName(value.toString());
        emit dataChanged(index(row, column), index(row, column));
        emit DestFieldEdited(row);
        return true;
    }
    if (column == FormatColumn) {
        field.Format = value.toString();
        emit dataChanged(index(row, column), index(row, column));
        return true;
    }
    return false;
}

void TFieldMapModel::SetHeaders(const QStringList &headers)
{
    m_headers = headers;
    // All columns are announced so the view fetches every title again.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TFieldMapModel::prepareRow(TFieldMapRow &row)
{
    row.DestField = DestFieldName(row.DestField);
}

// A document field name never holds "/": it would read as a path on the target side.
QString TFieldMapModel::DestFieldName(const QString &typed)
{
    QString name = typed;
    // The replace works on the local copy: "x/y/z" gives "x_y_z".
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
    // Only a destination cell can be typed into, and only while DestTyping is set; a format cell
    // is always a plain list.
    combo->setEditable(dest && model->DestTyping);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(dest ? model->DestChoices : model->FormatChoices);
    // activated fires on a user's pick, not on setCurrentIndex, so a pick commits and closes at
    // once without the user leaving the cell.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // createEditor is const but the signals are not, so they are emitted through a non-const
        // pointer.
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
    // A text that is not among the choices gives -1, which clears the selection; an editable combo
    // then shows the cell's text as typed, so a name outside the list is kept.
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
