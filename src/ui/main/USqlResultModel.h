#pragma once

#include "UResultTable.h"
#include "USqlSession.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

// The rows of a SQL window's result, as far as they were read, with the user's edits until they
// are posted. Rows come in chunks: when the view scrolls to the end, fetchMore asks for the next
// chunk (MoreRowsRequested) and AppendRows adds it, so a large result shows its first rows at
// once and holds only what was scrolled to. Text shows as text, bytes as hexadecimal, NULL as
// a grey "NULL"; every value keeps the server's digits.
class TSqlResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSqlResultModel(QObject *parent = nullptr);
    ~TSqlResultModel() override;

    // A new result; its edits start empty.
    void Reset(uint64_t resultId, std::vector<TUniField> fields, TResultTable table,
               std::vector<TResultRow> rows, bool atEnd);
    void Clear();
    // Adds a chunk of the result it names; a chunk of an older result is dropped.
    void AppendRows(uint64_t resultId, std::vector<TResultRow> rows, bool atEnd);
    uint64_t ResultId() const { return m_resultId; }
    bool AtEnd() const { return m_atEnd; }
    bool FetchPending() const { return m_fetchPending; }

    const std::vector<TUniField> &Fields() const { return m_fields; }
    const TResultTable &Table() const { return m_table; }
    bool IsWritable() const { return m_table.Writable() && !m_fields.empty(); }
    // The value as the grid shows it now (edited or as read); nullopt for NULL.
    std::optional<std::string_view> Value(int row, int column) const;
    // The text Copy takes: text as is, bytes as hexadecimal, NULL as empty text.
    QString CellText(int row, int column) const;
    bool IsMemo(int column) const;
    bool IsBytes(int column) const;

    // Edits. A new row goes at the end and is posted as an insert; -1 when the rows take no
    // edits.
    int InsertRow();
    // Marks the row for deletion at the next post; a new row that was never posted goes.
    void DeleteRow(int row);
    bool HasChanges() const { return m_pendingCount > 0; }
    bool RowChanged(int row) const;
    // The pending changes in row order.
    std::vector<TRowChange> Changes() const;
    // The changes Changes listed were posted: rows take the values as stored, deleted rows go.
    void ChangesApplied(const std::vector<TRowChange> &changes);
    void CancelChanges();
    // While changes are being posted the rows take no edits.
    void SetLocked(bool locked) { m_locked = locked; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edit role: a text (hexadecimal digits for bytes); a null variant sets NULL. A changed
    // value starts editing its row; an empty text for a NULL value keeps the NULL.
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The rows a chunk brings, the first one included.
    static constexpr int FirstChunkRows = 200;
    static constexpr int ChunkRows = 1000;
    // Characters a cell shows of a long text, and bytes of a long binary value; the text
    // viewer shows all.
    static constexpr int ShownCharacters = 500;
    static constexpr int ShownBytes = 64;

signals:
    void MoreRowsRequested(uint64_t resultId, int rows);
    void ChangesPending(bool pending);

private:
    struct TRowEdit;
    struct TModelRow;

    TModelRow &rowAt(int row);
    const TModelRow &rowAt(int row) const;
    QVariant displayValue(int row, int column) const;
    QVariant background(const TModelRow &row, int column) const;
    bool isNumeric(int column) const;
    void setPending(int count);

    uint64_t m_resultId = 0;
    std::vector<TUniField> m_fields;
    TResultTable m_table;
    std::vector<TModelRow> m_rows;
    bool m_atEnd = true;
    bool m_fetchPending = false;
    int m_pendingCount = 0;
    bool m_locked = false;
};
