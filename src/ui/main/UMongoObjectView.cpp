#include "UMongoObjectView.h"

#include "UMongoObjectFactory.h"
#include "UNameOrder.h"
#include "UObjectTree.h"
#include "UServerWorker.h"
#include "UUserDialogs.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace {

const QString CollectionsGroup = QStringLiteral("Collections");

} // namespace

TMongoObjectView::TMongoObjectView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker,
                                   IUserDialogs &dialogs, std::function<void()> viewData,
                                   QObject *parent)
    : QObject(parent), m_tree(tree), m_popup(popup), m_worker(worker), m_dialogs(dialogs),
      m_viewData(std::move(viewData)),
      m_refreshItem(std::make_unique<QAction>(ObjectTree::Icon("refresh"), "Refresh")),
      m_viewItem(std::make_unique<QAction>(ObjectTree::Icon("collection"), "View Collection"))
{
    m_refreshItem->setObjectName("mnuRefreshTarget");
    m_refreshItem->setStatusTip("Refresh Object Tree");
    m_refreshItem->setShortcut(QKeySequence::Refresh);
    m_refreshItem->setShortcutContext(Qt::WidgetShortcut);
    m_viewItem->setObjectName("mnuViewCollection");
    m_viewItem->setStatusTip("View Collection");
    QAction *first = m_popup.actions().isEmpty() ? nullptr : m_popup.actions().first();
    m_popup.insertActions(first, {m_refreshItem.get(), m_viewItem.get()});
    m_popup.insertSeparator(first);
    m_tree.addAction(m_refreshItem.get());
    connect(m_refreshItem.get(), &QAction::triggered, this, &TMongoObjectView::Refresh);
    connect(m_viewItem.get(), &QAction::triggered, this, [this] { m_viewData(); });
    connect(&m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!GetSelectedCollection().isEmpty())
            m_viewData();
    });
    connect(&m_tree, &QWidget::customContextMenuRequested, this, &TMongoObjectView::showPopup);
    setItemsEnabled(false);
}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::setItemsEnabled(bool enabled)
{
    m_refreshItem->setEnabled(enabled);
    m_viewItem->setEnabled(enabled);
}

void TMongoObjectView::SetFactory(TMongoObjectFactory &factory)
{
    m_factory = &factory;
    ObjectTree::Build(m_tree, QString::fromStdString(factory.GetDictionary().GetDatabaseName()),
                      ObjectTree::Icon("mongo"), {CollectionsGroup});
    setItemsEnabled(true);
    Refresh();
}

void TMongoObjectView::Clear()
{
    ++m_generation;
    m_factory = nullptr;
    m_tree.unsetCursor();
    m_tree.clear();
    setItemsEnabled(false);
}

void TMongoObjectView::Refresh()
{
    if (!m_factory)
        return;
    TMongoObjectFactory &factory = *m_factory;
    const quint64 generation = ++m_generation;
    auto names = std::make_shared<TStringList>();
    m_tree.setCursor(Qt::BusyCursor);
    m_worker.Post(
        this, [&factory, names] { *names = factory.GetDictionary().GetCollectionNames(); },
        [this, generation, names](const TServerJobResult &result) {
            if (generation != m_generation)
                return;
            m_tree.unsetCursor();
            if (result.Failed) {
                m_dialogs.ShowError(m_tree.window(), result.Error);
                emit Refreshed();
                return;
            }
            if (QTreeWidgetItem *group = ObjectTree::Group(m_tree, CollectionsGroup))
                ObjectTree::ReplaceChildren(*group, SortedNames(*names),
                                            ObjectTree::Icon("collection"));
            m_tree.expandAll();
            m_tree.scrollToTop();
            emit Refreshed();
        });
}

QString TMongoObjectView::GetSelectedCollection() const
{
    return ObjectTree::SelectedObject(m_tree);
}

void TMongoObjectView::showPopup(const QPoint &position)
{
    if (QTreeWidgetItem *item = m_tree.itemAt(position))
        m_tree.setCurrentItem(item);
    m_popup.popup(m_tree.viewport()->mapToGlobal(position));
}
