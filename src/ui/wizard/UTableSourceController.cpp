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
    TPartUIPackage::Bind(form);
    lblSourceSchema = controls.lblSourceSchema;
    cbbSourceSchema = controls.cbbSourceSchema;
    chkShowViews = controls.chkShowViews;
}

void TSourceTableUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TOpenTableDlg>(form));
}

void TSourceTableUIPackage::Bind(TOpenTableDlg &page)
{
    TPartUIPackage::Bind(page);
    lblSourceTable = page.Controls().lblSourceTable;
    cbbSourceTable = page.Controls().cbbSourceTable;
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

TSourceSchemaView::TSourceSchemaView(TWizardEnvironment &environment,
                                     TSourceSchemaUIPackage &package)
    : TDataConvertView(environment), Package(package)
{
    RegisterEventControl(Package.cbbSourceSchema);
    RegisterEventControl(Package.chkShowViews);
    QObject::connect(Package.cbbSourceSchema, &QComboBox::currentTextChanged,
                     Package.cbbSourceSchema, [this] { DoChange(Package.cbbSourceSchema); });
    QObject::connect(Package.chkShowViews, &QCheckBox::toggled, Package.chkShowViews,
                     [this] { DoChange(Package.chkShowViews); });
    auto schemas = std::make_shared<TStringList>();
    auto current = std::make_shared<std::string>();
    TDBDictionary &dictionary = environment.Source.GetDictionary();
    environment.Ask(
        Package.Form(), environment.SourceWorker,
        [&dictionary, schemas, current] {
            *schemas = dictionary.GetSchemas();
            *current = dictionary.GetDefaultSchema();
        },
        [this, schemas, current] {
            TFillingView filling(*this);
            Package.cbbSourceSchema->addItems(toQStringList(*schemas));
            Package.cbbSourceSchema->setCurrentIndex(
                Package.cbbSourceSchema->findText(QString::fromStdString(*current)));
            const bool hasSchemas = !schemas->IsEmpty();
            Package.lblSourceSchema->setVisible(hasSchemas);
            Package.cbbSourceSchema->setVisible(hasSchemas);
        });
}

QString TSourceSchemaView::Schema() const
{
    return Package.cbbSourceSchema->currentIndex() < 0 ? QString()
                                                       : Package.cbbSourceSchema->currentText();
}

bool TSourceSchemaView::ShowViews() const
{
    return Package.chkShowViews->isChecked();
}

bool TSourceSchemaView::SelectSchema(const QString &schema)
{
    const int index = Package.cbbSourceSchema->findText(schema);
    if (index < 0)
        return false;
    Package.cbbSourceSchema->setCurrentIndex(index);
    return true;
}

bool TSourceSchemaView::Validate()
{
    if (Package.cbbSourceSchema->count() > 0 && Package.cbbSourceSchema->currentIndex() < 0)
        return Reject(Package.cbbSourceSchema, "choice or input schema name");
    return true;
}

void TSourceSchemaController::InitUI()
{
    auto &package = CastOrFail<TSourceSchemaUIPackage>(UIPackage(), "TPartUIPackage",
                                                       "TSourceSchemaUIPackage");
    SetView(std::make_unique<TSourceSchemaView>(Environment(), package));
}

TSourceSchemaView &TSourceSchemaController::SchemaView() const
{
    return static_cast<TSourceSchemaView &>(*View());
}

void TSourceSchemaController::SaveOptions()
{
    m_options->Schema = SchemaView().Schema().toStdString();
    m_options->ShowViews = SchemaView().ShowViews();
}

void TSourceSchemaController::LoadOptions()
{
    TSourceSchemaView &view = SchemaView();
    TFillingView filling(view);
    const QString schema = QString::fromStdString(m_options->Schema);
    if (!schema.isEmpty() && !view.SelectSchema(schema))
        Environment().Dialogs.ShowMessage(
            Page(), QCoreApplication::translate("TTableSourceController",
                                                "Source DB Schema: \"%1\" not exists.")
                        .arg(schema));
    view.Package.chkShowViews->setChecked(m_options->ShowViews);
}

void TSourceSchemaController::SetModel(TDataConvertModel *model)
{
    m_options =
        &CastOrFail<TSourceSchemaOptions>(model, "TDataConvertModel", "TSourceSchemaOptions");
    TDataConvertController::SetModel(model);
}

TSourceTableView::TSourceTableView(TWizardEnvironment &environment, TSourceTableUIPackage &package)
    : TDataConvertView(environment), Package(package)
{
    RegisterEventControl(Package.cbbSourceTable);
    QObject::connect(Package.cbbSourceTable, &QComboBox::currentTextChanged,
                     Package.cbbSourceTable, [this] { DoChange(Package.cbbSourceTable); });
}

QString TSourceTableView::Table() const
{
    return Package.cbbSourceTable->currentIndex() < 0 ? QString()
                                                      : Package.cbbSourceTable->currentText();
}

void TSourceTableView::FillTables(const QStringList &tables, const QString &select)
{
    TFillingView filling(*this);
    Package.cbbSourceTable->clear();
    Package.cbbSourceTable->addItems(tables);
    SelectTable(select);
}

bool TSourceTableView::SelectTable(const QString &table)
{
    TFillingView filling(*this);
    const int index = table.isEmpty() ? -1 : Package.cbbSourceTable->findText(table);
    Package.cbbSourceTable->setCurrentIndex(index);
    return index >= 0;
}

bool TSourceTableView::Validate()
{
    if (Table().isEmpty())
        return Reject(Package.cbbSourceTable, "choice or input table name");
    return true;
}

void TSourceTableController::InitUI()
{
    auto &package =
        CastOrFail<TSourceTableUIPackage>(UIPackage(), "TPartUIPackage", "TSourceTableUIPackage");
    SetView(std::make_unique<TSourceTableView>(Environment(), package));
}

TSourceTableView &TSourceTableController::TableView() const
{
    return static_cast<TSourceTableView &>(*View());
}

void TSourceTableController::RefreshTables(const std::string &schema, bool showViews,
                                           std::function<void()> then)
{
    auto objects = std::make_shared<TStringList>();
    TDBDictionary &dictionary = Environment().Source.GetDictionary();
    Environment().Ask(
        Page(), Environment().SourceWorker,
        [&dictionary, objects, schema, showViews] {
            *objects = dictionary.GetTables(schema);
            if (showViews)
                objects->AddStrings(dictionary.GetViews(schema));
        },
        [this, objects, then] {
            TableView().FillTables(toQStringList(*objects), TableView().Table());
            if (then)
                then();
        });
}

void TSourceTableController::SaveOptions()
{
    m_options->Table = TableView().Table().toStdString();
}

void TSourceTableController::LoadOptions()
{
    RefreshTables(m_options->Schema, m_options->ShowViews, [this] {
        const QString table = QString::fromStdString(m_options->Table);
        if (!TableView().SelectTable(table) && !table.isEmpty())
            Environment().Dialogs.ShowMessage(
                Page(), QCoreApplication::translate("TTableSourceController",
                                                    "Source DB Table: \"%1\" not exists.")
                            .arg(table));
    });
}

void TSourceTableController::SetModel(TDataConvertModel *model)
{
    m_options =
        &CastOrFail<TSourceTableOptions>(model, "TDataConvertModel", "TSourceTableOptions");
    TDataConvertController::SetModel(model);
}

TTableSourceController::TTableSourceController()
    : m_schema(std::make_unique<TSourceSchemaController>()),
      m_table(std::make_unique<TSourceTableController>())
{
    AddSubController(m_schema.get());
    AddSubController(m_table.get());
    m_schema->OnChange = [this](QObject *sender) { schemaChanged(sender); };
    m_table->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

TTableSourceController::~TTableSourceController() = default;

void TTableSourceController::InitUIForSubControllers()
{
    auto &package = CastOrFail<TTableSourceUIPackage>(UIPackage(), "TSourceUIPackage",
                                                      "TTableSourceUIPackage");
    m_schema->Init(&package.Schema());
    m_table->Init(&package.Table());
    // The schemas are listed once the server has answered.
    Environment().Then([this] {
        m_table->RefreshTables(m_schema->SchemaView().Schema().toStdString(),
                               m_schema->SchemaView().ShowViews());
    });
}

void TTableSourceController::SetModel(TDataConvertModel *model)
{
    m_options =
        &CastOrFail<TTableSourceOptions>(model, "TDataConvertModel", "TTableSourceOptions");
    TSourceController::SetModel(model);
    m_schema->SetModel(m_options->SchemaOptions.get());
    m_table->SetModel(m_options->TableOptions.get());
}

void TTableSourceController::SaveOptions()
{
    m_options->SetSchemaName(m_options->SchemaOptions->Schema);
    m_options->TableOptions->ShowViews = m_options->SchemaOptions->ShowViews;
    m_options->SetTableName(m_options->TableOptions->Table);
}

void TTableSourceController::SetSourceItem(const std::string &name)
{
    m_table->TableView().SelectTable(QString::fromStdString(name));
    m_table->ViewChanged(nullptr);
}

void TTableSourceController::RefreshModel()
{
    if (!m_options->TableName().empty()) {
        TSourceController::RefreshModel();
        return;
    }
    m_options->OriginColumnNames.Clear();
    m_options->SampleRows.clear();
}

void TTableSourceController::schemaChanged(QObject *sender)
{
    QPointer<QObject> guarded(sender);
    m_table->RefreshTables(m_options->SchemaOptions->Schema, m_options->SchemaOptions->ShowViews,
                           [this, guarded] {
                               m_table->SaveOptions();
                               ViewChanged(guarded.data());
                           });
}
