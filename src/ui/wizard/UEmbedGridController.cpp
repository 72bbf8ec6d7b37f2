/*
 * Drives the grid of tables that can be embedded into the documents of a source table. Each row is
 * a candidate embedding read from the source's catalogue, with an Include tick, and the ticked
 * rows are saved into the source's embeddings. Catalogue reads run on the source worker through
 * Ask, and their answers are dropped once the grid is gone. The grid works on the source's own
 * table, or, after SetItemTable, on one item table of a set, whose candidates ListItemCandidates
 * can fetch ahead for many tables in a single read. Grid edits, button clicks and Enter on a row
 * all pass through the environment's Edit, and each applied change saves and then calls OnChanged.
 */
#include "UEmbedGridController.h"

#include "ui_UMapFieldsDlg.h"

#include "UEmbedGridModel.h"
#include "UEmbedJoinDlg.h"
#include "UFieldMapModel.h"
#include "UFieldsMapper.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWizardEnvironment.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

// Two embeddings are the same join when kind, table, schema and both join column lists agree. The
// field and the chosen columns are not compared, so a kept embedding hides the candidate it came
// from even after its fields are mapped.
bool sameJoin(const TEmbedding &one, const TEmbedding &other)
{
    return one.Kind == other.Kind && SameText(one.Table, other.Table) &&
           SameText(one.Schema, other.Schema) && one.ParentColumns == other.ParentColumns &&
           one.ChildColumns == other.ChildColumns;
}

} // namespace

TEmbedGridController::TEmbedGridController(TWizardEnvironment &environment,
                                           const TControls &controls)
    : m_environment(environment), m_controls(controls)
{
    QTableView &grid = *m_controls.Grid;
    // m_guard is copied into a QPointer by each asynchronous read, so an answer that arrives after
    // the grid is destroyed does nothing.
    m_guard = &grid;
    m_model = new TEmbedGridModel(&grid);
    grid.setModel(m_model);
    grid.setItemDelegate(new TEmbedKindDelegate(&grid));
    QHeaderView &header = *grid.horizontalHeader();
    header.setSectionResizeMode(TEmbedGridModel::IncludeColumn, QHeaderView::ResizeToContents);
    header.setSectionResizeMode(TEmbedGridModel::KindColumn, QHeaderView::ResizeToContents);
    header.setStretchLastSection(true);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    grid.setColumnWidth(TEmbedGridModel::TableColumn, 160);
    grid.setColumnWidth(TEmbedGridModel::JoinColumn, 220);
    // The grid shows an edit at once; the source's embeddings take it, and a button its
    // click, once the wizard is not waiting.
    QObject::connect(m_model, &TEmbedGridModel::Edited, &grid,
                     [this] { userEdit([this] { edited(); }); });
    // Fields and JoinByHand may be absent, so their clicks are connected only when the buttons
    // exist. With the grid as context, every connection ends with the grid.
    if (m_controls.Fields)
        QObject::connect(m_controls.Fields, &QPushButton::clicked, &grid,
                         [this] { userEdit([this] { EditFields(); }); });
    if (m_controls.JoinByHand)
        QObject::connect(m_controls.JoinByHand, &QPushButton::clicked, &grid,
                         [this] { userEdit([this] { JoinByHand(); }); });
    // A row's fields are edited with Enter on it, as the button does.
    QObject::connect(&grid, &QTableView::activated, &grid, [this](const QModelIndex &index) {
        // Only the table and join columns open the field map; activating any other column does
        // nothing here.
        if (index.column() == TEmbedGridModel::TableColumn ||
            index.column() == TEmbedGridModel::JoinColumn)
            userEdit([this, row = index.row()] { EditFields(row); });
    });
}

TEmbedGridController::~TEmbedGridController() = default;

void TEmbedGridController::userEdit(std::function<void()> apply)
{
    // The edit goes to the environment with this controller and the grid's window, and the
    // environment applies it now or holds it while the wizard waits.
    m_environment.Edit(this, m_controls.Grid->window(), std::move(apply));
}

void TEmbedGridController::SetSource(TTableSourceOptions *source)
{
    m_source = source;
    // A null source hides the label, the grid and both buttons; controls that were not provided
    // are skipped.
    const bool shown = source != nullptr;
    for (QWidget *control :
         {static_cast<QWidget *>(m_controls.Label), static_cast<QWidget *>(m_controls.Grid),
          static_cast<QWidget *>(m_controls.Fields),
          static_cast<QWidget *>(m_controls.JoinByHand)})
        if (control)
            control->setVisible(shown);
}

void TEmbedGridController::SetItemTable(const std::string &table)
{
    // From now on the grid reads and saves the embeddings of the item's table (EmbeddingsOf)
    // instead of the source's own.
    m_perTable = true;
    m_itemTable = table;
    Refresh();
}

void TEmbedGridController::ListItemCandidates(const std::string &schema,
                                              const std::vector<std::string> &tables)
{
    // The cache is emptied at once, so until the new answer arrives Refresh reads the catalogue
    // itself.
    m_itemCandidates.clear();
    m_itemSchema = schema;
    if (!m_source || tables.empty())
        return;
    // One worker read fetches the candidates of every listed table. The answer fills the cache
    // and, when an item table is set, refreshes the grid from it.
    auto listed = std::make_shared<std::map<std::string, std::vector<TEmbedding>>>();
    TTableSourceOptions *source = m_source;
    QPointer<QObject> guard = m_guard;
    m_environment.Ask(
        m_controls.Grid->window(), m_environment.SourceWorker,
        [source, listed, schema, tables] {
            for (const std::string &table : tables)
                (*listed)[table] = source->Catalogue().EmbeddingCandidatesOf(schema, table);
        },
        [this, guard, listed] {
            if (!guard)
                return;
            m_itemCandidates = std::move(*listed);
            if (m_perTable && !m_itemTable.empty())
                Refresh();
        });
}

TEmbeddings &TEmbedGridController::embeddings() const
{
    // Needs m_source set. In per-table mode it returns the item table's embeddings, otherwise the
    // source's own.
    return m_perTable ? m_source->EmbeddingsOf(m_itemTable) : m_source->Embeddings;
}

void TEmbedGridController::Refresh()
{
    if (!m_source)
        return;
    // For example, schema S and table T give m_listed "S.T". If the source's table later becomes
    // U, otherTable is true and the embeddings chosen for T are cleared. Per-table mode never
    // clears them this way.
    const std::string table = m_perTable ? m_itemTable : m_source->TableName();
    const std::string listed = m_source->SchemaName() + "." + table;
    const bool otherTable = !m_perTable && !m_listed.empty() && !SameText(m_listed, listed);
    m_listed = table.empty() ? std::string() : listed;
    // fill sets m_filled again. Until then Save writes nothing, so a grid still waiting for its
    // rows cannot wipe the kept embeddings.
    m_filled = false;
    bool dropped = false;
    if (otherTable && !m_source->Embeddings.IsEmpty()) {
        m_source->Embeddings.Clear();
        dropped = true;
    }
    // An empty table leaves the grid empty and m_listed empty, so the next table chosen is not
    // taken for a change of table.
    if (table.empty()) {
        m_model->SetRows({});
        return;
    }
    // In per-table mode, a cached answer from ListItemCandidates fills the grid at once without
    // asking the worker.
    if (m_perTable) {
        const auto cached = m_itemCandidates.find(table);
        if (cached != m_itemCandidates.end()) {
            fill(cached->second);
            return;
        }
    }
    auto candidates = std::make_shared<std::vector<TEmbedding>>();
    TTableSourceOptions *source = m_source;
    QPointer<QObject> guard = m_guard;
    // In per-table mode the schema given to ListItemCandidates is used when set; otherwise the
    // source's schema.
    const std::string schema =
        m_perTable && !m_itemSchema.empty() ? m_itemSchema : m_source->SchemaName();
    m_environment.Ask(
        m_controls.Grid->window(), m_environment.SourceWorker,
        [source, candidates, schema, table] {
            *candidates = source->Catalogue().EmbeddingCandidatesOf(schema, table);
        },
        [this, guard, candidates, dropped] {
            if (!guard)
                return;
            fill(*candidates);
            // OnChanged is called here only when embeddings were cleared for a new table, and only
            // after the new rows are in the grid.
            if (dropped && OnChanged)
                OnChanged();
        });
}

void TEmbedGridController::fill(const std::vector<TEmbedding> &candidates)
{
    // Kept embeddings come first, ticked, followed by each candidate whose join is not already
    // kept, unticked. For example, kept A on id, with candidates A on id and B on id, gives A
    // ticked and B unticked.
    std::vector<TEmbedGridRow> rows;
    for (const TEmbedding &embedding : embeddings().Items())
        rows.push_back({true, embedding});
    for (const TEmbedding &candidate : candidates) {
        const bool embedded = std::any_of(rows.begin(), rows.end(), [&candidate](const auto &row) {
            return sameJoin(row.Embedding, candidate);
        });
        if (!embedded)
            rows.push_back({false, candidate});
    }
    m_model->SetRows(std::move(rows));
    m_filled = true;
}

void TEmbedGridController::Save()
{
    // Nothing is saved for a grid that is not yet filled, or in per-table mode with no table
    // chosen.
    if (!m_source || !m_filled || (m_perTable && m_itemTable.empty()))
        return;
    TEmbeddings &kept = embeddings();
    // The kept list is rebuilt from the ticked rows in grid order, so unticking a row drops its
    // embedding.
    kept.Clear();
    for (const TEmbedGridRow &row : m_model->Rows())
        if (row.Include)
            kept.Add(row.Embedding);
    // The options standing on the item's table hold a copy of its embeddings.
    if (m_perTable && SameText(m_source->TableName(), m_itemTable))
        m_source->Embeddings = kept;
}

void TEmbedGridController::edited()
{
    // Saving comes before OnChanged, so the owner already reads the new embeddings.
    Save();
    if (OnChanged)
        OnChanged();
}

void TEmbedGridController::selectRow(int row)
{
    QTableView &grid = *m_controls.Grid;
    // Making the field column current as well as selecting the row means the Fields button, which
    // reads the current row, acts on that row.
    grid.setCurrentIndex(m_model->index(row, TEmbedGridModel::FieldColumn));
    grid.selectRow(row);
}

// Checks the ticked rows in order and answers the first problem found, with its row selected; an
// empty text means no problem. For each row the checks run in this order: a missing field, a field
// named like one of ownColumns, a field already used by an earlier ticked row, then the
// embedding's own Problem.
QString TEmbedGridController::Problem(const TStringList &ownColumns)
{
    if (!m_source)
        return QString();
    const std::vector<TEmbedGridRow> &rows = m_model->Rows();
    for (size_t index = 0; index < rows.size(); ++index) {
        if (!rows[index].Include)
            continue;
        const int row = int(index);
        const TEmbedding &embedding = rows[index].Embedding;
        const QString field = QString::fromStdString(embedding.Field);
        const QString table = QString::fromStdString(embedding.Table);
        QString text;
        // Once text is set, the later checks for the row are skipped through their isEmpty tests.
        if (embedding.Field.empty())
            text = tr("The embedded table %1 needs a field to go into.").arg(table);
        for (const std::string &column : ownColumns)
            if (text.isEmpty() && SameText(column, embedding.Field))
                text = tr("The field %1 of the embedded table %2 is named like a column "
                          "of the table: please name the field otherwise.")
                           .arg(field, table);
        // For example, ticked rows A into items and B into items stop at B, and the message names
        // A and B.
        for (size_t earlier = 0; earlier < index && text.isEmpty(); ++earlier)
            if (rows[earlier].Include && SameText(rows[earlier].Embedding.Field, embedding.Field))
                text =
                    tr("The tables %1 and %2 are both embedded into the field %3: "
                       "please name one of the fields otherwise.")
                        .arg(QString::fromStdString(rows[earlier].Embedding.Table), table, field);
        if (text.isEmpty())
            if (const std::string problem = embedding.Problem(); !problem.empty())
                text = tr("The embedded table %1 cannot be read: %2")
                           .arg(table, QString::fromStdString(problem));
        if (!text.isEmpty()) {
            selectRow(row);
            return text;
        }
    }
    return QString();
}

void TEmbedGridController::EditFields(int row)
{
    // When no row is given, the grid's current row is used. With nothing current it is -1, which
    // leads to the message below.
    if (row < 0)
        row = m_controls.Grid->currentIndex().row();
    if (!m_source || row < 0 || row >= m_model->rowCount()) {
        m_environment.Dialogs.ShowMessage(
            m_controls.Grid->window(),
            tr("Please choose the embedded table whose fields to map."));
        return;
    }
    // The columns are read on the worker for a copy of the row's embedding, so changes made to the
    // grid in the meantime do not reach the read.
    auto columns = std::make_shared<TStringList>();
    TTableSourceOptions *source = m_source;
    const TEmbedding embedding = m_model->Row(row).Embedding;
    QPointer<QObject> guard = m_guard;
    m_environment.Ask(
        m_controls.Grid->window(), m_environment.SourceWorker,
        [source, embedding, columns] {
            *columns = source->Catalogue().EmbeddableColumns(embedding);
        },
        [this, guard, row, columns] {
            // The row is checked again when the answer arrives, because a refill may have left the
            // grid with fewer rows.
            if (guard && row < m_model->rowCount())
                showFields(row, *columns);
        });
}

void TEmbedGridController::showFields(int row, const TStringList &columns)
{
    // This is a copy, so the grid's row changes only when the dialog is accepted.
    TEmbedding embedding = m_model->Row(row).Embedding;
    const QString table = QString::fromStdString(embedding.Table);
    if (columns.IsEmpty()) {
        m_environment.Dialogs.ShowMessage(
            m_controls.Grid->window(),
            tr("The table %1 has no columns, or does not exist.").arg(table));
        return;
    }
    TMapFieldsDlg dialog(m_controls.Grid->window());
    dialog.setObjectName("MapEmbeddedFieldsDlg");
    m_environment.WindowState.RestoreGeometry(dialog);
    QTableView &grid = *dialog.Controls().grdFields;
    auto *model = new TFieldMapModel(&grid);
    model->SetHeaders({TMapFieldsDlg::tr("Include"), TMapFieldsDlg::tr("Source Field"),
                       TMapFieldsDlg::tr("Destination Field"), TMapFieldsDlg::tr("Date Format"),
                       TMapFieldsDlg::tr("NULLIF")});
    grid.setModel(model);
    grid.setItemDelegate(new TFieldMapDelegate(&grid));
    // Date format and NULLIF are hidden; only the tick, the source column and the field name are
    // edited here.
    grid.setColumnHidden(TFieldMapModel::FormatColumn, true);
    grid.setColumnHidden(TFieldMapModel::NullIfColumn, true);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setColumnWidth(TFieldMapModel::IncludeColumn, 70);
    grid.setColumnWidth(TFieldMapModel::SourceColumn, 280);
    std::vector<TFieldMapRow> rows;
    for (const std::string &column : columns) {
        TFieldMapRow value;
        value.SourceColumn = QString::fromStdString(column);
        const int chosen = [&] {
            for (int index = 0; index < embedding.Columns.Count(); ++index)
                if (SameText(embedding.Columns[index], column))
                    return index;
            return -1;
        }();
        // An embedding with no chosen columns takes every column under its own name, so every row
        // starts ticked. For example, Columns a with Fields x, on a table with columns a and b,
        // starts a ticked as x and b unticked as b.
        value.Include = embedding.Columns.IsEmpty() || chosen >= 0;
        value.DestField =
            chosen >= 0 ? QString::fromStdString(embedding.FieldOf(chosen)) : value.SourceColumn;
        rows.push_back(value);
    }
    model->SetRows(std::move(rows));
    QObject::connect(dialog.Controls().btnSelectAll, &QPushButton::clicked, model,
                     [model] { model->SetAllIncluded(true); });
    QObject::connect(dialog.Controls().btnSelectNone, &QPushButton::clicked, model,
                     [model] { model->SetAllIncluded(false); });
    dialog.SetItemText(tr("Fields of the embedded &table %1 in the field %2:")
                           .arg(table, QString::fromStdString(embedding.Field)));
    // The map as the embedding keeps it: every column under its own name is no map at all.
    const auto mapped = [model, &embedding] {
        TEmbedding result = embedding;
        result.Columns.Clear();
        result.Fields.Clear();
        // own stays true only if every column is ticked under its own name, and then both lists
        // are cleared. For example, a and b both ticked as a and b give empty lists, while
        // unticking b gives Columns a and Fields a.
        bool own = true;
        for (const TFieldMapRow &value : model->Rows()) {
            if (!value.Include) {
                own = false;
                continue;
            }
            result.Columns.Add(value.SourceColumn.toStdString());
            result.Fields.Add(value.DestField.trimmed().toStdString());
            own = own && value.DestField.trimmed() == value.SourceColumn;
        }
        if (own) {
            result.Columns.Clear();
            result.Fields.Clear();
        }
        return result;
    };
    // The checks run in order: at least one tick, a name for each ticked row, then the mapped
    // embedding's Problem. The first failure is shown over the dialog, and the check answers
    // false.
    dialog.OnValidate = [this, &dialog, model, mapped] {
        QString text;
        const auto &values = model->Rows();
        if (std::none_of(values.begin(), values.end(), [](const auto &v) { return v.Include; }))
            text = tr("Please tick at least one column.");
        for (const TFieldMapRow &value : values)
            if (text.isEmpty() && value.Include && value.DestField.trimmed().isEmpty())
                text = tr("Please name the field of the column %1.").arg(value.SourceColumn);
        if (text.isEmpty())
            text = QString::fromStdString(mapped().Problem());
        if (text.isEmpty())
            return true;
        m_environment.Dialogs.ShowMessage(&dialog, text);
        return false;
    };
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog's size is saved whether or not it was accepted.
    m_environment.WindowState.SaveGeometry(dialog);
    // The grid may have lost the row while the dialog was open.
    if (!accepted || row >= m_model->rowCount())
        return;
    TEmbedGridRow value = m_model->Row(row);
    value.Embedding = mapped();
    // Accepting the field map ticks the row, so a table whose fields were just mapped is embedded.
    value.Include = true;
    m_model->SetRow(row, value);
    edited();
}

void TEmbedGridController::JoinByHand()
{
    if (!m_source)
        return;
    // In per-table mode a join needs the item's table, whose documents take the embedded rows.
    if (m_perTable && m_itemTable.empty()) {
        m_environment.Dialogs.ShowMessage(
            m_controls.Grid->window(),
            tr("Please choose the table whose documents embed the rows."));
        return;
    }
    TEmbedJoinDlg dialog(m_controls.Grid->window());
    // The join dialog's refusals are shown through the wizard's dialogs, like the grid's other
    // messages.
    dialog.OnRefused = [this](QWidget *parent, const QString &text) {
        m_environment.Dialogs.ShowMessage(parent, text);
    };
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A join made by hand is added ticked as the last row and selected, then saved and reported
    // through edited.
    m_model->AddRow({true, dialog.Embedding()});
    selectRow(m_model->rowCount() - 1);
    edited();
}
