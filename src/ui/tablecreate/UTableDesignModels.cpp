/*
 * Two table models share one TTableDesign, held by reference: TColumnsModel edits its Columns and
 * TIndexesModel its Indexes, writing straight into the design's vectors. The shared base answers
 * captions, row numbers and flags, and wraps each row insert or removal in the begin/end calls
 * that keep an attached view in step. Tick columns carry only a check state and get the checkable
 * flag, while text columns get the edit flag; read-only mode drops both. TComboDelegate edits text
 * cells through a drop-down, and TCheckDelegate draws a tick cell's box centred and toggles it
 * from anywhere in the cell.
 */
#include "UTableDesignModels.h"

#include "UAccessibleNames.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// A check state arrives as an int, and only Qt::Checked counts, so a partially checked value reads
// as unticked.
bool isTicked(const QVariant &value)
{
    return value.toInt() == Qt::Checked;
}

} // namespace

TDesignGridModel::TDesignGridModel(QStringList captions, QList<int> checkColumns, QObject *parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)),
      m_checkColumns(std::move(checkColumns))
{}

int TDesignGridModel::columnCount(const QModelIndex &parent) const
{
    // The grid is flat: a valid parent, which would be a child level, has no columns.
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant TDesignGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The vertical header numbers rows from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    // A section beyond the captions shows no title.
    return section >= 0 && section < m_captions.size() ? m_captions[section] : QVariant();
}

Qt::ItemFlags TDesignGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only cells stay selectable but are neither editable nor checkable, which also makes
    // TCheckDelegate draw the box disabled and ignore toggles.
    if (m_readOnly)
        return flags;
    return flags | (isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void TDesignGridModel::SetReadOnly(bool readOnly)
{
    // A reset rather than a dataChanged, so the view asks for every cell's flags again.
    beginResetModel();
    m_readOnly = readOnly;
    endResetModel();
}

int TDesignGridModel::InsertRowAfter(int row)
{
    // For row -1 the new row goes to 0, and after the last row it goes to rowCount(). The row must
    // lie in -1..rowCount()-1, since the subclasses insert at that position as given.
    const int at = row + 1;
    beginInsertRows(QModelIndex(), at, at);
    insertEmptyRow(at);
    endInsertRows();
    return at;
}

void TDesignGridModel::RemoveRowAt(int row)
{
    // The row must be in range, because the subclass erases at that position as given.
    beginRemoveRows(QModelIndex(), row, row);
    eraseRow(row);
    endRemoveRows();
}

void TDesignGridModel::Reload()
{
    // An empty reset: the design's rows have already changed, and this only makes the view read
    // them all again.
    beginResetModel();
    endResetModel();
}

void TDesignGridModel::ColumnChanged(int column)
{
    // With no rows there is no valid index to report, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QVariant TDesignGridModel::checkState(bool checked)
{
    return checked ? Qt::Checked : Qt::Unchecked;
}

// The last three columns are the tick columns and take check states; the first three hold text.
TColumnsModel::TColumnsModel(TTableDesign &design, QObject *parent)
    : TDesignGridModel({tr("Field Name"), tr("Data Type"), tr("Default "), tr("Not Null"),
                        tr("Primary Key"), tr("Auto Increament")},
                       {clmNotNull, clmPK, clmAutoInc}, parent),
      m_design(design)
{}

int TColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_design.Columns.size());
}

QVariant TColumnsModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TColumnDesign &column = m_design.Columns[index.row()];
    // Text columns answer both the display and edit roles, so an editor opens with the current
    // text. Tick columns answer only the check-state role, so they show no text.
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (index.column()) {
    case clmFieldName:
        return text ? fromStd(column.Name) : QVariant();
    case clmDataType:
        return text ? fromStd(column.DataType) : QVariant();
    case clmDefaultValue:
        return text ? fromStd(column.DefaultValue) : QVariant();
    case clmNotNull:
        return role == Qt::CheckStateRole ? checkState(column.NotNull) : QVariant();
    case clmPK:
        return role == Qt::CheckStateRole ? checkState(column.PrimaryKey) : QVariant();
    case clmAutoInc:
        return role == Qt::CheckStateRole ? checkState(column.AutoIncrement) : QVariant();
    default:
        return QVariant();
    }
}

bool TColumnsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Read-only mode refuses every edit, including one that does not come from the view.
    if (!index.isValid() || index.row() >= rowCount() || IsReadOnly())
        return false;
    TColumnDesign &column = m_design.Columns[index.row()];
    const int row = index.row();
    // An edit-role value on a text column; the final else covers the default value, the only other
    // text column.
    if (role == Qt::EditRole && !isCheckColumn(index.column())) {
        const std::string text = value.toString().toStdString();
        if (index.column() == clmFieldName)
            column.Name = text;
        else if (index.column() == clmDataType)
            column.DataType = column.DetectedType = text;
        else
            column.DefaultValue = text;
        emit dataChanged(index, index);
        return true;
    }
    // Anything else must be a check state on a tick column. An edit-role value on a tick column,
    // or a check state on a text column, is refused.
    if (role != Qt::CheckStateRole || !isCheckColumn(index.column()))
        return false;
    const bool ticked = isTicked(value);
    // Ticking Primary Key or Auto Increament leaves Not Null as it is; only unticking Not Null
    // changes the others.
    if (index.column() == clmNotNull) {
        column.NotNull = ticked;
        if (!ticked)
            column.PrimaryKey = column.AutoIncrement = false;
    } else if (index.column() == clmPK) {
        column.PrimaryKey = ticked;
    } else {
        column.AutoIncrement = ticked;
    }
    // The row's whole tick range is reported, because one change can clear the other two ticks:
    // unticking Not Null in row 2 repaints columns 3 to 5 of row 2.
    emit dataChanged(this->index(row, clmNotNull), this->index(row, clmAutoInc));
    return true;
}

void TColumnsModel::insertEmptyRow(int row)
{
    // A new row is a default-constructed TColumnDesign.
    m_design.Columns.insert(m_design.Columns.begin() + row, TColumnDesign());
}

void TColumnsModel::eraseRow(int row)
{
    m_design.Columns.erase(m_design.Columns.begin() + row);
}

// There are no tick columns here: all three are text cells edited in place.
TIndexesModel::TIndexesModel(TTableDesign &design, QObject *parent)
    : TDesignGridModel({tr("Index Name"), tr("Columns"), tr("Index Type")}, {}, parent),
      m_design(design)
{}

int TIndexesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_design.Indexes.size());
}

QVariant TIndexesModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    // Only the display and edit roles carry text; every other role is empty, since no column has a
    // check state.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const TIndexDesign &design = m_design.Indexes[index.row()];
    switch (index.column()) {
    case clmIndexName:
        return fromStd(design.Name);
    case clmColumns:
        return fromStd(design.Columns);
    case clmIndexType:
        return fromStd(design.Kind);
    default:
        return QVariant();
    }
}

bool TIndexesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Any edit-role value is taken as text, and the final else covers the index type column.
    if (!index.isValid() || index.row() >= rowCount() || IsReadOnly() || role != Qt::EditRole)
        return false;
    TIndexDesign &design = m_design.Indexes[index.row()];
    const std::string text = value.toString().toStdString();
    if (index.column() == clmIndexName)
        design.Name = text;
    else if (index.column() == clmColumns)
        design.Columns = text;
    else
        design.Kind = text;
    emit dataChanged(index, index);
    return true;
}

void TIndexesModel::insertEmptyRow(int row)
{
    m_design.Indexes.insert(m_design.Indexes.begin() + row, TIndexDesign());
}

void TIndexesModel::eraseRow(int row)
{
    m_design.Indexes.erase(m_design.Indexes.begin() + row);
}

TComboDelegate::TComboDelegate(QStringList items, bool editable, QObject *parent)
    : QStyledItemDelegate(parent), m_items(std::move(items)), m_editable(editable)
{}

QWidget *TComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const
{
    // Each editor gets the delegate's item list as it is at that moment, so a list set by SetItems
    // shows from the next editor opened. NoInsert keeps typed text out of the list, but it still
    // reaches the model through currentText.
    auto *editor = new QComboBox(parent);
    editor->setEditable(m_editable);
    editor->setInsertPolicy(QComboBox::NoInsert);
    editor->setMaxVisibleItems(16);
    editor->addItems(m_items);
    if (!m_editable) {
        // A fixed list commits what is chosen at once; the editor closes as any other.
        auto *self = const_cast<TComboDelegate *>(this);
        // commitData is a signal of the delegate, which createEditor can only reach as const,
        // hence the cast. The connection is dropped when the view destroys the editor, its sender.
        connect(editor, &QComboBox::activated, self,
                [self, editor] { emit self->commitData(editor); });
    }
    return editor;
}

void TComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Text found in the list selects its entry. Text not in the list, such as varchar(40), is
    // shown as typed only by an editable combo; a fixed combo keeps the entry it already had.
    const int found = combo->findText(text);
    if (found >= 0)
        combo->setCurrentIndex(found);
    else if (m_editable)
        combo->setEditText(text);
}

void TComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    // The shown text is written rather than the entry's position, so typed text reaches the model
    // as it stands.
    model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
}

void TCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    // The cell is first drawn as a plain item without its box or text, and then the box is drawn
    // alone, centred in the whole cell.
    initStyleOption(&cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The box size comes from the style's own indicator rect, taken while the check feature is
    // still set.
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
    const bool checked = cell.checkState == Qt::Checked;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionViewItem indicator = cell;
    indicator.rect =
        QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
    // The box never draws focus; the cell drawn above already shows it.
    indicator.state &= ~QStyle::State_HasFocus;
    indicator.state |= checked ? QStyle::State_On : QStyle::State_Off;
    // A cell that is not checkable, as in read-only mode, draws its box disabled.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        indicator.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, painter, widget);
}

// The whole cell takes the click, not only the box: the box sits in its middle.
bool TCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // A cell that is not checkable passes every event on, so a read-only grid never toggles.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A left-button release anywhere inside the cell toggles it; a release with another
        // button, or outside the cell, does not.
        toggle =
            mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Taken, so that the view opens no editor from it.
        return option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space or Select on the current cell toggles it.
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    // The new state is the opposite of the model's, so a ticked cell is set to unchecked. The
    // return value is whether setData took the change, which also tells the view that the event
    // was handled.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
