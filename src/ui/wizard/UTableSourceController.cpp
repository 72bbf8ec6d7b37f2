/*
 * Binds the schema and table choices to either of two pages, and joins them into the table source
 * area. TTableSourceController owns a schema controller and a table controller, gives each its own
 * options in SetModel and its package in InitUIForSubControllers, then fills the table list once
 * the environment is ready. A schema change refills the table list asynchronously, saves the table
 * and reports the change. The area's SaveOptions copies the two parts' options into the table
 * source options. Each dictionary read goes through Environment().Ask: the first callback queries,
 * the second fills controls, and shared_ptr results carry data between them.
 */
#include "UTableSourceController.h"

#include "ui_UOpenTableDlg.h"
#include "ui_USelectSourceDBSchemaDlg.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "USourceSubOptions.h"
#include "UTableSourceOptions.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Each std::string is converted with QString::fromStdString, as UTF-8.
QStringList toQStringList(const TStringList &list)
{
    QStringList result;
    for (const std::string &line : list)
        result.append(QString::fromStdString(line));
    return result;
}

} // namespace

void TSourceSchemaUIPackage::Bind(QWidget &form)
{
    // The set page is told apart by qobject_cast; any other form is taken as the table page.
    if (auto *set = qobject_cast<TSelectSourceDBSchemaDlg *>(&form))
        Bind(*set);
    else
        Bind(PageAs<TOpenTableDlg>(form));
}

void TSourceSchemaUIPackage::Bind(TOpenTableDlg &page)
{
    bindControls(page, page.Controls());
}

void TSourceSchemaUIPackage::Bind(TSelectSourceDBSchemaDlg &page)
{
    bindControls(page, page.Controls());
}

// Both pages name the schema choice's controls alike.
template <typename TControls>
void TSourceSchemaUIPackage::bindControls(QWidget &form, const TControls &controls)
{
    // The base binding comes first, then the three schema controls are taken from whichever page's
    // controls were passed.
    TPartUIPackage::Bind(form);
    lblSourceSchema = controls.lblSourceSchema;
    cbbSourceSchema = controls.cbbSourceSchema;
    chkShowViews = controls.chkShowViews;
}

void TTableSourceUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TOpenTableDlg>(form));
}

void TTableSourceUIPackage::Bind(TOpenTableDlg &page)
{
    TSourceUIPackage::Bind(page);
    m_schema.Bind(page);
    m_table.Bind(page);
}

void TTableSourceUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TSourceUIPackage::SetEnvironment(environment);
    m_schema.SetEnvironment(environment);
    m_table.SetEnvironment(environment);
}

void TSourceSchemaController::Init(TSourceSchemaUIPackage &package)
{
    // m_package is set before the base Init, because InitUI throws EInvalidOperation when it is
    // null.
    m_package = &package;
    TDataConvertController::Init(&package);
}

void TSourceSchemaController::SetOptions(TSourceSchemaOptions &options)
{
    m_options = &options;
    SetModel(&options);
}

void TSourceSchemaController::InitUI()
{
    if (!m_package)
        throw EInvalidOperation(ClassName() + " is bound through its typed package");
    TSourceSchemaUIPackage &package = *m_package;
    // The lambdas read m_package when they fire, not when connected, so both controls report
    // through ControlChanged.
    RegisterEventControl(package.cbbSourceSchema);
    RegisterEventControl(package.chkShowViews);
    QObject::connect(package.cbbSourceSchema, &QComboBox::currentTextChanged,
                     package.cbbSourceSchema,
                     [this] { ControlChanged(m_package->cbbSourceSchema); });
    QObject::connect(package.chkShowViews, &QCheckBox::toggled, package.chkShowViews,
                     [this] { ControlChanged(m_package->chkShowViews); });
    // The results live in shared_ptrs so both callbacks hold them for however long the read takes.
    auto schemas = std::make_shared<TStringList>();
    auto current = std::make_shared<std::string>();
    TWizardEnvironment &environment = Environment();
    TDBDictionary &dictionary = environment.Source.GetDictionary();
    environment.Ask(
        package.Form(), environment.SourceWorker,
        [&dictionary, schemas, current] {
            *schemas = dictionary.GetSchemas();
            *current = dictionary.GetDefaultSchema();
        },
        [this, schemas, current] {
            // The filling guard spans the whole fill, including the change signals addItems and
            // setCurrentIndex raise.
            TFillingControls filling(*this);
            QComboBox &choice = *m_package->cbbSourceSchema;
            choice.addItems(toQStringList(*schemas));
            // findText returns -1 when the default schema is not listed, leaving no schema
            // selected.
            choice.setCurrentIndex(choice.findText(QString::fromStdString(*current)));
            // With no schemas, the label and combo are hidden; ValidateControls then passes
            // because the list is empty.
            const bool hasSchemas = !schemas->IsEmpty();
            m_package->lblSourceSchema->setVisible(hasSchemas);
            choice.setVisible(hasSchemas);
        });
}

QString TSourceSchemaController::Schema() const
{
    // No selection gives an empty string, even if the box shows typed text.
    return m_package->cbbSourceSchema->currentIndex() < 0
               ? QString()
               : m_package->cbbSourceSchema->currentText();
}

bool TSourceSchemaController::ShowViews() const
{
    return m_package->chkShowViews->isChecked();
}

bool TSourceSchemaController::SelectSchema(const QString &schema)
{
    const int index = m_package->cbbSourceSchema->findText(schema);
    if (index < 0)
        return false;
    m_package->cbbSourceSchema->setCurrentIndex(index);
    return true;
}

bool TSourceSchemaController::ValidateControls()
{
    // An empty list means the source has no schemas and is accepted; a non-empty list needs a
    // selection.
    if (m_package->cbbSourceSchema->count() > 0 && m_package->cbbSourceSchema->currentIndex() < 0)
        return Reject(
            m_package->cbbSourceSchema,
            QCoreApplication::translate("TTableSourceController", "choice or input schema name"));
    return true;
}

void TSourceSchemaController::SaveOptions()
{
    m_options->Schema = Schema().toStdString();
    m_options->ShowViews = ShowViews();
}

void TSourceSchemaController::LoadOptions()
{
    TFillingControls filling(*this);
    const QString schema = QString::fromStdString(m_options->Schema);
    // An empty saved schema is skipped silently. A named one that is not listed raises a message
    // and leaves the current selection.
    if (!schema.isEmpty() && !SelectSchema(schema))
        Environment().Dialogs.ShowMessage(
            Page(), QCoreApplication::translate("TTableSourceController",
                                                "Source DB Schema: \"%1\" not exists.")
                        .arg(schema));
    m_package->chkShowViews->setChecked(m_options->ShowViews);
}

void TSourceTableController::Init(TSourceTableUIPackage &package)
{
    m_package = &package;
    TDataConvertController::Init(&package);
}

void TSourceTableController::SetOptions(TSourceTableOptions &options)
{
    m_options = &options;
    SetModel(&options);
}

void TSourceTableController::InitUI()
{
    if (!m_package)
        throw EInvalidOperation(ClassName() + " is bound through its typed package");
    // Only the table combo is registered; its text changes are reported through ControlChanged.
    RegisterEventControl(m_package->Controls().cbbSourceTable);
    QObject::connect(m_package->Controls().cbbSourceTable, &QComboBox::currentTextChanged,
                     m_package->Controls().cbbSourceTable,
                     [this] { ControlChanged(m_package->Controls().cbbSourceTable); });
}

QString TSourceTableController::Table() const
{
    return m_package->Controls().cbbSourceTable->currentIndex() < 0
               ? QString()
               : m_package->Controls().cbbSourceTable->currentText();
}

void TSourceTableController::FillTables(const QStringList &tables, const QString &select)
{
    TFillingControls filling(*this);
    // The list is cleared and refilled under the filling guard, then the select name is looked up
    // in the new list.
    m_package->Controls().cbbSourceTable->clear();
    m_package->Controls().cbbSourceTable->addItems(tables);
    SelectTable(select);
}

bool TSourceTableController::SelectTable(const QString &table)
{
    TFillingControls filling(*this);
    // An empty name skips the search and clears the selection, so SelectTable("") returns false.
    const int index = table.isEmpty() ? -1 : m_package->Controls().cbbSourceTable->findText(table);
    m_package->Controls().cbbSourceTable->setCurrentIndex(index);
    return index >= 0;
}

bool TSourceTableController::ValidateControls()
{
    // This also rejects a typed name that is not selected from the list, since Table() is empty
    // then.
    if (Table().isEmpty())
        return Reject(
            m_package->Controls().cbbSourceTable,
            QCoreApplication::translate("TTableSourceController", "choice or input table name"));
    return true;
}

void TSourceTableController::RefreshTables(const std::string &schema, bool showViews,
                                           std::function<void()> then)
{
    auto objects = std::make_shared<TStringList>();
    TDBDictionary &dictionary = Environment().Source.GetDictionary();
    // The list waits (the box's busy cursor shows it) and takes keys meanwhile.
    Environment().Ask(
        m_package->Controls().cbbSourceTable, Environment().SourceWorker,
        [&dictionary, objects, schema, showViews] {
            *objects = dictionary.GetTables(schema);
            // Views are appended after the tables, so they follow them in the list.
            if (showViews)
                objects->AddStrings(dictionary.GetViews(schema));
        },
        [this, objects, then] {
            // Table() is evaluated before FillTables clears the box, so the chosen table stays
            // selected if the new list still holds it.
            FillTables(toQStringList(*objects), Table());
            if (then)
                then();
        });
}

void TSourceTableController::SaveOptions()
{
    m_options->Table = Table().toStdString();
}

void TSourceTableController::LoadOptions()
{
    // The saved table is selected only after its schema's list arrives. A missing name raises a
    // message, while an empty one just clears the selection.
    RefreshTables(m_options->Schema, m_options->ShowViews, [this] {
        const QString table = QString::fromStdString(m_options->Table);
        if (!SelectTable(table) && !table.isEmpty())
            Environment().Dialogs.ShowMessage(
                Page(), QCoreApplication::translate("TTableSourceController",
                                                    "Source DB Table: \"%1\" not exists.")
                            .arg(table));
    });
}

TTableSourceController::TTableSourceController()
    : m_schema(std::make_unique<TSourceSchemaController>()),
      m_table(std::make_unique<TSourceTableController>())
{
    // A schema change goes through schemaChanged so the table list is refilled before reporting,
    // while a table change is reported directly.
    AddSubController(m_schema.get());
    AddSubController(m_table.get());
    m_schema->OnChange = [this](QObject *sender) { schemaChanged(sender); };
    m_table->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

TTableSourceController::~TTableSourceController() = default;

void TTableSourceController::InitUIForSubControllers()
{
    // Each part is initialised with its own part of the area's package.
    m_schema->Init(m_package->Schema());
    m_table->Init(m_package->Table());
    // The schemas are listed once the server has answered.
    Environment().Then([this] {
        // This refill uses whatever the schema combo shows when the environment is ready; it
        // passes no then, so nothing is saved or reported.
        m_table->RefreshTables(m_schema->Schema().toStdString(), m_schema->ShowViews());
    });
}

void TTableSourceController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    // The table source options must already hold both sub-options; they are dereferenced
    // unchecked.
    m_schema->SetOptions(*m_options->SchemaOptions);
    m_table->SetOptions(*m_options->TableOptions);
}

void TTableSourceController::SaveOptions()
{
    // The parts save into their own options, and here those values move to the area's options.
    // ShowViews is copied across so a later table LoadOptions lists views as the schema part
    // asked.
    m_options->SetSchemaName(m_options->SchemaOptions->Schema);
    m_options->TableOptions->ShowViews = m_options->SchemaOptions->ShowViews;
    m_options->SetTableName(m_options->TableOptions->Table);
}

void TTableSourceController::SetSourceItem(const std::string &name)
{
    // The result is ignored: an unknown name leaves no table selected, and the change is still
    // reported, with no sender.
    m_table->SelectTable(QString::fromStdString(name));
    m_table->ViewChanged(nullptr);
}

void TTableSourceController::RefreshModel()
{
    // A chosen table is read by the base refresh. Otherwise the columns and sample rows are
    // emptied, so the preview is blank.
    if (!m_options->TableName().empty()) {
        TSourceController::RefreshModel();
        return;
    }
    m_options->OriginColumnNames.Clear();
    m_options->SampleRows.clear();
}

void TTableSourceController::schemaChanged(QObject *sender)
{
    // The sender may be destroyed before the table list arrives; the QPointer then gives null
    // instead of a dangling pointer.
    QPointer<QObject> guarded(sender);
    m_table->RefreshTables(m_options->SchemaOptions->Schema, m_options->SchemaOptions->ShowViews,
                           [this, guarded] {
                               // The table is saved after the refill, possibly as empty if it left
                               // the list, so the options match the page before the change is
                               // reported.
                               m_table->SaveOptions();
                               ViewChanged(guarded.data());
                           });
}
