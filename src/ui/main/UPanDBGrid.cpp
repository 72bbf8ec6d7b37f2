/*
 * Tracks what the user chose in a table view and turns it into copy text. Header clicks, cell
 * presses, selectAll and key moves record a mode, a column and a row through setMode, which emits
 * SelectModeChanged. Setting a model or resetting one returns the mode to None. SelectionText
 * gathers the header titles and the model's values and hands them to GridCopyText, which formats
 * them by mode; CopySelection puts that text on the clipboard. The rest sets row heights and
 * column widths and ends a cell editor.
 */
#include "UPanDBGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include <algorithm>

namespace {

const QString LineEnd = QStringLiteral("\r\n");
const QChar Tab = QLatin1Char('\t');

// Values are joined by tabs with no trailing tab or line end: three values a, b, c give "a\tb\tc".
QString joinedRow(int columnCount, int row, const std::function<QString(int, int)> &cell)
{
    QString text;
    for (int column = 0; column < columnCount; ++column) {
        if (column > 0)
            text += Tab;
        text += cell(row, column);
    }
    return text;
}

} // namespace

QString GridCopyText(TGridSelectMode mode, const QStringList &titles, int rowCount,
                     const std::function<QString(int row, int column)> &cell, int column, int row)
{
    const int columnCount = static_cast<int>(titles.size());
    // Without rows or columns every mode gives empty text; All gives no lone title line.
    if (rowCount <= 0 || columnCount == 0)
        return QString();
    QString text;
    switch (mode) {
    case TGridSelectMode::None:
        break;
    case TGridSelectMode::Column:
        // A column out of range leaves the text empty.
        if (column < 0 || column >= columnCount)
            break;
        // Each line, the title's included, ends with CR LF: title "id" over the values 1 and 2
        // gives "id\r\n1\r\n2\r\n".
        text = titles[column] + LineEnd;
        for (int record = 0; record < rowCount; ++record)
            text += cell(record, column) + LineEnd;
        break;
    case TGridSelectMode::Row:
        // Row and cell text carry no trailing line end, unlike column and all.
        if (row >= 0 && row < rowCount)
            text = joinedRow(columnCount, row, cell);
        break;
    case TGridSelectMode::Cell:
        if (row >= 0 && row < rowCount && column >= 0 && column < columnCount)
            text = cell(row, column);
        break;
    case TGridSelectMode::All:
        text = titles.join(Tab) + LineEnd;
        for (int record = 0; record < rowCount; ++record)
            text += joinedRow(columnCount, record, cell) + LineEnd;
        break;
    }
    return text;
}

TPanDBGrid::TPanDBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts on a double click, the edit key, or any typed key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(true);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 8 pixels; FitColumns sets it again.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setMinimumWidth(30);
    // A header click records only the part that applies; the other is -1.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { setMode(TGridSelectMode::Column, column, -1); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { setMode(TGridSelectMode::Row, -1, row); });
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        setMode(TGridSelectMode::Cell, index.column(), index.row());
    });
}

void TPanDBGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // A model reset clears the recorded mode, so a new result never copies in the old one's mode.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &TPanDBGrid::ResetSelectOptions);
    ResetSelectOptions();
}

void TPanDBGrid::ResetSelectOptions()
{
    setMode(TGridSelectMode::None, -1, -1);
}

void TPanDBGrid::selectAll()
{
    // The base selects every cell; the mode is then set to All so Copy takes titles and every row.
    QTableView::selectAll();
    setMode(TGridSelectMode::All, -1, -1);
}

void TPanDBGrid::setMode(TGridSelectMode mode, int column, int row)
{
    m_select.Mode = mode;
    m_select.SelectedColumn = column;
    m_select.SelectedRow = row;
    // The signal goes out on every call, even when the mode is the same.
    emit SelectModeChanged(mode);
}

// Moving with the keys is choosing a cell, unless a column, a row or everything is chosen.
void TPanDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // In Row mode only the row follows the cursor, with no signal; Column and All are kept as they
    // are.
    if (m_select.Mode == TGridSelectMode::None || m_select.Mode == TGridSelectMode::Cell)
        setMode(TGridSelectMode::Cell, current.column(), current.row());
    else if (m_select.Mode == TGridSelectMode::Row)
        m_select.SelectedRow = current.row();
}

QString TPanDBGrid::SelectionText() const
{
    const QAbstractItemModel *source = model();
    if (!source)
        return QString();
    QStringList titles;
    for (int column = 0; column < source->columnCount(); ++column)
        titles.append(source->headerData(column, Qt::Horizontal).toString());
    const QModelIndex current = currentIndex();
    // Row mode copies the recorded row when one is set, Column mode the recorded column; every
    // other case takes the current index.
    const int row = m_select.Mode == TGridSelectMode::Row && m_select.SelectedRow >= 0
                        ? m_select.SelectedRow
                        : current.row();
    const int column =
        m_select.Mode == TGridSelectMode::Column ? m_select.SelectedColumn : current.column();
    const auto cell = [source](int record, int field) {
        // Each value is read by its edit role; a null value copies as empty text.
        const QVariant value = source->index(record, field).data(Qt::EditRole);
        return value.isNull() ? QString() : value.toString();
    };
    return GridCopyText(m_select.Mode, titles, source->rowCount(), cell, column, row);
}

void TPanDBGrid::CopySelection() const
{
    // An empty cell copies as empty text; only no selection leaves the clipboard alone.
    if (m_select.Mode == TGridSelectMode::None || !model() || model()->rowCount() == 0)
        return;
    QApplication::clipboard()->setText(SelectionText());
}

void TPanDBGrid::FitColumns()
{
    // The row height is set again so that a font change since construction applies.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    resizeColumnsToContents();
    // A little air beside the widest value.
    const int padding = fontMetrics().averageCharWidth() * 2;
    for (int column = 0; column < horizontalHeader()->count(); ++column)
        setColumnWidth(column, std::min(columnWidth(column) + padding, MaxInitialColumnWidth));
}

void TPanDBGrid::CommitEdit()
{
    if (!IsEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The editor's value is written to the model before the editor closes; NoHint moves to no
        // other cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TPanDBGrid::CancelEdit()
{
    if (!IsEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}
