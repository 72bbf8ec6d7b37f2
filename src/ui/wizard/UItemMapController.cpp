/*
 * Builds the page that maps each chosen table to a MongoDB collection from three column
 * controllers, for the source table, the destination collection and its fields, which share one
 * TItemMapModel under TNToNItemMapController. LoadOptions, SourceChanged and DestChanged rebuild
 * the rows, propose collections, save the items and then let the fields column give an automatic
 * field map to each included row that has none. Building such a map first positions the session on
 * the table and collection through the source and target workers, asynchronously, one row after
 * another. Validation checks the embeddings, the included rows, their field maps and, for Upsert,
 * a column mapped to _id. ConvertFinished writes each run's result back into the rows.
 */
#include "UItemMapController.h"

#include "ui_UItemMapDlg.h"

#include "UDestFieldPaths.h"
#include "UDestSetContainOptions.h"
#include "UDestSetOptions.h"
#include "UEmbedGridController.h"
#include "UExceptions.h"
#include "UFieldsMapStringTranslator.h"
#include "UFieldsMapper.h"
#include "UItemMapModel.h"
#include "UItemMapOptions.h"
#include "UMongoCollectionFieldMapController.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UNItemConvertSessionExecuteController.h"
#include "USchemaChoiceOptions.h"
#include "USessionObjectFactory.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "USourceSubOptions.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUserDialogs.h"
#include "UValueTextHelpers.h"
#include "UViewDataForm.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// The item map works on sets of tables and MongoDB collections: a session of another kind is
// a wrong pairing of the wizard's parts, told as the cast it would have needed.
template <typename TSet, typename TBase> TSet &setOf(TSet *set, const TBase *declared)
{
    // A null set is thrown as a cast error naming the declared type, the needed type and the
    // actual class, or "nil" when there is none.
    if (!set)
        throw Exception(CastErrorText(TObject::NameOf(typeid(TBase)),
                                      TObject::NameOf(typeid(TSet)),
                                      declared ? declared->ClassName() : "nil"));
    return *set;
}

TMongoCollectionItemMapDestColumnOptions &columnsOf(const TNToNItemMapOptions &itemMap)
{
    return setOf(itemMap.DestColumnsAs<TMongoCollectionItemMapDestColumnOptions>(),
                 &itemMap.DestColumns());
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// The table's name as a collection's: without folder part and extension.
QString baseName(const QString &table)
{
    // Cuts at the last "/" and then the last "\": "dir/sub\t.csv" gives "t.csv" and then "t". A
    // name whose only dot is its first character, such as ".x", is kept whole.
    QString name = table.section('/', -1).section('\\', -1);
    const int dot = int(name.lastIndexOf('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString rowsText(const TItemRunResult &result)
{
    // %n takes the plural form of Rows; %1 and %2 are the failed count and the elapsed time.
    return QCoreApplication::translate("TItemMapController", "%n rows, %1 failed, %2", nullptr,
                                       result.Rows)
        .arg(QString::number(result.FailedRows),
             fromStd(FormatElapsedTime(result.ElapsedMilliseconds, true)));
}

QString resultDetail(const TItemRunResult &result)
{
    // Outcomes are matched exactly, "Not verified" by prefix; any other outcome counts as fully
    // converted.
    if (result.Outcome == "Failed")
        return QCoreApplication::translate(
            "TItemMapController",
            "The table was not converted: the output of the convert page says why.");
    if (result.Outcome == "Partly")
        return QCoreApplication::translate(
            "TItemMapController",
            "Not every row was converted (rows failed, or the run was stopped).");
    if (result.Outcome == "Differs")
        return QCoreApplication::translate(
            "TItemMapController",
            "Every row was converted, but the check found the collection differing from the "
            "table: the output of the convert page shows the first differences.");
    if (result.Outcome.starts_with("Not verified"))
        return QCoreApplication::translate(
            "TItemMapController",
            "Every row was converted, but the check could not be made or was stopped: the "
            "output of the convert page says why.");
    return QCoreApplication::translate("TItemMapController", "Every row was converted.");
}

} // namespace

void TItemMapColumnController::InitUI()
{
    // The view must already carry a TItemMapModel, which TNToNItemMapController::InitUI installs;
    // otherwise this throws.
    m_grid = qobject_cast<TItemMapModel *>(controls().grdTables->model());
    if (!m_grid)
        throw EInvalidOperation(ClassName() + " needs the item map's grid");
    ConnectColumn(*m_grid);
}

TNItemSourceSetOptions &TItemMapColumnController::SourceSet() const
{
    return setOf(m_options->SourceSetAs<TNItemSourceSetOptions>(), m_options->SourceSet());
}

TNItemDestSetOptions &TItemMapColumnController::DestSet() const
{
    return setOf(m_options->DestSetAs<TNItemDestSetOptions>(), m_options->DestSet());
}

std::vector<TItemMapRow> TTableItemMapSourceColumnController::NewRows() const
{
    std::vector<TItemMapRow> rows;
    // One row per source item, in the set's order, with only the source name filled.
    for (const std::string &name : SourceSet().ItemNames()) {
        TItemMapRow row;
        row.SourceItem = fromStd(name);
        rows.push_back(row);
    }
    return rows;
}

void TTableItemMapSourceColumnController::ViewData(int row)
{
    std::string schema;
    // Without a schema choice the schema stays empty.
    if (const auto *choice = SourceSet().ChoiceAs<const TSchemaChoiceOptions>())
        schema = choice->SchemaOptions->Schema;
    TViewDataForm::ShowTableData(Environment(), Page(), schema,
                                 GridModel().Row(row).SourceItem.toStdString());
}

void TTableItemMapSourceColumnController::ConnectColumn(TItemMapModel &model)
{
    QObject::connect(&model, &TItemMapModel::SourceButtonClicked, &model, [this](int row) {
        UserEdit([this, row] {
            // The row is checked again because a click may refer to a row of a grid since refilled
            // with fewer rows.
            if (row < GridModel().rowCount())
                ViewData(row);
        });
    });
}

void TMongoCollectionItemMapDestColumnController::FillChoices()
{
    QStringList choices;
    if (const auto *contain = DestSet().ContainAs<const TMongoCollectionsContainOptions>())
        for (const std::string &collection : contain->CollectionNames)
            choices.append(fromStd(collection));
    // The to-be-created entry always comes last; offerDestinations and ConvertFinished insert
    // other names before it by that position.
    choices.append(ToBeCreatedDestName);
    GridModel().DestChoices = choices;
}

QString TMongoCollectionItemMapDestColumnController::Propose(const QString &table) const
{
    const QString name = baseName(table);
    // The match is exact and case-sensitive: "data/Orders.csv" picks "Orders" if the set lists it,
    // otherwise the to-be-created entry.
    for (const QString &choice : GridModel().DestChoices)
        if (choice == name)
            return choice;
    return ToBeCreatedDestName;
}

void TMongoCollectionItemMapDestColumnController::ConnectColumn(TItemMapModel &model)
{
    QObject::connect(&model, &TItemMapModel::DestEdited, &model, [this](int row) {
        UserEdit([this, row] {
            // OnDestChosen is set by TNToNItemMapController; the bounds check guards against a
            // refilled grid.
            if (OnDestChosen && row < GridModel().rowCount())
                OnDestChosen(row);
        });
    });
}

std::string TTableItemMapSourceColumnController::Schema() const
{
    const auto *choice = SourceSet().ChoiceAs<const TSchemaChoiceOptions>();
    return choice ? choice->SchemaOptions->Schema : std::string();
}

TMongoCollectionItemMapFieldsConfigColumnController::
    TMongoCollectionItemMapFieldsConfigColumnController()
    : m_fieldMap(std::make_unique<TMongoCollectionFieldMapController>())
{}

TMongoCollectionItemMapFieldsConfigColumnController::
    ~TMongoCollectionItemMapFieldsConfigColumnController() = default;

void TMongoCollectionItemMapFieldsConfigColumnController::InitUI()
{
    TItemMapColumnController::InitUI();
    m_mapper = std::make_unique<TFieldsMapper>(Page(), Environment());
    // The field map's options must be set before Init, and Setup comes after Init because the
    // controller's grid model exists only once its controls are bound.
    m_fieldMap->SetSourceOptions(&SourceSet().SourceOptions());
    m_fieldMap->SetDestOptions(&DestSet().DestOptions());
    m_fieldMap->Init(&m_mapper->Package());
    m_mapper->Setup(*m_fieldMap, destColumns().FieldsMaps);
}

void TMongoCollectionItemMapFieldsConfigColumnController::ConnectColumn(TItemMapModel &model)
{
    QObject::connect(&model, &TItemMapModel::FieldsClicked, &model, [this](int row) {
        UserEdit([this, row] {
            if (row < GridModel().rowCount())
                EditFields(row);
        });
    });
}

TMongoCollectionItemMapDestColumnOptions &
TMongoCollectionItemMapFieldsConfigColumnController::destColumns() const
{
    return columnsOf(ItemMap());
}

void TMongoCollectionItemMapFieldsConfigColumnController::position(int row,
                                                                   std::function<void()> then)
{
    // Names are copied because the callbacks run later, when the grid may hold other rows.
    const std::string table = GridModel().Row(row).SourceItem.toStdString();
    const std::string collection = GridModel().Row(row).DestItem.toStdString();
    TNItemSourceSetOptions &source = SourceSet();
    TNItemDestSetOptions &dest = DestSet();
    TWizardEnvironment &environment = Environment();
    QWidget *page = Page();
    const auto failed = [&environment, page](std::exception_ptr error) {
        environment.Dialogs.ShowError(page, TWizardEnvironment::ErrorText(error));
    };
    // The table is selected on the source worker first; only when that succeeds is the collection
    // selected on the target worker, because the destination item name is read from the source
    // options as they stand after that selection. Then runs last; a failure at either step shows
    // one error and skips the rest.
    environment.Ask(
        page, environment.SourceWorker,
        [&source, table] {
            const int index = source.IndexOfItem(table);
            if (index < 0)
                throw Exception("The table " + table + " is not among the chosen tables");
            source.SelectItem(index);
        },
        [&environment, &source, &dest, page, collection, then, failed] {
            environment.Ask(
                page, environment.TargetWorker,
                [&source, &dest, collection] {
                    dest.SelectDest(TDestSetItem{collection, source.SourceOptions().DestItemName});
                },
                then, failed);
        },
        failed);
}

bool TMongoCollectionItemMapFieldsConfigColumnController::EditFields(int row)
{
    const TItemMapRow &item = GridModel().Row(row);
    // A collection still to be created has no fields to map onto, so the dialog is not offered.
    if (GridModel().ToBeCreated(row) || item.DestItem.isEmpty()) {
        Environment().Dialogs.ShowMessage(
            Page(),
            QCoreApplication::translate(
                "TItemMapController", "You need choice a destination item before config fields."));
        return false;
    }
    const QString collection = item.DestItem;
    const std::string table = item.SourceItem.toStdString();
    // Positioning is asynchronous, so this returns true before the dialog is shown.
    position(row, [this, table, collection] { m_mapper->Edit(table, collection); });
    return true;
}

void TMongoCollectionItemMapFieldsConfigColumnController::ConfigureUnmapped()
{
    configureFrom(0);
}

void TMongoCollectionItemMapFieldsConfigColumnController::configureFrom(int first)
{
    TStringList &maps = destColumns().FieldsMaps;
    // Starts at most one positioning and returns: with rows 0 mapped, 1 excluded and 2 unmapped,
    // row 2 is positioned, and its callback continues the scan from row 3.
    for (int row = first; row < GridModel().rowCount(); ++row) {
        const TItemMapRow &item = GridModel().Row(row);
        const std::string table = item.SourceItem.toStdString();
        // Rows skipped here are those excluded, without a collection, with a collection still to
        // be created, or already holding a stored map.
        if (!item.Include || item.DestItem.isEmpty() || GridModel().ToBeCreated(row) ||
            !maps.Values(table).empty())
            continue;
        // One failure is shown once: the tables after it would fail alike, so the chain ends
        // with it (a failed step does not go on).
        position(row, [this, row, table] {
            m_mapper->AutoMap();
            // The stored maps are looked up again when the callback runs rather than held from the
            // scan.
            destColumns().FieldsMaps.SetValues(table, m_mapper->MapText());
            configureFrom(row + 1);
        });
        return;
    }
}

TNToNItemMapController::TNToNItemMapController()
    : m_source(std::make_unique<TTableItemMapSourceColumnController>()),
      m_dest(std::make_unique<TMongoCollectionItemMapDestColumnController>()),
      m_fields(std::make_unique<TMongoCollectionItemMapFieldsConfigColumnController>())
{
    // The columns are registered in the order source, destination, fields.
    AddSubController(m_source.get());
    AddSubController(m_dest.get());
    AddSubController(m_fields.get());
    // A collection the user chooses goes through destChosen, which saves it and may build a field
    // map.
    m_dest->OnDestChosen = [this](int row) { destChosen(row); };
}

TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::InitUI()
{
    QTableView &grid = *controls().grdTables;
    // The model and delegate are owned by the view.
    m_grid = new TItemMapModel(&grid);
    grid.setModel(m_grid);
    grid.setItemDelegate(new TItemMapDelegate(&grid));
    QHeaderView &header = *grid.horizontalHeader();
    header.setSectionResizeMode(TItemMapModel::SourceColumn, QHeaderView::Stretch);
    header.setSectionResizeMode(TItemMapModel::DestColumn, QHeaderView::Stretch);
    header.setSectionResizeMode(TItemMapModel::ResultColumn, QHeaderView::ResizeToContents);
    header.setSectionResizeMode(TItemMapModel::RowsColumn, QHeaderView::ResizeToContents);
    const QFontMetrics metrics = grid.fontMetrics();
    // Fixed columns take their widths from the font: the caption's width plus a margin for the
    // check box or the button.
    grid.setColumnWidth(TItemMapModel::IncludeColumn, metrics.horizontalAdvance("Include") + 16);
    grid.setColumnWidth(TItemMapModel::FieldsColumn, metrics.horizontalAdvance("Fields...") + 48);
    // Result columns stay hidden until a run reports results.
    showResults(false);
    QObject::connect(m_grid, &TItemMapModel::IncludeEdited, m_grid,
                     [this] { ControlChanged(controls().grdTables); });
    // The Embed grid is optional; without it no embedding controller is made and the embedding
    // methods return at once.
    if (controls().grdEmbed) {
        m_embeds = std::make_unique<TEmbedGridController>(
            Environment(), TEmbedGridController::TControls{
                               controls().lblEmbed, controls().grdEmbed, controls().btnEmbedFields,
                               controls().btnEmbedJoinByHand});
        QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, m_grid,
                         [this](const QModelIndex &current) {
                             const int row = current.row();
                             UserEdit([this, row] { showEmbeddings(row); });
                         });
        // A refilled grid has no row chosen: the Embed grid shows no table's.
        QObject::connect(m_grid, &QAbstractItemModel::modelReset, m_grid,
                         [this] { showEmbeddings(-1); });
    }
    QObject::connect(controls().btnSelectAll, &QPushButton::clicked, controls().btnSelectAll,
                     [this] {
                         // Every row's include box changes, then the page is told of one change.
                         m_grid->SetAllIncluded(true);
                         ControlChanged(controls().btnSelectAll);
                     });
    QObject::connect(controls().btnSelectNone, &QPushButton::clicked, controls().btnSelectNone,
                     [this] {
                         m_grid->SetAllIncluded(false);
                         ControlChanged(controls().btnSelectNone);
                     });
}

void TNToNItemMapController::selectRow(int row)
{
    // The current cell is put on the destination column so the chosen row shows its collection.
    controls().grdTables->setCurrentIndex(m_grid->index(row, TItemMapModel::DestColumn));
    controls().grdTables->selectRow(row);
}

bool TNToNItemMapController::rejectRow(int row, const QString &text)
{
    // An out-of-range row, as with row 0 of an empty grid, only rejects without selecting.
    if (row >= 0 && row < m_grid->rowCount())
        selectRow(row);
    return Reject(controls().grdTables, text);
}

void TNToNItemMapController::showResults(bool shown)
{
    controls().grdTables->setColumnHidden(TItemMapModel::ResultColumn, !shown);
    controls().grdTables->setColumnHidden(TItemMapModel::RowsColumn, !shown);
}

void TNToNItemMapController::InitUIForSubControllers()
{
    if (!m_source)
        throw EInvalidOperation(ClassName() + " was not set up");
    m_source->Init(UIPackage());
    m_dest->Init(UIPackage());
    m_fields->Init(UIPackage());
}

void TNToNItemMapController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    // Every column controller shares the page's model.
    for (TDataConvertController *column : SubControllers())
        column->SetModel(model);
}

TStringList &TNToNItemMapController::fieldsMaps() const
{
    return columnsOf(*m_options).FieldsMaps;
}

void TNToNItemMapController::SaveOptions()
{
    TItemMapItems items;
    for (const TItemMapRow &row : m_grid->Rows())
        items.push_back({row.Include, row.SourceItem.toStdString(), row.DestItem.toStdString()});
    m_options->Items() = items;
}

void TNToNItemMapController::offerDestinations(std::vector<TItemMapRow> &rows,
                                               bool proposeEmpty) const
{
    QStringList &choices = m_grid->DestChoices;
    for (TItemMapRow &row : rows) {
        // A to-be-created name in any case is replaced by a proposal, and an empty one too when
        // proposeEmpty is set; any other name missing from the choices is inserted before the last
        // entry, so choices [a, b, to-be-created] and a row naming "c" give [a, b, c,
        // to-be-created].
        if (row.DestItem.compare(ToBeCreatedDestName, Qt::CaseInsensitive) == 0 ||
            (row.DestItem.isEmpty() && proposeEmpty))
            row.DestItem = m_dest->Propose(row.SourceItem);
        else if (!row.DestItem.isEmpty() && !choices.contains(row.DestItem))
            choices.insert(choices.size() - 1, row.DestItem);
    }
}

void TNToNItemMapController::LoadOptions()
{
    TFillingControls filling(*this);
    m_dest->FillChoices();
    std::vector<TItemMapRow> rows = m_source->NewRows();
    const TItemMapItems &stored = m_options->Items();
    for (TItemMapRow &row : rows) {
        // Stored items are found by exact source name; a table without one gets no collection.
        const auto found = std::find_if(stored.begin(), stored.end(), [&row](const auto &item) {
            return item.SourceName == row.SourceItem.toStdString();
        });
        // A table the session does not map is listed, but not converted.
        row.Include = found != stored.end() && found->Selected;
        row.DestItem = found != stored.end() ? fromStd(found->DestName) : QString();
    }
    // On load an empty collection stays empty; only explicit to-be-created names get a proposal.
    offerDestinations(rows, false);
    m_grid->SetRows(rows);
    m_schema = m_source->Schema();
    listEmbeddingCandidates();
    // Automatic maps are built only after the rows are in the grid, since they are read from it.
    m_fields->ConfigureUnmapped();
}

void TNToNItemMapController::showEmbeddings(int row)
{
    if (!m_embeds)
        return;
    // The Embed grid is given the source set's table options, or null, which leaves it without a
    // table.
    auto *source = m_options && m_options->SourceSet()
                       ? m_options->SourceSet()->SourceAs<TTableSourceOptions>()
                       : nullptr;
    m_embeds->SetSource(source);
    if (!source)
        return;
    const bool listed = row >= 0 && row < m_grid->rowCount();
    // Row -1 or a row off the grid gives an empty table name.
    m_embeds->SetItemTable(listed ? m_grid->Row(row).SourceItem.toStdString() : std::string());
}

void TNToNItemMapController::listEmbeddingCandidates()
{
    if (!m_embeds)
        return;
    showEmbeddings(-1);
    std::vector<std::string> tables;
    for (const TItemMapRow &row : m_grid->Rows())
        tables.push_back(row.SourceItem.toStdString());
    m_embeds->ListItemCandidates(m_source->Schema(), tables);
}

void TNToNItemMapController::SourceChanged()
{
    std::map<QString, TItemMapRow> earlier;
    const std::string schema = m_source->Schema();
    // The former rows are kept only under the same schema; under another schema the stored field
    // maps belong to other tables and are cleared.
    if (schema == m_schema)
        for (const TItemMapRow &row : m_grid->Rows())
            earlier[row.SourceItem] = row;
    else
        fieldsMaps().Clear();
    m_dest->FillChoices();
    std::vector<TItemMapRow> rows = m_source->NewRows();
    for (TItemMapRow &row : rows) {
        // Only the collection is carried over from a former row of the same table; the include
        // flag is not.
        const auto found = earlier.find(row.SourceItem);
        if (found != earlier.end())
            row.DestItem = found->second.DestItem;
    }
    // New and unmapped tables get a proposed collection here.
    offerDestinations(rows, true);
    m_grid->SetRows(rows);
    m_schema = schema;
    // Saved at once so the stored items match the refilled grid before field maps are built.
    SaveOptions();
    listEmbeddingCandidates();
    m_fields->ConfigureUnmapped();
}

void TNToNItemMapController::DestChanged()
{
    m_dest->FillChoices();
    // The current rows are kept, and only their collections are checked against the new choices.
    std::vector<TItemMapRow> rows = m_grid->Rows();
    offerDestinations(rows, true);
    m_grid->SetRows(rows);
    SaveOptions();
    m_fields->ConfigureUnmapped();
}

void TNToNItemMapController::destChosen(int row)
{
    SaveOptions();
    // A row that already has a stored map keeps it.
    if (fieldsMaps().Values(m_grid->Row(row).SourceItem.toStdString()).empty())
        m_fields->ConfigureUnmapped();
}

bool TNToNItemMapController::ValidateOptions()
{
    // The embeddings are checked first, against an empty list.
    if (m_embeds)
        if (const QString problem = m_embeds->Problem(TStringList()); !problem.isEmpty())
            return Reject(controls().grdEmbed, problem);
    const TItemMapModel &model = *m_grid;
    bool any = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!model.Row(row).Include)
            continue;
        any = true;
        // The first included row without a collection is rejected, numbered from 1.
        if (model.Row(row).DestItem.isEmpty())
            return rejectRow(row, QCoreApplication::translate("TItemMapController",
                                                              "please config dest collection #%1")
                                      .arg(row + 1));
    }
    // No included row at all is rejected on row 0.
    if (!any)
        return rejectRow(
            0, QCoreApplication::translate("TItemMapController", "please select collections"));
    // Field maps are checked only for existing collections, after every included row has a
    // collection.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Row(row).Include && !model.ToBeCreated(row) && !validateFieldMaps(row))
            return false;
    return validateUpsertKeys();
}

bool TNToNItemMapController::validateUpsertKeys()
{
    const auto *destSet = m_options->DestSetAs<const TNItemDestSetOptions>();
    const auto *contain =
        destSet ? destSet->ContainAs<const TMongoCollectionsContainOptions>() : nullptr;
    // Only a Load Type of "upsert", in any case, needs the _id check.
    if (!contain || LowerCase(contain->LoadType) != "upsert")
        return true;
    // A collection to be created gets the table's primary key as _id when it runs; an existing
    // one is filled by its map, which must send a column to _id.
    QStringList tables;
    int first = -1;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const TItemMapRow &item = m_grid->Row(row);
        if (!item.Include || m_grid->ToBeCreated(row))
            continue;
        const std::vector<TFieldsMapEntry> entries =
            ParseFieldsMap(fieldsMaps().Values(item.SourceItem.toStdString()));
        if (std::any_of(entries.begin(), entries.end(), [](const TFieldsMapEntry &entry) {
                // A row passes when any included entry's trimmed destination field goes to _id.
                return entry.Include && GoesToId(Trim(entry.DestField));
            }))
            continue;
        tables.append(item.SourceItem);
        if (first < 0)
            first = row;
    }
    if (tables.isEmpty())
        return true;
    // All failing tables are named in one message, and the first of them is selected.
    return rejectRow(first, QCoreApplication::translate(
                                "TItemMapController",
                                "Load Type Upsert replaces each document by its _id, but no "
                                "column of these tables goes to the field _id: %1. Map a column "
                                "to _id with Fields..., or choose another Load Type.")
                                .arg(tables.join(", ")));
}

bool TNToNItemMapController::validateFieldMaps(int row)
{
    const QString table = m_grid->Row(row).SourceItem;
    std::vector<TFieldsMapEntry> entries;
    try {
        // ParseFieldsMap may throw on stored text it cannot read.
        entries = ParseFieldsMap(fieldsMaps().Values(table.toStdString()));
    } catch (const std::exception &) {
        // A stored map that cannot be read is no map: the table's fields are to be mapped.
        entries.clear();
    }
    if (entries.empty())
        return rejectRow(row, QCoreApplication::translate("TItemMapController",
                                                          "please config collection #%1 %2 fields")
                                  .arg(QString::number(row + 1), table));
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        const TFieldsMapEntry &field = entries[entry];
        // An included entry needs both a column and a field; entries are numbered from 1.
        if (field.Include && (field.SourceColumn.empty() || field.DestField.empty()))
            return rejectRow(
                row, QCoreApplication::translate("TItemMapController",
                                                 "please config collection #%1 %2 field #%3 %4")
                         .arg(QString::number(row + 1), table, QString::number(entry + 1),
                              fromStd(field.SourceColumn)));
    }
    return true;
}

void TNToNItemMapController::ConvertFinished()
{
    TItemMapModel &model = *m_grid;
    const TItemMapItems &items = m_options->Items();
    // Without a recorder there are no results; results are taken one per included row, in grid
    // order.
    const std::vector<TItemRunResult> results =
        m_recorder ? m_recorder->Results() : std::vector<TItemRunResult>();
    const auto *destSet = m_options->DestSetAs<const TNItemDestSetOptions>();
    size_t next = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        TItemMapRow value = model.Row(row);
        // Former results are cleared on every row, included or not.
        value.Result = value.ResultDetail = value.Rows = QString();
        if (value.Include) {
            // The stored item at the same index is used only when its source name matches the row.
            const TItemMapItem *item = size_t(row) < items.size() ? &items[size_t(row)] : nullptr;
            // The run named the collection it created after the table.
            if (model.ToBeCreated(row) && item && destSet &&
                fromStd(item->SourceName) == value.SourceItem &&
                QString::fromStdString(item->DestName)
                        .compare(ToBeCreatedDestName, Qt::CaseInsensitive) != 0)
                value.DestItem = fromStd(destSet->Contain().GetDestItemName(item->DestName));
            if (next < results.size()) {
                const TItemRunResult &result = results[next];
                value.Result = fromStd(result.Outcome);
                value.ResultDetail = resultDetail(result);
                value.Rows = result.Counted ? rowsText(result) : QString();
            }
            // Next advances for each included row even after the results run out, so later rows
            // keep empty results.
            ++next;
        }
        // A created collection's name joins the choices before the last entry, so the grid can
        // show it.
        if (!value.DestItem.isEmpty() && !model.DestChoices.contains(value.DestItem))
            model.DestChoices.insert(model.DestChoices.size() - 1, value.DestItem);
        model.SetRow(row, value);
    }
    // The result columns are shown only when the run reported results.
    showResults(!results.empty());
}
