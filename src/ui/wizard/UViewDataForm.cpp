/*
 * Shows a statement's rows from the source connection in a grid, read in batches on the source
 * worker. TViewDataModel keeps the rows read so far; when the view wants more, it only emits
 * MoreWanted through a queued call, and the form answers with FetchMore, which posts a read job
 * whose result goes to AddRows. Open must come first: it makes the shared query and reads the
 * columns, the optional record count and the first batch. Reads and the final Close all go through
 * the same worker, so a close queues behind any read still pending.
 */
#include "UViewDataForm.h"

#include "UAccessibleNames.h"

#include "ui_UViewDataForm.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "ULog.h"
#include "UServerWorker.h"
#include "UUniQuery.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWindowTexts.h"
#include "UWizardEnvironment.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

using TRows = std::vector<std::vector<QVariant>>;

// Up to count rows from the query's current one on; answers whether the query is at its end.
bool readRows(TUniQuery &query, int count, TRows &rows)
{
    // Stops after count rows or at the query's end, whichever comes first: with count 50 and 20
    // rows left it reads 20 and answers true.
    for (int read = 0; read < count && !query.Eof(); ++read) {
        std::vector<QVariant> row;
        for (int field = 0; field < query.FieldCount(); ++field) {
            // A NULL becomes a null QVariant, which data() shows as "(NULL)" in the disabled text
            // colour; an empty string stays a non-null empty QString.
            if (query.IsNull(field)) {
                row.emplace_back();
                continue;
            }
            const std::string_view value = query.Value(field);
            row.emplace_back(QString::fromUtf8(value.data(), qsizetype(value.size())));
        }
        rows.push_back(std::move(row));
        // Moving on after the row is kept leaves the cursor on the first unread row for the next
        // batch.
        query.Next();
    }
    return query.Eof();
}

} // namespace

int TViewDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TViewDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TViewDataModel::data(const QModelIndex &index, int role) const
{
    // A screen reader reads a cell by this text: also for cells that show none.
    if (role == Qt::AccessibleTextRole)
        return AccessibleCellText(index);
    // Checked only after the accessible role, so AccessibleCellText also gets invalid and
    // out-of-range indexes.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const QVariant &value = m_rows[size_t(index.row())][size_t(index.column())];
    if (role == Qt::DisplayRole)
        return value.isNull() ? QString("(NULL)") : value;
    if (role == Qt::ForegroundRole && value.isNull())
        return QPalette().color(QPalette::Disabled, QPalette::Text);
    return QVariant();
}

QVariant TViewDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers count from 1: section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns.size() ? m_columns[section] : QVariant();
}

bool TViewDataModel::canFetchMore(const QModelIndex &parent) const
{
    // m_asked keeps the view from queuing a second request until AddRows answers the first one.
    return !parent.isValid() && !m_atEnd && !m_asked;
}

void TViewDataModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_asked = true;
    // Queued, so the request leaves the view's paint or scroll call first and the form's FetchMore
    // runs later from the event loop.
    QMetaObject::invokeMethod(this, &TViewDataModel::MoreWanted, Qt::QueuedConnection);
}

void TViewDataModel::SetColumns(const QStringList &columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    // At the end until AddRows says otherwise, so a model with only columns never asks for rows.
    m_atEnd = true;
    m_asked = false;
    endResetModel();
}

void TViewDataModel::AddRows(std::vector<std::vector<QVariant>> rows, bool atEnd)
{
    // Cleared even for an empty batch, so the view may ask again unless atEnd is true.
    m_asked = false;
    m_atEnd = atEnd;
    if (rows.empty())
        return;
    // The inserted range is the new rows' indexes: with 50 rows shown and 50 added, rows 50 to 99.
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + int(rows.size()) - 1);
    for (std::vector<QVariant> &row : rows)
        m_rows.push_back(std::move(row));
    endInsertRows();
}

TViewDataForm::TViewDataForm(TWizardEnvironment &environment, QWidget *parent)
    : QDialog(parent), m_environment(environment), m_ui(std::make_unique<Ui::TViewDataForm>()),
      m_model(new TViewDataModel(this))
{
    m_ui->setupUi(this);
    resize(820, 520);
    m_ui->grdData->setModel(m_model);
    m_ui->grdData->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Restored after the fixed resize, so a saved geometry wins over 820 by 520.
    m_environment.WindowState.RestoreGeometry(*this);
    connect(m_model, &TViewDataModel::MoreWanted, this, [this] { FetchMore(); });
    connect(m_ui->btnFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    // With no current row, row() is -1 and the target -2; moveTo ignores it, as it does -1 on the
    // first row.
    connect(m_ui->btnPrior, &QToolButton::clicked, this,
            [this] { moveTo(m_ui->grdData->currentIndex().row() - 1); });
    // Past the last loaded row a batch is read first and the move follows it; at the end FetchMore
    // does nothing and the continuation never runs.
    connect(m_ui->btnNext, &QToolButton::clicked, this, [this] {
        const int next = m_ui->grdData->currentIndex().row() + 1;
        if (next >= m_model->rowCount())
            FetchMore([this, next] { moveTo(next); });
        else
            moveTo(next);
    });
    connect(m_ui->btnLast, &QToolButton::clicked, this,
            [this] { moveTo(m_model->rowCount() - 1); });
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TViewDataForm::~TViewDataForm()
{
    closeQuery();
}

void TViewDataForm::Open(const std::string &statement, bool countRecords)
{
    // A query still open from an earlier Open is closed first.
    closeQuery();
    struct TOpened
    {
        QStringList Columns;
        TRows Rows;
        bool AtEnd = true;
        std::optional<int64_t> Count;
    };
    // Shared, so the worker job fills it and the result handler reads it after the job has
    // finished.
    auto opened = std::make_shared<TOpened>();
    m_query = std::make_shared<TUniQuery>(&m_environment.Source.GetConnection());
    std::shared_ptr<TUniQuery> query = m_query;
    setBusy(true);
    m_environment.SourceWorker.Post(
        this,
        [query, opened, statement, countRecords] {
            query->SQL = statement;
            query->Unidirectional = true;
            query->QueryRecCount = countRecords;
            query->Open();
            for (const TUniField &field : query->Fields())
                opened->Columns.append(QString::fromStdString(field.Name));
            if (countRecords) {
                // A count that fails is only logged: the count stays blank and the rows are still
                // read.
                try {
                    opened->Count = query->RecordCount();
                } catch (const std::exception &error) {
                    TLog::GetLogger("Global").Debug(std::string("View Data count: ") +
                                                    error.what());
                }
            }
            opened->AtEnd = readRows(*query, FetchRows, opened->Rows);
        },
        [this, opened](const TServerJobResult &result) {
            setBusy(false);
            // A failed open is shown over the parent and the form rejects, which ends the exec in
            // ShowTableData.
            if (result.Failed) {
                m_environment.Dialogs.ShowError(parentWidget(), result.Error);
                reject();
                return;
            }
            m_model->SetColumns(opened->Columns);
            m_model->AddRows(std::move(opened->Rows), opened->AtEnd);
            m_ui->txtCount->setText(
                opened->Count ? TranslateCount("TViewDataForm",
                                               QT_TRANSLATE_N_NOOP("TViewDataForm", "%n Records"),
                                               *opened->Count)
                              : QString());
            narrowColumns();
            moveTo(0);
        });
}

void TViewDataForm::FetchMore(std::function<void()> then)
{
    // m_fetching keeps at most one read in flight; m_query is null once the query is closed.
    if (!m_query || m_model->AtEnd() || m_fetching)
        return;
    auto rows = std::make_shared<TRows>();
    auto atEnd = std::make_shared<bool>(true);
    std::shared_ptr<TUniQuery> query = m_query;
    m_fetching = true;
    setBusy(true);
    m_environment.SourceWorker.Post(
        this, [query, rows, atEnd] { *atEnd = readRows(*query, FetchRows, *rows); },
        [this, rows, atEnd, then](const TServerJobResult &result) {
            m_fetching = false;
            setBusy(false);
            if (result.Failed) {
                // A failed read marks the model at its end, so neither scrolling nor Next asks
                // again; the rows already read stay.
                m_model->AddRows({}, true);
                m_environment.Dialogs.ShowError(this, result.Error);
                return;
            }
            m_model->AddRows(std::move(*rows), *atEnd);
            if (then)
                then();
        });
}

void TViewDataForm::setBusy(bool busy)
{
    m_ui->grdData->setEnabled(!busy);
    // The moves are disabled too, so none of them starts a second read while one runs.
    for (QToolButton *button : {m_ui->btnFirst, m_ui->btnPrior, m_ui->btnNext, m_ui->btnLast})
        button->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TViewDataForm::moveTo(int row)
{
    // Rows out of range, such as -1 or rowCount, are ignored, so moving past either end does
    // nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_ui->grdData->setCurrentIndex(m_model->index(row, 0));
}

void TViewDataForm::narrowColumns()
{
    QTableView &grid = *m_ui->grdData;
    grid.resizeColumnsToContents();
    // Columns wider than 200 pixels after fitting are cut to 200; narrower ones keep their fitted
    // width.
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (grid.columnWidth(column) > MaxColumnWidth)
            grid.setColumnWidth(column, MaxColumnWidth);
}

void TViewDataForm::closeQuery()
{
    if (!m_query)
        return;
    // Moving out clears m_query, so a second call (from done, then from the destructor) posts
    // nothing more.
    std::shared_ptr<TUniQuery> query = std::move(m_query);
    // Queued behind the reads: the connection serves the wizard again once the result is
    // closed, and the wizard's next work waits behind it on the same worker.
    m_environment.SourceWorker.Post(
        QCoreApplication::instance(), [query] { query->Close(); },
        [](const TServerJobResult &result) {
            if (result.Failed)
                TLog::GetLogger("Global").Error("View Data close: " + result.Error.toStdString());
        });
}

void TViewDataForm::done(int result)
{
    // Every way the dialog ends (Close, Esc, a failed open) passes here, so geometry is saved and
    // the query closed each time.
    m_environment.WindowState.SaveGeometry(*this);
    closeQuery();
    QDialog::done(result);
}

void TViewDataForm::ShowTableData(TWizardEnvironment &environment, QWidget *parent,
                                  const std::string &schema, const std::string &table)
{
    TDBDictionary &dictionary = environment.Source.GetDictionary();
    TViewDataForm form(environment, parent);
    // The rows come while the form is shown; a table that cannot be read closes it again.
    form.Open(dictionary.GetSelectAllStatement(dictionary.IsServerDatabase() ? schema : "", table),
              dictionary.IsServerDatabase());
    // The worker's results arrive within this event loop; the form lives on the stack until exec
    // returns.
    form.exec();
}
