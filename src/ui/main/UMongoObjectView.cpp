/*
 * Shows the target's object tree: a database root with a Collections group, filled by reading
 * collection names on the server worker, and a Drop Collection action placed above View Collection
 * in the popup. m_factory is set by SetFactory and cleared by Clear, and each action and read
 * checks it first. Refresh takes a generation from startRead and hands it back to acceptRead in
 * the reply, which decides whether the result still applies.
 */
#include "UMongoObjectView.h"

#include "UExceptions.h"
#include "UMongoConnection.h"
#include "UMongoObjectFactory.h"
#include "UMongoQueryForm.h"
#include "UMongoWire.h"
#include "UServerWorker.h"
#include "UUserDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The group's name as the tree shows it, which is also how the tree finds it.
QString collectionsGroup()
{
    return QCoreApplication::translate("TMongoObjectView", "Collections");
}

// A collection that is gone already (another client dropped it) needs no message: the tree
// read again shows it gone.
void showDropError(IUserDialogs &dialogs, QWidget &window, const TServerJobResult &result)
{
    // A successful drop needs no message.
    if (!result.Failed)
        return;
    try {
        // Rethrown so the handlers below can pick the message by exception type; an abort shows
        // nothing.
        result.RethrowError();
    } catch (const EAbort &) {
    } catch (const EMongoCommandError &error) {
        // Only the namespace-not-found code is silent; every other command error is shown.
        if (error.Code != NamespaceNotFoundCode)
            dialogs.ShowError(&window, result.Error);
    } catch (...) {
        dialogs.ShowError(&window, result.Error);
    }
}

} // namespace

TMongoObjectView::TMongoObjectView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker,
                                   IUserDialogs &dialogs, std::function<void()> viewData,
                                   QObject *parent)
    : TObjectTreeView(tree, popup, worker, dialogs, std::move(viewData), tr("View Collection"),
                      "collection", "Target", parent),
      m_dropItem(std::make_unique<QAction>(tr("Drop Collection")))
{
    InitQueryWindowResources();
    m_dropItem->setIcon(QIcon(":/icons/query/drop.svg"));
    m_dropItem->setObjectName("mnuDropCollection");
    m_dropItem->setStatusTip(tr("Drop Collection"));
    m_dropItem->setToolTip(tr("Drop Collection"));
    popup.insertAction(&ViewDataItem(), m_dropItem.get());
    connect(m_dropItem.get(), &QAction::triggered, this, &TMongoObjectView::DropCollection);
    // Each change of selection re-enables or disables both actions.
    connect(&m_tree, &QTreeWidget::itemSelectionChanged, this, &TMongoObjectView::updateItems);
    updateItems();
}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::SetFactory(TMongoObjectFactory &factory)
{
    m_factory = &factory;
    // The connection is the worker's: its database as the worker last saw it.
    build(m_worker.ConnectionState().Database, "mongo", {collectionsGroup()});
    updateItems();
    Refresh();
}

void TMongoObjectView::Clear()
{
    m_factory = nullptr;
    clear();
    updateItems();
}

// "Drop Collection" and "View Collection" need a collection.
void TMongoObjectView::updateItems()
{
    // Both actions need a factory and a selected collection.
    const bool collection = m_factory && !GetSelectedCollection().isEmpty();
    m_dropItem->setEnabled(collection);
    ViewDataItem().setEnabled(collection);
}

void TMongoObjectView::DropCollection()
{
    const QString collection = GetSelectedCollection();
    // Checked again here, because the action can be triggered when nothing suitable is selected.
    if (!m_factory || collection.isEmpty()) {
        m_dialogs.ShowMessage(m_tree.window(), tr("Please select a collection."));
        return;
    }
    if (!m_dialogs.Confirm(m_tree.window(), tr("Drop collection %1?").arg(collection)))
        return;
    // Captured by reference for the job, which runs on the worker.
    TMongoConnection &connection = m_factory->GetConnection();
    m_worker.Post(
        this, [&connection, name = collection.toStdString()] { connection.DropCollection(name); },
        [this](const TServerJobResult &result) {
            showDropError(m_dialogs, *m_tree.window(), result);
            // The tree is read again whatever the outcome, so it shows what the server now holds.
            Refresh();
        });
}

void TMongoObjectView::Refresh()
{
    // Before SetFactory or after Clear there is nothing to read.
    if (!m_factory)
        return;
    TMongoObjectFactory &factory = *m_factory;
    const quint64 generation = startRead();
    auto names = std::make_shared<TStringList>();
    m_worker.Post(
        this, [&factory, names] { *names = factory.GetDictionary().GetCollectionNames(); },
        [this, generation, names](const TServerJobResult &result) {
            if (!acceptRead(generation, result))
                return;
            // The root takes the database name current when the reply is handled, which covers a
            // change since build.
            if (QTreeWidgetItem *root = m_tree.topLevelItem(0))
                root->setText(0, m_worker.ConnectionState().Database);
            replaceChildren(collectionsGroup(), *names, "collection");
            finishRead();
        });
}

QString TMongoObjectView::GetSelectedCollection() const
{
    return selectedObject();
}
