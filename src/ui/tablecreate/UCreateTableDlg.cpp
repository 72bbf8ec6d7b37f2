/*
 * Implements the table designer dialog. The caller sets a creator, the schema choice, a design and
 * the read-only mode, in that order. Both grid models edit the one m_design, and Design() adds the
 * name and schema from the other controls. OK commits any open cell editor, validates the design
 * on the GUI thread, then posts the creation to the worker with the dialog busy. When the job
 * ends, a message form shows the statements run, and closing that form accepts the dialog if the
 * table was created. While busy, reject and OK do nothing. done saves the geometry and column
 * widths on every close.
 */
#include "UCreateTableDlg.h"

#include "UAccessibleNames.h"

#include "ui_UCreateTableDlg.h"

#include "UDBDictionary.h"
#include "UExceptions.h"
#include "UNameOrder.h"
#include "UServerWorker.h"
#include "USqlMessageForm.h"
#include "UTableCreator.h"
#include "UTableDesignModels.h"
#include "UUserDialogs.h"
#include "UWindowState.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

// Can be called any number of times: the function-local static runs the registration only on the
// first call.
void InitTableDesignerResources()
{
    // Resources of a static library are registered by hand: nothing else references them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(tablecreate);
        return true;
    }();
    (void)registered;
}

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// The widths a grid starts with before the user sets his own.
void setColumnWidths(QHeaderView &header, std::initializer_list<int> widths)
{
    int column = 0;
    for (const int width : widths)
        header.resizeSection(column++, width);
}

} // namespace

// A database without schemas gives Visible false, an empty list and no selection. Example: if
// preferred is "sales" and the list lacks it, or preferred is empty, the dictionary's default
// schema is selected.
TSchemaChoice ReadSchemaChoice(TDBDictionary &dictionary, const std::string &preferred)
{
    TSchemaChoice choice;
    choice.Visible = dictionary.IsServerDatabase();
    if (!choice.Visible)
        return choice;
    choice.Schemas = dictionary.GetSchemas();
    choice.Selected = !preferred.empty() && choice.Schemas.IndexOf(preferred) >= 0
                          ? preferred
                          : dictionary.GetDefaultSchema();
    return choice;
}

// The models are built on m_design, which LoadTableDesign later overwrites before reloading them.
// m_design is declared before the models, so it is constructed first.
TCreateTableDlg::TCreateTableDlg(const TDesignerServices &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_ui(std::make_unique<Ui::TCreateTableDlg>()),
      m_columnsModel(std::make_unique<TColumnsModel>(m_design)),
      m_indexesModel(std::make_unique<TIndexesModel>(m_design))
{
    InitTableDesignerResources();
    m_ui->setupUi(this);
    NameComposites(this);
    m_ui->synSql->setLanguage(TCodeLanguage::Sql);
    m_ui->synSql->setReadOnly(true);
    // This keeps the auto-detect entry present before any creator is set; SetCreator rebuilds the
    // list with it as item 0.
    m_ui->cbbFieldTypeMode->addItem(AutoDetectFieldType);
    setUpGrids();
    createChangeViewMenu();
    connectControls();
    // Restoring runs after setUpGrids, so saved column widths replace the defaults set there.
    m_services.WindowState.RestoreGeometry(*this);
    m_services.WindowState.RestoreColumns(objectName(), "grdColumns",
                                          *m_ui->grdColumns->horizontalHeader());
    m_services.WindowState.RestoreColumns(objectName(), "grdIndexes",
                                          *m_ui->grdIndexes->horizontalHeader());
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::setUpGrids()
{
    m_ui->grdColumns->setModel(m_columnsModel.get());
    m_ui->grdIndexes->setModel(m_indexesModel.get());
    // This delegate's items depend on the creator, so it is kept and refilled in SetCreator; the
    // index-type delegate's items are fixed.
    m_dataTypeDelegate = new TComboDelegate({}, true, this);
    m_ui->grdColumns->setItemDelegateForColumn(TColumnsModel::clmDataType, m_dataTypeDelegate);
    auto *checks = new TCheckDelegate(this);
    for (const int column :
         {TColumnsModel::clmNotNull, TColumnsModel::clmPK, TColumnsModel::clmAutoInc})
        m_ui->grdColumns->setItemDelegateForColumn(column, checks);
    m_ui->grdIndexes->setItemDelegateForColumn(
        TIndexesModel::clmIndexType, new TComboDelegate({"UNIQUE", "NON_UNIQUE"}, false, this));
    for (QTableView *grid : {m_ui->grdColumns, m_ui->grdIndexes}) {
        grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->horizontalHeader()->setStretchLastSection(true);
        // eventFilter receives each grid's key presses through this filter.
        grid->installEventFilter(this);
    }
    // Widths go to columns 0, 1, 2… in list order; any later columns keep their size, and the last
    // section stretches.
    setColumnWidths(*m_ui->grdColumns->horizontalHeader(), {200, 160, 140, 80, 90, 120});
    setColumnWidths(*m_ui->grdIndexes->horizontalHeader(), {220, 300, 130});
}

void TCreateTableDlg::createChangeViewMenu()
{
    m_pmChangeView = std::make_unique<QMenu>(this);
    m_pmChangeView->setObjectName("pmChangeView");
    // Both views are reached through btnChangeView's menu; the button's text names the view now
    // shown.
    QAction *viewSql = m_pmChangeView->addAction(tr("View SQL"), this, &TCreateTableDlg::ViewSql);
    viewSql->setObjectName("pmiViewSQL");
    QAction *viewForm =
        m_pmChangeView->addAction(tr("View Form"), this, &TCreateTableDlg::ViewForm);
    viewForm->setObjectName("pmiViewForm");
    m_ui->btnChangeView->setMenu(m_pmChangeView.get());
}

void TCreateTableDlg::connectControls()
{
    connect(m_ui->OKBtn, &QPushButton::clicked, this, &TCreateTableDlg::OKBtnClick);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &TCreateTableDlg::reject);
    connect(m_ui->btnInsertColumn, &QToolButton::clicked, this, &TCreateTableDlg::InsertColumn);
    connect(m_ui->btnDeleteColumn, &QToolButton::clicked, this, &TCreateTableDlg::DeleteColumn);
    connect(m_ui->btnInsertIndex, &QToolButton::clicked, this, &TCreateTableDlg::InsertIndex);
    connect(m_ui->btnDeleteIndex, &QToolButton::clicked, this, &TCreateTableDlg::DeleteIndex);
    connect(m_ui->cbbFieldTypeMode, &QComboBox::currentIndexChanged, this,
            &TCreateTableDlg::fieldTypeModeChanged);
}

// m_creator is dereferenced without a check in ViewSql, OKBtnClick and startCreate, so a creator
// must be set before any of them runs.
void TCreateTableDlg::SetCreator(std::shared_ptr<TTableCreator> creator)
{
    m_creator = std::move(creator);
    QStringList types;
    for (const std::string &type : m_creator->DataTypes)
        types.append(fromStd(type));
    m_dataTypeDelegate->SetItems(types);
    QTableView &grid = *m_ui->grdColumns;
    // Each feature the creator lacks hides its grid column; lacking indexes hides the whole
    // indexes tab.
    grid.setColumnHidden(TColumnsModel::clmAutoInc, !m_creator->SupportsAutoIncrement());
    grid.setColumnHidden(TColumnsModel::clmDefaultValue, !m_creator->SupportsDefault());
    grid.setColumnHidden(TColumnsModel::clmNotNull, !m_creator->SupportsNotNull());
    m_ui->pcTable->setTabVisible(m_ui->pcTable->indexOf(m_ui->tsIndexes),
                                 m_creator->SupportsIndexes());
    // The blocker keeps clearing and refilling the list from firing fieldTypeModeChanged, which
    // would rewrite every column's type in the design.
    const QSignalBlocker blocker(m_ui->cbbFieldTypeMode);
    m_ui->cbbFieldTypeMode->clear();
    m_ui->cbbFieldTypeMode->addItem(AutoDetectFieldType);
    for (const std::string &mode : m_creator->FieldTypeModes)
        m_ui->cbbFieldTypeMode->addItem(fromStd(mode));
}

void TCreateTableDlg::SetSchemas(const TSchemaChoice &choice)
{
    m_ui->lblSchema->setVisible(choice.Visible);
    m_ui->cbbSchema->setVisible(choice.Visible);
    m_ui->cbbSchema->clear();
    // Names are sorted for display, and the selection is then found by text. If Selected is not in
    // the list, findText gives -1 and nothing is selected.
    for (const std::string &schema : SortedNames(choice.Schemas))
        m_ui->cbbSchema->addItem(fromStd(schema));
    m_ui->cbbSchema->setCurrentIndex(m_ui->cbbSchema->findText(fromStd(choice.Selected)));
}

void TCreateTableDlg::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QWidget *button : {m_ui->btnInsertColumn, m_ui->btnDeleteColumn, m_ui->btnInsertIndex,
                            m_ui->btnDeleteIndex})
        button->setVisible(!readOnly);
    m_columnsModel->SetReadOnly(readOnly);
    m_indexesModel->SetReadOnly(readOnly);
    m_ui->edtTableName->setReadOnly(readOnly);
    m_ui->cbbSchema->setEnabled(!readOnly);
    m_ui->cbbFieldTypeMode->setEnabled(!readOnly);
    // The same dialog shows an existing table: its title says which of the two it does.
    setWindowTitle(readOnly ? tr("View Table Struct") : tr("Create Table"));
}

void TCreateTableDlg::LoadTableDesign(const TTableDesign &design)
{
    // The models show m_design, not the argument, so they are reloaded after the copy.
    m_design = design;
    m_ui->edtTableName->setText(fromStd(design.TableName));
    m_columnsModel->Reload();
    m_indexesModel->Reload();
    // Resetting to item 0 under the blocker keeps the loaded types as they are, instead of
    // applying auto-detection to them.
    const QSignalBlocker blocker(m_ui->cbbFieldTypeMode);
    m_ui->cbbFieldTypeMode->setCurrentIndex(0);
}

TTableDesign TCreateTableDlg::Design() const
{
    TTableDesign design = m_design;
    design.TableName = m_ui->edtTableName->text().toStdString();
    // A hidden schema box, as for a database without schemas, gives an empty schema name.
    design.SchemaName =
        m_ui->cbbSchema->isHidden() ? std::string() : m_ui->cbbSchema->currentText().toStdString();
    return design;
}

QString TCreateTableDlg::GetTableName() const
{
    // Trimmed, unlike Design(), which keeps the name exactly as typed.
    return m_ui->edtTableName->text().trimmed();
}

void TCreateTableDlg::fieldTypeModeChanged(int index)
{
    // An emptied box reports -1, and there is no mode to apply then.
    if (index < 0)
        return;
    ApplyFieldTypeMode(m_design, m_ui->cbbFieldTypeMode->itemText(index).toStdString());
    // Every column's type may have changed, so the views are told to redraw the whole data type
    // column.
    m_columnsModel->ColumnChanged(TColumnsModel::clmDataType);
}

void TCreateTableDlg::InsertColumn()
{
    insertRow(*m_ui->grdColumns, TColumnsModel::clmFieldName);
}

void TCreateTableDlg::DeleteColumn()
{
    deleteRow(*m_ui->grdColumns, tr("Please select the COLUMN you want to delete."));
}

void TCreateTableDlg::InsertIndex()
{
    insertRow(*m_ui->grdIndexes, TIndexesModel::clmIndexName);
}

void TCreateTableDlg::DeleteIndex()
{
    deleteRow(*m_ui->grdIndexes, tr("Please select the INDEX you want to delete."));
}

// The new row comes after the current one (at the end when there is none) and its first cell
// opens for typing.
void TCreateTableDlg::insertRow(QAbstractItemView &grid, int column)
{
    if (m_readOnly)
        return;
    // Committed first, so a half-typed cell reaches the design before rows shift.
    commitEdits();
    auto &model = static_cast<TDesignGridModel &>(*grid.model());
    const QModelIndex current = grid.currentIndex();
    // Example: with three rows and none current, after is 2, so the new row is appended at the
    // end.
    const int after = current.isValid() ? current.row() : model.rowCount() - 1;
    // InsertRowAfter returns the new row's number, which is used for the cell to focus and edit.
    const QModelIndex added = model.index(model.InsertRowAfter(after), column);
    focusCell(grid, added.row(), column);
    grid.edit(added);
}

void TCreateTableDlg::deleteRow(QAbstractItemView &grid, const QString &message)
{
    if (m_readOnly)
        return;
    const QModelIndex current = grid.currentIndex();
    if (!current.isValid()) {
        m_services.Dialogs.ShowMessage(this, message);
        return;
    }
    // Committed only after the selection check, so the message path leaves an open editor as it
    // is.
    commitEdits();
    static_cast<TDesignGridModel &>(*grid.model()).RemoveRowAt(current.row());
    grid.setFocus();
}

void TCreateTableDlg::ViewSql()
{
    // Committed before the statements are built, so the cell being typed is included.
    commitEdits();
    QString sqlText;
    try {
        // On failure the form view stays, and the creator's error message is shown.
        sqlText = fromStd(DesignSqlText(*m_creator, Design()));
    } catch (const Exception &error) {
        m_services.Dialogs.ShowError(this, fromStd(error.Message()));
        return;
    }
    m_ui->pnlDesign->hide();
    m_ui->pnlSql->show();
    m_ui->synSql->setText(sqlText);
    m_ui->btnChangeView->setText(tr("View SQL"));
}

void TCreateTableDlg::ViewForm()
{
    m_ui->pnlSql->hide();
    m_ui->pnlDesign->show();
    m_ui->btnChangeView->setText(tr("View Form"));
}

void TCreateTableDlg::OKBtnClick()
{
    if (m_readOnly) {
        accept();
        return;
    }
    // A second OK while the statements run is ignored.
    if (m_busy)
        return;
    commitEdits();
    const TTableDesign design = Design();
    // A problem names a control and a row; showProblem takes the user there instead of creating.
    if (const std::optional<TDesignProblem> problem = ValidateTableDesign(design, *m_creator)) {
        showProblem(*problem);
        return;
    }
    startCreate(design);
}

void TCreateTableDlg::showProblem(const TDesignProblem &problem)
{
    m_services.Dialogs.ShowMessage(this, fromStd(problem.Message));
    // Switches back from the SQL view so the control at fault can take focus.
    ViewForm();
    switch (problem.Control) {
    case TDesignControl::TableName:
        m_ui->edtTableName->setFocus();
        m_ui->edtTableName->selectAll();
        break;
    case TDesignControl::ColumnsPage:
        m_ui->pcTable->setCurrentWidget(m_ui->tsColumns);
        m_ui->grdColumns->setFocus();
        break;
    case TDesignControl::FieldName:
        focusCell(*m_ui->grdColumns, problem.Row, TColumnsModel::clmFieldName);
        break;
    case TDesignControl::DataType:
        focusCell(*m_ui->grdColumns, problem.Row, TColumnsModel::clmDataType);
        break;
    case TDesignControl::PrimaryKey:
        focusCell(*m_ui->grdColumns, problem.Row, TColumnsModel::clmPK);
        break;
    case TDesignControl::IndexName:
        focusCell(*m_ui->grdIndexes, problem.Row, TIndexesModel::clmIndexName);
        break;
    case TDesignControl::IndexColumns:
        focusCell(*m_ui->grdIndexes, problem.Row, TIndexesModel::clmColumns);
        break;
    }
}

void TCreateTableDlg::focusCell(QAbstractItemView &grid, int row, int column)
{
    // Each grid sits directly on its tab page, so the grid's parent is the page to bring up.
    m_ui->pcTable->setCurrentWidget(grid.parentWidget());
    const QModelIndex cell = grid.model()->index(row, column);
    grid.setCurrentIndex(cell);
    grid.scrollTo(cell);
    grid.setFocus();
}

// A cell still being typed in counts: its text goes into the design first.
void TCreateTableDlg::commitEdits()
{
    // The casts give the initializer list a single element type.
    for (QAbstractItemView *grid : {static_cast<QAbstractItemView *>(m_ui->grdColumns),
                                    static_cast<QAbstractItemView *>(m_ui->grdIndexes)}) {
        const QModelIndex current = grid->currentIndex();
        // Only the current cell can hold the open editor. setModelData writes its value into the
        // model and leaves the editor open.
        if (QWidget *editor = current.isValid() ? grid->indexWidget(current) : nullptr)
            grid->itemDelegateForIndex(current)->setModelData(editor, grid->model(), current);
    }
}

bool TCreateTableDlg::eventFilter(QObject *watched, QEvent *event)
{
    auto *grid = qobject_cast<QAbstractItemView *>(watched);
    // Other objects, other events, and key presses while the focus is elsewhere (such as in an
    // open cell editor) get the default handling.
    if (!grid || event->type() != QEvent::KeyPress || !grid->hasFocus())
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Returning false lets the grid handle every other key as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && (current.flags() & Qt::ItemIsEditable))
        grid->edit(current);
    // Return and Enter are consumed even on a cell that cannot be edited, so they never reach the
    // dialog's default button.
    return true;
}

void TCreateTableDlg::startCreate(const TTableDesign &design)
{
    setBusy(true);
    // The job holds its own reference, keeping the creator alive even if the dialog is deleted
    // first.
    const std::shared_ptr<TTableCreator> creator = m_creator;
    // The job writes these two heap values on the worker, and the completion reads them after the
    // job has run.
    auto created = std::make_shared<bool>(false);
    auto sqlText = std::make_shared<std::string>();
    m_services.Worker.Post(
        this,
        [creator, design, created, sqlText] {
            *created = CreateTableFromDesign(*creator, design);
            *sqlText = creator->GetSqlText();
        },
        [this, created, sqlText](const TServerJobResult &result) {
            setBusy(false);
            if (result.Failed) {
                // An aborted job counts as failed but shows no error.
                if (!result.Aborted())
                    m_services.Dialogs.ShowError(this, result.Error);
            } else
                createFinished(*created, fromStd(*sqlText));
        });
}

// The report stays over the dialog; the dialog closes with it once the table exists.
void TCreateTableDlg::createFinished(bool created, const QString &sqlText)
{
    m_created = created;
    // The form and its finished handler are made once and reused; the handler reads m_created when
    // the form closes.
    if (!m_messageForm) {
        m_messageForm = std::make_unique<TSqlMessageForm>(this);
        connect(m_messageForm.get(), &QDialog::finished, this, [this] {
            if (m_created)
                accept();
        });
    }
    m_messageForm->SetMessage(created ? tr("Table created.") : tr("Table create failed."),
                              sqlText);
    // open() returns at once; the dialog stays until the form is closed.
    m_messageForm->open();
}

void TCreateTableDlg::setBusy(bool busy)
{
    m_busy = busy;
    // Editing, switching views, OK and Cancel are all disabled. reject checks m_busy as well,
    // which also covers Escape and the title-bar close.
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->pnlDesign), static_cast<QWidget *>(m_ui->btnChangeView),
          static_cast<QWidget *>(m_ui->OKBtn), static_cast<QWidget *>(m_ui->CancelBtn)})
        control->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// While the statements run the dialog stays: its result is still to come.
void TCreateTableDlg::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void TCreateTableDlg::done(int result)
{
    // Every close passes through done, so the geometry and both grids' column layouts are saved
    // each time.
    m_services.WindowState.SaveGeometry(*this);
    m_services.WindowState.SaveColumns(objectName(), "grdColumns",
                                       *m_ui->grdColumns->horizontalHeader());
    m_services.WindowState.SaveColumns(objectName(), "grdIndexes",
                                       *m_ui->grdIndexes->horizontalHeader());
    QDialog::done(result);
}
