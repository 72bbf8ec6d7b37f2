/*
 * Holds one server result as table rows, each of which may carry a pending edit (update, insert or
 * delete) over the values read. Rows arrive through Reset and AppendRows tagged with a result id,
 * and appends for any other id are dropped. canFetchMore and fetchMore turn view scrolling into
 * MoreRowsRequested, and m_fetchPending keeps at most one request outstanding until the next
 * AppendRows. setData, InsertRow and DeleteRow record edits; Changes lists them in row order,
 * ChangesApplied folds them in after a successful post, and CancelChanges drops them. setPending
 * counts the edited rows and emits ChangesPending only when the count crosses zero.
 */
#include "USqlResultModel.h"

#include "UAccessibleNames.h"

#include "UStringUtils.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>

// Values is a full copy of the row with its edits applied, and Changed marks the edited columns
// for the update highlight; a Delete edit leaves both empty.
struct TSqlResultModel::TRowEdit
{
    TRowChange::TKind Kind = TRowChange::TKind::Update;
    TRowValues Values;
    std::vector<bool> Changed;
};

// Row holds the values as read, or all NULL for a row added here; Edit is null while the row is
// unchanged.
struct TSqlResultModel::TModelRow
{
    TResultRow Row;
    std::unique_ptr<TRowEdit> Edit;
    // Added in this window (at the end of the rows, after every row read).
    bool Added = false;
};

namespace {

QString hexText(std::string_view bytes)
{
    std::string digits;
    AssignHex(digits, bytes);
    // Hex digits are ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

} // namespace

TSqlResultModel::TSqlResultModel(QObject *parent) : QAbstractTableModel(parent) {}

TSqlResultModel::~TSqlResultModel() = default;

void TSqlResultModel::Reset(uint64_t resultId, std::vector<TUniField> fields, TResultTable table,
                            std::vector<TResultRow> rows, bool atEnd)
{
    beginResetModel();
    m_resultId = resultId;
    m_fields = std::move(fields);
    m_table = std::move(table);
    // Every edit goes with the old rows, so the pending count is reset after the reset
    // notification.
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (TResultRow &row : rows)
        m_rows.push_back(TModelRow{std::move(row), nullptr, false});
    m_atEnd = atEnd;
    // An outstanding request belonged to the old result; its rows will carry the old id and be
    // dropped.
    m_fetchPending = false;
    endResetModel();
    setPending(0);
}

void TSqlResultModel::Clear()
{
    // Id 0 and at-end together make canFetchMore false for the empty model.
    Reset(0, {}, TResultTable(), {}, true);
}

void TSqlResultModel::AppendRows(uint64_t resultId, std::vector<TResultRow> rows, bool atEnd)
{
    if (resultId != m_resultId)
        return;
    // The end flag is taken even from an empty append, which is how a failed fetch ends the
    // result.
    m_fetchPending = false;
    m_atEnd = atEnd;
    if (rows.empty())
        return;
    // Read rows go before the rows added in the window, which stay at the end.
    const auto firstAdded =
        std::find_if(m_rows.begin(), m_rows.end(), [](const TModelRow &row) { return row.Added; });
    // Example: 100 read rows and 2 added rows give first = 100, so 50 incoming rows take 100 to
    // 149 and the added rows move to 150 and 151.
    const int first = static_cast<int>(firstAdded - m_rows.begin());
    std::vector<TModelRow> incoming;
    incoming.reserve(rows.size());
    for (TResultRow &row : rows)
        incoming.push_back(TModelRow{std::move(row), nullptr, false});
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(incoming.size()) - 1);
    m_rows.insert(m_rows.begin() + first, std::make_move_iterator(incoming.begin()),
                  std::make_move_iterator(incoming.end()));
    endInsertRows();
}

TSqlResultModel::TModelRow &TSqlResultModel::rowAt(int row)
{
    return m_rows[static_cast<size_t>(row)];
}

const TSqlResultModel::TModelRow &TSqlResultModel::rowAt(int row) const
{
    return m_rows[static_cast<size_t>(row)];
}

std::optional<std::string_view> TSqlResultModel::Value(int row, int column) const
{
    const TModelRow &entry = rowAt(row);
    // Edited and inserted rows show their edit values, whereas a deleted row still shows its
    // original values.
    if (entry.Edit && entry.Edit->Kind != TRowChange::TKind::Delete) {
        const std::optional<std::string> &value = entry.Edit->Values[column];
        return value ? std::optional<std::string_view>(*value) : std::nullopt;
    }
    if (entry.Row.IsNull(column))
        return std::nullopt;
    return entry.Row.Value(column);
}

QString TSqlResultModel::CellText(int row, int column) const
{
    const std::optional<std::string_view> value = Value(row, column);
    // NULL becomes empty text, which is also what the editor starts with.
    if (!value)
        return QString();
    // Byte values give their full hex text; only the display is cut.
    if (IsBytes(column))
        return hexText(*value);
    return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

bool TSqlResultModel::IsMemo(int column) const
{
    const TFieldType type = m_fields[column].DataType;
    return type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
}

bool TSqlResultModel::IsBytes(int column) const
{
    return HoldsBytes(m_fields[column]);
}

bool TSqlResultModel::isNumeric(int column) const
{
    const TFieldType type = m_fields[column].DataType;
    return IsIntegerType(type) || type == TFieldType::ftSingle || type == TFieldType::ftFloat ||
           type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd;
}

int TSqlResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TSqlResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

// Byte cells show at most ShownBytes bytes as hex and text cells at most ShownCharacters
// characters, with an ellipsis added when cut.
QVariant TSqlResultModel::displayValue(int row, int column) const
{
    const std::optional<std::string_view> value = Value(row, column);
    if (!value)
        return QStringLiteral("NULL");
    if (IsBytes(column)) {
        const bool cut = value->size() > static_cast<size_t>(ShownBytes);
        return hexText(value->substr(0, ShownBytes)) + (cut ? QStringLiteral("…") : QString());
    }
    QString text = QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
    if (text.size() > ShownCharacters)
        text = text.left(ShownCharacters) + QStringLiteral("…");
    return text;
}

QVariant TSqlResultModel::background(const TModelRow &row, int column) const
{
    if (!row.Edit)
        return QVariant();
    // Deleted and inserted rows are tinted whole; updated rows only in their changed columns.
    switch (row.Edit->Kind) {
    case TRowChange::TKind::Delete:
        return QBrush(QColor(0xe0, 0xe0, 0xe0));
    case TRowChange::TKind::Insert:
        return QBrush(QColor(0xe3, 0xf4, 0xe1));
    case TRowChange::TKind::Update:
        break;
    }
    return row.Edit->Changed[column] ? QVariant(QBrush(QColor(0xff, 0xf3, 0xc4))) : QVariant();
}

QVariant TSqlResultModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    // Cells outside the current rows and columns have no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(row, column);
    case Qt::EditRole:
        // NULL edits as empty text, so that every cell gets a text editor.
        return CellText(row, column);
    case Qt::ForegroundRole:
        // NULL cells get their own foreground brush.
        if (!Value(row, column))
            return QBrush(QColor(0x9e, 0x9e, 0x9e));
        return QVariant();
    case Qt::FontRole: {
        const TModelRow &entry = rowAt(row);
        const bool deleted = entry.Edit && entry.Edit->Kind == TRowChange::TKind::Delete;
        // NULL cells are drawn in italics and deleted rows struck out; all other cells keep the
        // view's font.
        if (!deleted && Value(row, column))
            return QVariant();
        QFont font;
        font.setItalic(!Value(row, column));
        font.setStrikeOut(deleted);
        return font;
    }
    case Qt::BackgroundRole:
        return background(rowAt(row), column);
    case Qt::TextAlignmentRole:
        // Numeric columns are right-aligned.
        return static_cast<int>(Qt::AlignVCenter |
                                (isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return QVariant();
    }
}

QVariant TSqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::fromStdString(m_fields[section].Name);
        // The tooltip adds the field type to the column name.
        if (role == Qt::ToolTipRole)
            return QString::fromStdString(m_fields[section].Name + " (" +
                                          FieldTypeName(m_fields[section].DataType) + ")");
        return QVariant();
    }
    if (section < 0 || section >= rowCount() || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const TModelRow &row = rowAt(section);
    // Row headers show "*" for inserted rows and the 1-based row number otherwise, with a pencil
    // mark added for updated or deleted rows.
    if (row.Edit && row.Edit->Kind == TRowChange::TKind::Insert)
        return QStringLiteral("*");
    return QString::number(section + 1) + (row.Edit ? QStringLiteral(" ✎") : QString());
}

Qt::ItemFlags TSqlResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TModelRow &row = rowAt(index.row());
    // Cells are editable only in a writable result, outside a post, and not in rows marked for
    // deletion.
    if (IsWritable() && !m_locked && !(row.Edit && row.Edit->Kind == TRowChange::TKind::Delete))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TSqlResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int column = index.column();
    std::optional<std::string> bytes;
    // A null QVariant sets the cell to NULL.
    if (!value.isNull()) {
        const QString text = value.toString();
        if (IsBytes(column)) {
            // Spaces are removed and a 0x prefix is stripped, so "0x 0A ff" is read as "0Aff";
            // text that is not valid hex is refused.
            QString digits = text.simplified().remove(' ');
            if (digits.startsWith("0x", Qt::CaseInsensitive))
                digits = digits.mid(2);
            bytes.emplace();
            if (!AssignHexBytes(*bytes, digits.toStdString()))
                return false;
        } else {
            bytes = text.toStdString();
        }
    }
    // An editor closed without a change (NULL shown as empty text included) changes nothing.
    const std::optional<std::string_view> current = Value(index.row(), column);
    // Nothing is recorded when the value equals the current one, or when the cell is NULL and the
    // new text is empty.
    if (bytes ? (current && *current == *bytes) || (!current && bytes->empty()) : !current)
        return true;
    TModelRow &row = rowAt(index.row());
    // The first edit of a row copies its values and raises the pending count; later edits of the
    // same row do not.
    if (!row.Edit) {
        row.Edit = std::make_unique<TRowEdit>();
        row.Edit->Values = row.Row.Values();
        row.Edit->Changed.assign(m_fields.size(), false);
        setPending(m_pendingCount + 1);
    }
    row.Edit->Values[column] = std::move(bytes);
    row.Edit->Changed[column] = true;
    // The whole row is refreshed, as is its header, which gains the edit mark.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

bool TSqlResultModel::canFetchMore(const QModelIndex &parent) const
{
    // Refused for nested indexes, a finished result, a request already on its way, or the empty
    // model.
    return !parent.isValid() && !m_atEnd && !m_fetchPending && m_resultId != 0;
}

void TSqlResultModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetchPending = true;
    emit MoreRowsRequested(m_resultId, ChunkRows);
}

int TSqlResultModel::InsertRow()
{
    if (!IsWritable() || m_locked)
        return -1;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The new row starts all NULL, is marked Added, and stays after every read row (see
    // AppendRows).
    TModelRow added{TResultRow::FromValues(TRowValues(m_fields.size())),
                    std::make_unique<TRowEdit>(), true};
    added.Edit->Kind = TRowChange::TKind::Insert;
    added.Edit->Values.resize(m_fields.size());
    added.Edit->Changed.assign(m_fields.size(), false);
    m_rows.push_back(std::move(added));
    endInsertRows();
    setPending(m_pendingCount + 1);
    return row;
}

// Out-of-range rows, a non-writable result and a locked model are ignored.
void TSqlResultModel::DeleteRow(int row)
{
    if (row < 0 || row >= rowCount() || !IsWritable() || m_locked)
        return;
    TModelRow &entry = rowAt(row);
    // A row inserted here was never on the server, so it is simply removed and its pending count
    // taken back.
    if (entry.Edit && entry.Edit->Kind == TRowChange::TKind::Insert) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        setPending(m_pendingCount - 1);
        return;
    }
    // A row that already had an update is not counted again, and its update values are replaced by
    // the delete.
    if (!entry.Edit)
        setPending(m_pendingCount + 1);
    entry.Edit = std::make_unique<TRowEdit>();
    entry.Edit->Kind = TRowChange::TKind::Delete;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

bool TSqlResultModel::RowChanged(int row) const
{
    return row >= 0 && row < rowCount() && rowAt(row).Edit != nullptr;
}

std::vector<TRowChange> TSqlResultModel::Changes() const
{
    std::vector<TRowChange> changes;
    for (const TModelRow &entry : m_rows) {
        if (!entry.Edit)
            continue;
        TRowChange change;
        change.Kind = entry.Edit->Kind;
        // Update and delete changes carry the values as read, while inserts have none.
        if (change.Kind != TRowChange::TKind::Insert)
            change.Original = entry.Row.Values();
        change.Values = entry.Edit->Values;
        change.Changed = entry.Edit->Changed;
        changes.push_back(std::move(change));
    }
    return changes;
}

void TSqlResultModel::ChangesApplied(const std::vector<TRowChange> &changes)
{
    // The edited rows are still those Changes listed, in the same order: rows read meanwhile
    // came without edits, and the model took no edit while it was locked.
    std::vector<int> deleted;
    // next walks the changes in step with the edited rows, which works only because both are in
    // the same row order.
    size_t next = 0;
    for (int row = 0; row < rowCount() && next < changes.size(); ++row) {
        TModelRow &entry = rowAt(row);
        if (!entry.Edit)
            continue;
        const TRowChange &change = changes[next++];
        if (change.Kind == TRowChange::TKind::Delete) {
            deleted.push_back(row);
            continue;
        }
        // The posted values become the row as read, and the row is no longer edited.
        entry.Row = TResultRow::FromValues(change.Values);
        entry.Edit.reset();
    }
    // Rows are removed from the last to the first, so earlier indexes stay valid: deleted rows 2
    // and 5 are removed as 5, then 2.
    for (auto row = deleted.rbegin(); row != deleted.rend(); ++row) {
        beginRemoveRows(QModelIndex(), *row, *row);
        m_rows.erase(m_rows.begin() + *row);
        endRemoveRows();
    }
    setPending(0);
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

void TSqlResultModel::CancelChanges()
{
    // While a post is running the edits are kept.
    if (m_locked)
        return;
    // Walking backwards lets inserted rows be erased without shifting the rows still to visit.
    for (int row = rowCount() - 1; row >= 0; --row) {
        TModelRow &entry = rowAt(row);
        if (entry.Edit && entry.Edit->Kind == TRowChange::TKind::Insert) {
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
        } else {
            entry.Edit.reset();
        }
    }
    setPending(0);
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

void TSqlResultModel::setPending(int count)
{
    const bool was = m_pendingCount > 0;
    // The count never goes below zero.
    m_pendingCount = std::max(0, count);
    // The signal fires only when changes appear or vanish: 0 to 1 emits true, 1 to 2 emits
    // nothing, and 1 to 0 emits false.
    if (was != (m_pendingCount > 0))
        emit ChangesPending(m_pendingCount > 0);
}
