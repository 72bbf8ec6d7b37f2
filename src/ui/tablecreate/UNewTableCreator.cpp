/*
 * Opens the table designer for the source connection, either to create a new table (Run) or to
 * show an existing one read-only (Show). Both first build a creator of the source's kind on the
 * GUI thread; if that throws, they show the error and stop. They then post a worker job that reads
 * the schema choice, plus the table design for Show, from the source's dictionary. The designer
 * opens in the job's completion. Run passes finished the created table's trimmed name, or an empty
 * string after an error, an abort or a close without creating.
 */
#include "UNewTableCreator.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "UServerWorker.h"
#include "UTableCreateClasses.h"
#include "UTableCreator.h"
#include "UUniSqlExecutor.h"
#include "UUserDialogs.h"

namespace {

// The designer over the window, freed when it closes.
TCreateTableDlg *openDesigner(const TDesignerServices &services, QWidget &window,
                              std::shared_ptr<TTableCreator> creator, const TSchemaChoice &schemas,
                              const TTableDesign &design, bool readOnly)
{
    // Parented to the window and deleted on close, so the returned pointer is only good until the
    // dialog closes.
    auto *dialog = new TCreateTableDlg(services, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetCreator(std::move(creator));
    dialog->SetSchemas(schemas);
    dialog->LoadTableDesign(design);
    // Read-only is applied after the design is loaded; it also sets the title and locks the
    // controls.
    dialog->SetReadOnly(readOnly);
    // open() returns at once; callers learn the outcome through the dialog's finished signal.
    dialog->open();
    return dialog;
}

// The creator of the source's kind, running its statements with the source's executor.
std::shared_ptr<TTableCreator> makeSourceTableCreator(TDBObjectFactory &factory)
{
    // Run and Show catch the Exception this may throw and report it instead of opening the
    // designer.
    return MakeTableCreator(factory.GetDBKind(), &factory.GetSqlExecutor());
}

} // namespace

TNewTableCreator::TNewTableCreator(TDBObjectFactory &factory, const TDesignerServices &services,
                                   QWidget &window)
    : m_factory(factory), m_services(services), m_window(window)
{}

void TNewTableCreator::Run(const QString &schema, TFinished finished)
{
    std::shared_ptr<TTableCreator> creator;
    try {
        creator = makeSourceTableCreator(m_factory);
    } catch (const Exception &error) {
        m_services.Dialogs.ShowError(&m_window, QString::fromStdString(error.Message()));
        finished(QString());
        return;
    }
    TDBDictionary &dictionary = m_factory.GetDictionary();
    // The job writes this shared choice on the worker, and the completion reads it afterwards.
    auto schemas = std::make_shared<TSchemaChoice>();
    // Copies for the completion, which runs after Run has returned. The dictionary is captured by
    // reference, so the factory must outlive the job.
    const TDesignerServices services = m_services;
    QWidget *window = &m_window;
    m_services.Worker.Post(
        window,
        [&dictionary, schemas, preferred = schema.toStdString()] {
            *schemas = ReadSchemaChoice(dictionary, preferred);
        },
        [services, window, creator, schemas, finished](const TServerJobResult &result) {
            if (result.Failed) {
                if (!result.Aborted())
                    services.Dialogs.ShowError(window, result.Error);
                finished(QString());
                return;
            }
            TCreateTableDlg *dialog =
                openDesigner(services, *window, creator, *schemas, TTableDesign(), false);
            // The window is the context object, so this handler is dropped if the window is
            // destroyed first.
            QObject::connect(dialog, &QDialog::finished, window, [dialog, finished] {
                // A cancel or a failed create leaves Created false, so finished gets an empty
                // string.
                finished(dialog->Created() ? dialog->GetTableName() : QString());
            });
        });
}

TTableStructViewer::TTableStructViewer(TDBObjectFactory &factory,
                                       const TDesignerServices &services, QWidget &window)
    : m_factory(factory), m_services(services), m_window(window)
{}

void TTableStructViewer::Show(const QString &schema, const QString &table)
{
    std::shared_ptr<TTableCreator> creator;
    try {
        creator = makeSourceTableCreator(m_factory);
    } catch (const Exception &error) {
        m_services.Dialogs.ShowError(&m_window, QString::fromStdString(error.Message()));
        return;
    }
    TDBDictionary &dictionary = m_factory.GetDictionary();
    // Read-only, the schema list only says where the table is. The dictionary asks the
    // connection, so the worker reads whether there are schemas at all.
    auto schemas = std::make_shared<TSchemaChoice>();
    // The only entry is the table's own schema, which shows where the table lives; read-only mode
    // disables the box.
    schemas->Schemas.Add(schema.toStdString());
    schemas->Selected = schema.toStdString();
    auto design = std::make_shared<TTableDesign>();
    const TDesignerServices services = m_services;
    QWidget *window = &m_window;
    m_services.Worker.Post(
        window,
        [&dictionary, creator, design, schemas, schemaName = schema.toStdString(),
         tableName = table.toStdString()] {
            schemas->Visible = dictionary.IsServerDatabase();
            *design = ReadTableDesign(dictionary, schemaName, tableName, *creator);
        },
        [services, window, creator, schemas, design](const TServerJobResult &result) {
            if (result.Failed) {
                if (!result.Aborted())
                    services.Dialogs.ShowError(window, result.Error);
            } else {
                // Show has no callback: the read-only designer is only viewed and closed.
                openDesigner(services, *window, creator, *schemas, *design, true);
            }
        });
}
