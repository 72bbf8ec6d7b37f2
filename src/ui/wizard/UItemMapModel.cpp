/*
 * Serves the item map grid's cells from each TItemMapRow and draws and drives its buttons. The
 * model gives display text, result colour and tool tips, and accepts edits only in the destination
 * column, reporting a real change through DestEdited. The delegate paints a push button in the
 * source cell ("...") and the Fields cell, and turns a left release or Space on those buttons into
 * SourceButtonClicked or FieldsClicked. It edits the destination with a combo box of DestChoices
 * that commits as soon as an entry is picked. ButtonRect is used for painting, sizing and hit
 * testing alike, so clicks land exactly where the buttons are drawn.
 */
#include "UItemMapModel.h"

#include "UGridBatchOutputer.h"
#include "UItemMapItem.h"
#include "UWindowTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// Maps the classification from ResultCellColour to a text colour; any value outside the four cases
// falls through to a default-constructed QColor.
QColor resultColour(const QString &result)
{
    switch (ResultCellColour(result.toStdString())) {
    case TResultColour::Red:
        return QColor(190, 0, 0);
    case TResultColour::Purple:
        return QColor(128, 0, 128);
    case TResultColour::Green:
        return QColor(0, 128, 0);
    case TResultColour::Olive:
        return QColor(128, 128, 0);
    }
    return QColor();
}

} // namespace

TItemMapModel::TItemMapModel(QObject *parent)
    : TCheckableRowsModel<TItemMapRow>(ColumnCount, parent)
{}

QVariant TItemMapModel::cellData(int row, int column, int role) const
{
    const TItemMapRow &item = Row(row);
    // A colour is given only once a result exists; an empty result reaches the role check below
    // and gets an empty QVariant.
    if (column == ResultColumn && role == Qt::ForegroundRole && !item.Result.isEmpty())
        return resultColour(item.Result);
    if (column == ResultColumn && role == Qt::ToolTipRole)
        return item.ResultDetail;
    if (column == FieldsColumn && role == Qt::ToolTipRole)
        return tr("Map the fields of %1").arg(item.SourceItem);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case SourceColumn:
        return item.SourceItem;
    case DestColumn:
        return item.DestItem;
    case FieldsColumn:
        return tr("Fields...");
    case ResultColumn:
        // The engine's word ("Success", "Partly", "Failed"), which also picks the colour.
        return EngineText(item.Result);
    case RowsColumn:
        return item.Rows;
    default:
        return QVariant();
    }
}

QVariant TItemMapModel::columnHeader(int column, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // QT_TR_NOOP only marks the texts for translation extraction, and tr translates them on each
    // call. The order must follow the Column enum, since the column number indexes the array
    // directly.
    static const char *const headers[ColumnCount] = {
        QT_TR_NOOP("Include"), QT_TR_NOOP("Source Item"), QT_TR_NOOP("Destination Item"),
        QT_TR_NOOP("Fields"),  QT_TR_NOOP("Result"),      QT_TR_NOOP("Rows")};
    return column >= 0 && column < ColumnCount ? tr(headers[column]) : QVariant();
}

Qt::ItemFlags TItemMapModel::cellFlags(int column) const
{
    // Source and Fields cells get no editor: their buttons act through editorEvent instead.
    return column == DestColumn ? Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool TItemMapModel::setCellData(int row, int column, const QVariant &value, int role)
{
    if (column != DestColumn || role != Qt::EditRole)
        return false;
    TItemMapRow &item = editedRow(row);
    const QString chosen = value.toString();
    // Picking the value already stored succeeds without emitting anything, so reselecting the
    // current collection does not trigger DestEdited.
    if (chosen == item.DestItem)
        return true;
    item.DestItem = chosen;
    // The range reaches FieldsColumn because the Fields button's enabled state follows
    // ToBeCreated, which depends on the destination.
    emit dataChanged(index(row, DestColumn), index(row, FieldsColumn));
    emit DestEdited(row);
    return true;
}

bool TItemMapModel::ToBeCreated(int row) const
{
    // The comparison ignores case, so "to be created" in any casing counts as the placeholder.
    return Row(row).DestItem.compare(ToBeCreatedDestName, Qt::CaseInsensitive) == 0;
}

QRect TItemMapDelegate::ButtonRect(const QStyleOptionViewItem &option, int column)
{
    // The Fields button fills the whole cell less a 1-pixel margin. The source button sits at the
    // right edge: if "..." is 12 px wide, the width is 28, and a cell at x 0 with width 200
    // becomes 1..198, so the button spans 171..198.
    const QRect cell = option.rect.adjusted(1, 1, -1, -1);
    if (column == TItemMapModel::FieldsColumn)
        return cell;
    const int width = option.fontMetrics.horizontalAdvance("...") + 16;
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void TItemMapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const int column = index.column();
    if (column != TItemMapModel::SourceColumn && column != TItemMapModel::FieldsColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (column == TItemMapModel::SourceColumn) {
        QStyleOptionViewItem text = option;
        // The source text is clipped to end one pixel left of its button.
        text.rect.setRight(ButtonRect(option, column).left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
    } else {
        // The cell's background (and selection) without its text: the button shows that.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
    paintButton(painter, option, index);
}

void TItemMapDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TItemMapModel *>(index.model());
    QStyleOptionButton button;
    button.rect = ButtonRect(option, index.column());
    button.state = QStyle::State_Raised;
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    // The source button is always enabled. The Fields button is greyed out for a row going to a
    // collection yet to be created, and stays enabled when the model is not a TItemMapModel.
    const bool available = index.column() == TItemMapModel::SourceColumn || !model ||
                           !model->ToBeCreated(index.row());
    if (available)
        button.state |= QStyle::State_Enabled;
    else
        button.palette.setCurrentColorGroup(QPalette::Disabled);
    if (index.column() == TItemMapModel::SourceColumn) {
        button.text = "...";
    } else {
        button.text = index.data().toString();
        button.icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        button.iconSize = QSize(16, 16);
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

QSize TItemMapDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == TItemMapModel::SourceColumn)
        size.rwidth() += ButtonRect(option, index.column()).width() + 4;
    return size;
}

bool TItemMapDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int column = index.column();
    auto *items = qobject_cast<TItemMapModel *>(model);
    // Other columns, or a model of another type, get the default handling.
    if (!items || (column != TItemMapModel::SourceColumn && column != TItemMapModel::FieldsColumn))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool clicked = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A mouse event outside the button is left unconsumed for the view. A press, double-click
        // or release inside it is consumed, but only a left release counts as a click.
        if (!ButtonRect(option, column).contains(mouse->position().toPoint()))
            return false;
        clicked = event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
        break;
    }
    case QEvent::KeyPress:
        // Space on the cell acts as a click; any other key is left to the view.
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space)
            return false;
        clicked = true;
        break;
    default:
        return false;
    }
    if (clicked) {
        if (column == TItemMapModel::SourceColumn)
            emit items->SourceButtonClicked(index.row());
        else
            emit items->FieldsClicked(index.row());
    }
    return true;
}

QWidget *TItemMapDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TItemMapModel *>(index.model());
    if (!model || index.column() != TItemMapModel::DestColumn)
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->addItems(model->DestChoices);
    // activated fires on any user pick, even the current entry. Committing and closing at once
    // applies the choice without leaving the cell. The const_cast is needed because createEditor
    // is const while emitting the signals is not.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<TItemMapDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void TItemMapDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // findText gives -1 when the stored destination is not among the choices, which leaves the
    // combo with no selection.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void TItemMapDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // With no selection nothing is written, so a destination missing from the choices is kept
    // unless the user picks another.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
