#include "UItemMapModel.h"

#include "UAccessibleNames.h"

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

TItemMapModel::TItemMapModel(QObject *parent) : QAbstractTableModel(parent) {}

int TItemMapModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TItemMapModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TItemMapModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TItemMapRow &row = Row(index.row());
    const int column = index.column();
    if (column == IncludeColumn)
        return role == Qt::CheckStateRole ? QVariant(row.Include ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (column == ResultColumn && role == Qt::ForegroundRole && !row.Result.isEmpty())
        return resultColour(row.Result);
    if (column == ResultColumn && role == Qt::ToolTipRole)
        return row.ResultDetail;
    if (column == FieldsColumn && role == Qt::ToolTipRole)
        return tr("Map the fields of %1").arg(row.SourceItem);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case SourceColumn:
        return row.SourceItem;
    case DestColumn:
        return row.DestItem;
    case FieldsColumn:
        return tr("Fields...");
    case ResultColumn:
        // The engine's word ("Success", "Partly", "Failed"), which also picks the colour.
        return EngineText(row.Result);
    case RowsColumn:
        return row.Rows;
    default:
        return QVariant();
    }
}

QVariant TItemMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char *const headers[ColumnCount] = {
        QT_TR_NOOP("Include"), QT_TR_NOOP("Source Item"), QT_TR_NOOP("Destination Item"),
        QT_TR_NOOP("Fields"),  QT_TR_NOOP("Result"),      QT_TR_NOOP("Rows")};
    return section >= 0 && section < ColumnCount ? tr(headers[section]) : QVariant();
}

Qt::ItemFlags TItemMapModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == IncludeColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == DestColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TItemMapModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    TItemMapRow &row = m_rows[size_t(index.row())];
    if (index.column() == IncludeColumn && role == Qt::CheckStateRole) {
        row.Include = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        emit IncludeEdited(index.row());
        return true;
    }
    if (index.column() == DestColumn && role == Qt::EditRole) {
        const QString chosen = value.toString();
        if (chosen == row.DestItem)
            return true;
        row.DestItem = chosen;
        emit dataChanged(index, this->index(index.row(), FieldsColumn));
        emit DestEdited(index.row());
        return true;
    }
    return false;
}

void TItemMapModel::SetRows(std::vector<TItemMapRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TItemMapModel::SetRow(int row, const TItemMapRow &value)
{
    m_rows[size_t(row)] = value;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TItemMapModel::SetAllIncluded(bool included)
{
    if (m_rows.empty())
        return;
    for (TItemMapRow &row : m_rows)
        row.Include = included;
    emit dataChanged(index(0, IncludeColumn), index(rowCount() - 1, IncludeColumn));
}

bool TItemMapModel::ToBeCreated(int row) const
{
    return Row(row).DestItem.compare(ToBeCreatedDestName, Qt::CaseInsensitive) == 0;
}

QRect TItemMapDelegate::ButtonRect(const QStyleOptionViewItem &option, int column)
{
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
    if (!items || (column != TItemMapModel::SourceColumn && column != TItemMapModel::FieldsColumn))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool clicked = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!ButtonRect(option, column).contains(mouse->position().toPoint()))
            return false;
        clicked = event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
        break;
    }
    case QEvent::KeyPress:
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
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void TItemMapDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
