/*
 * Wires the source set page from a schema sub-controller and an items sub-controller, which lists
 * a schema's tables (and views) in a filtered, tickable grid. A schema change reaches
 * TSchemaChoiceController through the schema's OnChange, and the items controller then reads the
 * schema's objects on the source worker and fills its model on the window's side. Ticks spread
 * over a Shift range or a selection through the model's IncludeEdited signal, using modifiers that
 * an event filter on the grid captures. SaveOptions writes the ticked names to the options, and
 * LoadOptions re-reads the list before ticking the stored names.
 */
#include "USchemaChoiceController.h"

#include "ui_USelectSourceDBSchemaDlg.h"

#include "UAccessibleNames.h"
#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "USchemaChoiceOptions.h"
#include "USourceSubOptions.h"
#include "UTableListModel.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QInputEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <functional>

namespace {

// Hands the clicks and key presses on a widget to the receiver first; true takes them.
class TInputWatch : public QObject
{
public:
    explicit TInputWatch(std::function<bool(QInputEvent &)> receiver)
        : m_receiver(std::move(receiver))
    {}

protected:
    // Only mouse presses and key presses go to the receiver; true stops the event before the grid
    // handles it, and anything else goes on to the default filtering.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            if (m_receiver(static_cast<QInputEvent &>(*event)))
                return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QInputEvent &)> m_receiver;
};

} // namespace

void TSchemaChoiceUIPackage::Bind(QWidget &form)
{
    // PageAs gives the form as the typed page, and the typed overload binds the base and both
    // sub-packages to that one page.
    Bind(PageAs<TSelectSourceDBSchemaDlg>(form));
}

void TSchemaChoiceUIPackage::Bind(TSelectSourceDBSchemaDlg &page)
{
    TPartUIPackage::Bind(page);
    m_schema.Bind(page);
    m_items.Bind(page);
}

void TSchemaChoiceUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TPartUIPackage::SetEnvironment(environment);
    m_schema.SetEnvironment(environment);
    m_items.SetEnvironment(environment);
}

void TSourceItemsController::Init(TSourceItemsUIPackage &package)
{
    m_package = &package;
    TDataConvertController::Init(&package);
}

void TSourceItemsController::SetOptions(TSourceItemsOptions &options)
{
    m_options = &options;
    SetModel(&options);
}

void TSourceItemsController::InitUI()
{
    // m_package is set only by Init with the typed package; a controller initialised through the
    // base Init alone has no typed controls and is refused.
    if (!m_package)
        throw EInvalidOperation(ClassName() + " is bound through its typed package");
    QTableView &grid = *m_package->Controls().grdTableList;
    // The model and filter are children of the grid and are deleted with it. The grid shows the
    // filter, so a row the grid reports is a filter row and must be mapped to a model row wherever
    // ticks are set.
    m_model = new TTableListModel(&grid);
    m_filter = new TTableListFilter(&grid);
    m_filter->setSourceModel(m_model);
    grid.setModel(m_filter);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid.horizontalHeader()->setSectionResizeMode(TTableListModel::NameColumn,
                                                  QHeaderView::Stretch);
    grid.setColumnWidth(TTableListModel::IncludeColumn, 70);
    grid.setColumnWidth(TTableListModel::RowsColumn, 130);
    // Owned by the controller: the grid outlives it.
    m_watch = std::make_unique<TInputWatch>([this](QInputEvent &event) { return input(event); });
    // Both the view and its viewport are watched, because mouse presses land on the viewport while
    // key presses go to the view.
    grid.installEventFilter(m_watch.get());
    grid.viewport()->installEventFilter(m_watch.get());
    // Each connection's context object is the model or the button, so its lambda stops firing once
    // that object is destroyed.
    QObject::connect(m_model, &TTableListModel::IncludeEdited, m_model,
                     [this](int row, bool included) { includeEdited(row, included); });
    QObject::connect(m_model, &TTableListModel::dataChanged, m_model, [this] { showTicked(); });
    QObject::connect(m_model, &TTableListModel::modelReset, m_model, [this] { showTicked(); });
    QObject::connect(m_package->Controls().btnSelectAll, &QPushButton::clicked,
                     m_package->Controls().btnSelectAll, [this] { SelectAll(); });
    QObject::connect(m_package->Controls().btnSelectNone, &QPushButton::clicked,
                     m_package->Controls().btnSelectNone, [this] { SelectNone(); });
    if (QLineEdit *filter = m_package->Controls().edtFilter) {
        filter->setClearButtonEnabled(true);
        // The clear button is a control of its own: a screen reader names it.
        for (QToolButton *clear : filter->findChildren<QToolButton *>())
            clear->setAccessibleName(
                QCoreApplication::translate("TSourceItemsController", "Clear the filter"));
        QObject::connect(filter, &QLineEdit::textChanged, m_filter, [this](const QString &text) {
            // A new filter changes which rows are shown, so an anchor held as a filtered row index
            // would point at another table; it is reset.
            m_filter->SetFilterText(text);
            m_anchor = -1;
        });
    }
}

bool TSourceItemsController::input(QInputEvent &event)
{
    // The modifiers are recorded on every click or key press, before the Space check, so that
    // includeEdited knows whether Shift was held for the tick that follows.
    m_modifiers = event.modifiers();
    if (event.type() != QEvent::KeyPress || static_cast<QKeyEvent &>(event).key() != Qt::Key_Space)
        return false;
    // Space ticks the row whichever of its cells is the current one.
    const QModelIndex current = m_package->Controls().grdTableList->currentIndex();
    // Space on the Include cell itself, or with no current cell, is left to the view's own
    // handling.
    if (!current.isValid() || current.column() == TTableListModel::IncludeColumn)
        return false;
    const QModelIndex include = current.siblingAtColumn(TTableListModel::IncludeColumn);
    const bool included = include.data(Qt::CheckStateRole) == Qt::Checked;
    // Setting through the filter maps the index to the model; the new state is the opposite of the
    // current one.
    m_filter->setData(include, included ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

void TSourceItemsController::Fill(const QStringList &names,
                                  const std::map<std::string, int64_t> &rows)
{
    m_model->SetTables(names, rows);
    // The old anchor indexed the previous list, so it is dropped.
    m_anchor = -1;
}

void TSourceItemsController::Tick(const QStringList &names)
{
    // Every row is set, so names missing from the list are unticked and the result is exactly the
    // listed set; a listed name with no row changes nothing.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->SetIncluded(row, names.contains(m_model->Rows()[size_t(row)].Name));
}

QStringList TSourceItemsController::TickedNames() const
{
    return m_model->IncludedNames();
}

void TSourceItemsController::SelectAll()
{
    setShownIncluded(true);
}

void TSourceItemsController::SelectNone()
{
    setShownIncluded(false);
}

void TSourceItemsController::setShownIncluded(bool included)
{
    // Only the shown rows are collected and mapped to model rows, so hidden rows keep their ticks;
    // for example, with a filter showing 2 of 10 tables, Select None unticks just those 2.
    std::vector<int> rows;
    for (int shown = 0; shown < m_filter->rowCount(); ++shown)
        rows.push_back(m_filter->mapToSource(m_filter->index(shown, 0)).row());
    m_model->SetIncludedRows(rows, included);
    ControlChanged(included ? m_package->Controls().btnSelectAll
                            : m_package->Controls().btnSelectNone);
}

void TSourceItemsController::includeEdited(int row, bool included)
{
    // m_spreading is set around SetIncludedRows below; an IncludeEdited arriving during it returns
    // here so that the spread does not spread again.
    if (m_spreading)
        return;
    const int shown = m_filter->mapFromSource(m_model->index(row, 0)).row();
    QTableView &grid = *m_package->Controls().grdTableList;
    std::vector<int> spread;
    // With Shift held and an anchor still among the shown rows, every row between anchor and this
    // row gets the new state (anchor 2, tick on shown row 5: rows 2 to 5). Otherwise, if the
    // ticked row is selected, every selected row gets it; a tick on an unselected row spreads to
    // no other row.
    const bool range = m_modifiers.testFlag(Qt::ShiftModifier);
    if (range && m_anchor >= 0 && m_anchor < m_filter->rowCount()) {
        for (int other = std::min(m_anchor, shown); other <= std::max(m_anchor, shown); ++other)
            spread.push_back(other);
    } else if (grid.selectionModel()->isRowSelected(shown, QModelIndex())) {
        for (const QModelIndex &selected : grid.selectionModel()->selectedRows())
            spread.push_back(selected.row());
    }
    std::vector<int> rows;
    for (int other : spread)
        rows.push_back(m_filter->mapToSource(m_filter->index(other, 0)).row());
    m_spreading = true;
    m_model->SetIncludedRows(rows, included);
    m_spreading = false;
    // A Shift tick keeps the old anchor so later Shift ticks extend from the same row; a plain
    // tick moves the anchor here.
    if (!range)
        m_anchor = shown;
    ControlChanged(m_package->Controls().grdTableList);
}

void TSourceItemsController::showTicked()
{
    // The label is optional. The count fills the plural form %n and the total fills %1, giving for
    // example "3 of 12 ticked".
    if (m_package->Controls().lblTicked)
        SetValueText(*m_package->Controls().lblTicked,
                     QCoreApplication::translate("TSchemaChoiceController", "%n of %1 ticked",
                                                 nullptr, int(TickedNames().size()))
                         .arg(m_model->rowCount()));
}

bool TSourceItemsController::ValidateControls()
{
    // With nothing ticked the page is refused, and the grid is given as the control to point at.
    if (TickedNames().isEmpty())
        return Reject(
            m_package->Controls().grdTableList,
            QCoreApplication::translate("TSchemaChoiceController", "Please select items."));
    return true;
}

void TSourceItemsController::RefreshItems(const std::string &schema, bool showViews,
                                          std::function<void()> then)
{
    struct TListed
    {
        TStringList Objects;
        std::map<std::string, int64_t> Rows;
    };
    // The first lambda fills this object and the second reads it; the shared pointer keeps it
    // alive between the two calls that Ask makes.
    auto listed = std::make_shared<TListed>();
    TDBDictionary &dictionary = Environment().Source.GetDictionary();
    // The list waits (its busy cursor shows it); the schema above it takes keys meanwhile.
    Environment().Ask(
        m_package->Controls().grdTableList, Environment().SourceWorker,
        [&dictionary, listed, schema, showViews] {
            listed->Objects = dictionary.GetTables(schema);
            if (showViews)
                listed->Objects.AddStrings(dictionary.GetViews(schema));
            listed->Rows = dictionary.GetTableRowEstimates(schema);
        },
        [this, listed, then] {
            QStringList names;
            for (const std::string &name : listed->Objects)
                names.append(QString::fromStdString(name));
            Fill(names, listed->Rows);
            if (then)
                then();
        });
}

void TSourceItemsController::SaveOptions()
{
    TStringList items;
    for (const QString &name : TickedNames())
        items.Add(name.toStdString());
    m_options->SetItems(items);
}

void TSourceItemsController::LoadOptions()
{
    const auto tick = [this] {
        QStringList stored;
        for (const std::string &name : m_options->Items)
            stored.append(QString::fromStdString(name));
        Tick(stored);
    };
    // When schema options are known, the list is read again for that schema and the stored names
    // are ticked once it is filled; otherwise the current list is ticked at once.
    if (m_schema)
        RefreshItems(m_schema->Schema, m_schema->ShowViews, tick);
    else
        tick();
}

TSchemaChoiceController::TSchemaChoiceController()
    : m_schema(std::make_unique<TSourceSchemaController>()),
      m_items(std::make_unique<TSourceItemsController>())
{
    AddSubController(m_schema.get());
    AddSubController(m_items.get());
    // Every change of the schema controller lists the items again; the sender is not used.
    m_schema->OnChange = [this](QObject *) { schemaChanged(); };
}

TSchemaChoiceController::~TSchemaChoiceController() = default;

void TSchemaChoiceController::InitUIForSubControllers()
{
    m_schema->Init(m_package->Schema());
    m_items->Init(m_package->Items());
    // The schemas are listed once the server has answered.
    Environment().Then([this] {
        m_items->RefreshItems(m_schema->Schema().toStdString(), m_schema->ShowViews());
    });
}

void TSchemaChoiceController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    // SchemaOptions and ItemsOptions are dereferenced, so both must exist here. The items
    // controller also keeps the schema options, which LoadOptions uses to read the list again.
    m_schema->SetOptions(*m_options->SchemaOptions);
    m_items->SetOptions(*m_options->ItemsOptions);
    m_items->SetSchemaOptions(m_options->SchemaOptions.get());
}

void TSchemaChoiceController::schemaChanged()
{
    m_items->RefreshItems(m_options->SchemaOptions->Schema, m_options->SchemaOptions->ShowViews);
}
