/*
 * Drives the source object tree through the shared TObjectTreeView base: SetFactory reads the
 * schemas, the default schema and whether the server has databases on the source worker, then
 * Refresh reads the chosen schema's tables and views. Each read takes a generation from startRead,
 * and its reply passes through acceptRead before touching the widgets. Choosing a schema renames
 * the root, moves the connection's default database and reads again. The pop-up's table commands
 * stay disabled until a factory is set and, for drop and structure, until a table is selected.
 * Clear drops the factory so late replies and commands find none.
 */
#include "UDBObjectView.h"

#include "UCreateTableDlg.h"
#include "UDBDictionary.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "UNameOrder.h"
#include "UNewTableCreator.h"
#include "UServerWorker.h"
#include "UUniConnection.h"
#include "UUniSqlExecutor.h"
#include "UUserDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

namespace {

// The groups' names as the tree shows them, which is also how the tree finds them.
QString tablesGroup()
{
    return QCoreApplication::translate("TDBObjectView", "Tables");
}

QString viewsGroup()
{
    return QCoreApplication::translate("TDBObjectView", "Views");
}

// The server's "Unknown table": another client dropped the table first.
constexpr unsigned UnknownTableCode = 1051;

// A table that is gone already needs no message: the tree read again shows it gone.
void showDropError(IUserDialogs &dialogs, QWidget &window, const TServerJobResult &result)
{
    // A successful job needs nothing; an aborted one is swallowed silently below.
    if (!result.Failed)
        return;
    try {
        result.RethrowError();
    } catch (const EAbort &) {
    } catch (const EUniError &error) {
        // Only a server error other than the one for a table already gone is shown; every other
        // kind of failure is shown.
        if (error.ErrorCode() != UnknownTableCode)
            dialogs.ShowError(&window, result.Error);
    } catch (...) {
        dialogs.ShowError(&window, result.Error);
    }
}

std::unique_ptr<QAction> makeItem(const char *name, const QString &caption, const QString &hint,
                                  const char *icon)
{
    auto item = std::make_unique<QAction>(TObjectTreeView::Icon(icon), caption);
    item->setObjectName(name);
    item->setStatusTip(hint);
    // Starting disabled; updateTableItems enables them once a factory and a selection allow it.
    item->setEnabled(false);
    return item;
}

} // namespace

TDBObjectView::TDBObjectView(QTreeWidget &tree, QLabel &schemaLabel, QComboBox &schemaList,
                             QMenu &popup, TServerWorker &worker, IUserDialogs &dialogs,
                             TWindowStateStore &windowState, std::function<void()> viewData,
                             QObject *parent)
    : TObjectTreeView(tree, popup, worker, dialogs, std::move(viewData), tr("View Table Data"),
                      "table", "Source", parent),
      m_schemaLabel(schemaLabel), m_schemaList(schemaList), m_windowState(windowState)
{
    InitTableDesignerResources();
    m_createTableItem =
        makeItem("mnuCreateTable", tr("Create Table"), tr("Create New Table"), "table_create");
    m_dropTableItem = makeItem("mnuDropTable", tr("Drop Table"), tr("Drop Table"), "table_drop");
    m_dropTableItem->setShortcut(QKeySequence::Delete);
    m_dropTableItem->setShortcutContext(Qt::WidgetShortcut);
    m_viewTableStructItem = makeItem("mnuViewTableStruct", tr("View Table Struct"),
                                     tr("View Table Struct"), "table_struct");
    // The three table commands go in front of the View Data item of the pop-up.
    popup.insertActions(&ViewDataItem(), {m_createTableItem.get(), m_dropTableItem.get(),
                                          m_viewTableStructItem.get()});
    // Adding the action to the tree with a widget-context shortcut makes Delete drop a table only
    // while the tree has focus.
    m_tree.addAction(m_dropTableItem.get());
    connect(m_createTableItem.get(), &QAction::triggered, this, &TDBObjectView::CreateTable);
    connect(m_dropTableItem.get(), &QAction::triggered, this, &TDBObjectView::DropTable);
    connect(m_viewTableStructItem.get(), &QAction::triggered, this,
            &TDBObjectView::ViewTableStruct);
    connect(&m_tree, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::updateTableItems);
    connect(this, &TObjectTreeView::Refreshed, this, &TDBObjectView::updateTableItems);
    connect(&m_schemaList, &QComboBox::activated, this, &TDBObjectView::schemaChosen);
    // Stays disabled until SetFactory has a connection to list schemas from.
    m_schemaList.setEnabled(false);
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::SetFactory(TDBObjectFactory &factory)
{
    m_factory = &factory;
    m_schemaList.setEnabled(true);
    // The connection is the worker's: the tree shows the database the worker last saw, then
    // the one the first read finds.
    build(m_worker.ConnectionState().Database, "database", {tablesGroup(), viewsGroup()});
    updateTableItems();
    const quint64 generation = startRead();
    // Shared pointers carry the job's results from the worker thread to the reply; the factory is
    // captured by reference and must outlive the job.
    auto schemas = std::make_shared<TStringList>();
    auto defaultSchema = std::make_shared<std::string>();
    auto serverDatabase = std::make_shared<bool>(true);
    m_worker.Post(
        this,
        [&factory, schemas, defaultSchema, serverDatabase] {
            *serverDatabase = factory.GetDictionary().IsServerDatabase();
            *schemas = factory.GetDictionary().GetSchemas();
            *defaultSchema = factory.GetDictionary().GetDefaultSchema();
        },
        [this, generation, schemas, defaultSchema,
         serverDatabase](const TServerJobResult &result) {
            if (!acceptRead(generation, result))
                return;
            // Both the label and the list are hidden when the server has no databases to choose
            // among.
            m_schemaLabel.setVisible(*serverDatabase);
            m_schemaList.setVisible(*serverDatabase);
            if (QTreeWidgetItem *root = m_tree.topLevelItem(0))
                root->setText(0, m_worker.ConnectionState().Database);
            // The tree's contents are read only after the list holds the default schema, since
            // Refresh reads for the list's current text.
            fillSchemas(*schemas, QString::fromStdString(*defaultSchema));
            Refresh();
        });
}

void TDBObjectView::fillSchemas(const TStringList &schemas, const QString &selected)
{
    // The blocker keeps the list's signals quiet while it is emptied and refilled, so a refill
    // does not look like a user's choice.
    const QSignalBlocker blocker(m_schemaList);
    m_schemaList.clear();
    for (const std::string &schema : SortedNames(schemas))
        m_schemaList.addItem(QString::fromStdString(schema));
    const int index = m_schemaList.findText(selected);
    // When the selected name is not among the schemas, the list keeps whichever item it made
    // current while filling.
    if (index >= 0)
        m_schemaList.setCurrentIndex(index);
}

void TDBObjectView::Clear()
{
    // Reset first: replies and commands arriving later test m_factory and do nothing.
    m_factory = nullptr;
    clear();
    updateTableItems();
    const QSignalBlocker blocker(m_schemaList);
    m_schemaList.clear();
    m_schemaList.setEnabled(false);
}

QString TDBObjectView::CurrentSchema() const
{
    return m_schemaList.currentText();
}

void TDBObjectView::Refresh()
{
    if (!m_factory)
        return;
    TDBObjectFactory &factory = *m_factory;
    const quint64 generation = startRead();
    // The schema is copied when the read is posted, so a later change of the list does not alter a
    // job in flight; the newer read's generation decides which reply lands.
    const std::string schema = CurrentSchema().toStdString();
    auto tables = std::make_shared<TStringList>();
    auto views = std::make_shared<TStringList>();
    m_worker.Post(
        this,
        [&factory, schema, tables, views] {
            *tables = factory.GetDictionary().GetTables(schema);
            *views = factory.GetDictionary().GetViews(schema);
        },
        [this, generation, tables, views](const TServerJobResult &result) {
            if (!acceptRead(generation, result))
                return;
            replaceChildren(tablesGroup(), *tables, "table");
            replaceChildren(viewsGroup(), *views, "view");
            finishRead();
        });
}

void TDBObjectView::schemaChosen(int index)
{
    // A negative index means no item; without a factory there is no connection to move.
    if (!m_factory || index < 0)
        return;
    const QString schema = m_schemaList.itemText(index);
    if (QTreeWidgetItem *root = m_tree.topLevelItem(0))
        root->setText(0, schema);
    TDBObjectFactory &factory = *m_factory;
    const std::string name = schema.toStdString();
    // The connection's default database follows the schema, so that statements without a
    // schema name (a SQL window's) go to the schema the tree shows.
    m_worker.Post(
        this, [&factory, name] { factory.GetLogon().SetDatabase(name); },
        [this](const TServerJobResult &result) {
            // Errors are shown only while still logged on and when the job was not aborted.
            if (result.Failed && !result.Aborted() && m_factory)
                m_dialogs.ShowError(m_tree.window(), result.Error);
        });
    // The read names the schema itself, so it does not wait on the default database being moved.
    Refresh();
}

QString TDBObjectView::GetSelectedTable() const
{
    return selectedObject(tablesGroup());
}

QString TDBObjectView::GetSelectedObject() const
{
    return selectedObject();
}

void TDBObjectView::updateTableItems()
{
    m_createTableItem->setEnabled(m_factory != nullptr);
    // Drop and structure need a table: a view or a group node selected keeps them disabled.
    const bool table = m_factory && !GetSelectedTable().isEmpty();
    m_dropTableItem->setEnabled(table);
    m_viewTableStructItem->setEnabled(table);
}

void TDBObjectView::CreateTable()
{
    if (!m_factory)
        return;
    // The guard lets the creator's callback outlive the view: once the view is gone the callback
    // does nothing.
    const QPointer<TDBObjectView> view(this);
    TNewTableCreator(*m_factory, {m_worker, m_dialogs, m_windowState}, *m_tree.window())
        .Run(CurrentSchema(), [view](const QString &) {
            // Read again even without a new table: a failed index leaves its table behind.
            if (view)
                view->Refresh();
        });
}

void TDBObjectView::DropTable()
{
    const QString table = GetSelectedTable();
    // Both commands can be reached by shortcut or pop-up without a table selected, so the message
    // stands in for doing nothing.
    if (!m_factory || table.isEmpty()) {
        m_dialogs.ShowMessage(m_tree.window(), tr("Please select a table."));
        return;
    }
    if (!m_dialogs.Confirm(m_tree.window(), tr("Drop table %1?").arg(table)))
        return;
    TDBObjectFactory &factory = *m_factory;
    m_worker.Post(
        this,
        [&factory, schema = CurrentSchema().toStdString(), name = table.toStdString()] {
            factory.GetSqlExecutor().Execute(
                factory.GetDictionary().GetDropTableStatement(schema, name));
        },
        [this](const TServerJobResult &result) {
            showDropError(m_dialogs, *m_tree.window(), result);
            // The tree is read again whether or not the drop succeeded, so it shows what the
            // server now holds.
            Refresh();
        });
}

void TDBObjectView::ViewTableStruct()
{
    const QString table = GetSelectedTable();
    if (!m_factory || table.isEmpty()) {
        m_dialogs.ShowMessage(m_tree.window(), tr("Please select a table."));
        return;
    }
    TTableStructViewer(*m_factory, {m_worker, m_dialogs, m_windowState}, *m_tree.window())
        .Show(CurrentSchema(), table);
}
