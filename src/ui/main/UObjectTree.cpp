/*
 * Lays out and refreshes an object tree shared by both sides. The constructor puts Refresh, the
 * view-data action and a separator at the head of the pop-up menu, and wires the menu, the
 * shortcut and double clicks. A subclass calls build to lay out the root and its groups, and
 * startRead before a catalogue read on the worker. When the result arrives it calls acceptRead,
 * then replaceChildren for each group and finishRead. A generation counter, raised by startRead
 * and clear, lets acceptRead drop every result but the latest read's. The actions are disabled
 * until build runs and again after clear.
 */
#include "UObjectTree.h"

#include "UNameOrder.h"
#include "UServerWorker.h"
#include "UUserDialogs.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace {

enum TLevel
{
    RootLevel = 0,
    GroupLevel = 1,
    ObjectLevel = 2
};

// Counts ancestors by walking parent links: the root has none (0), a group one (1), an object
// under a group two (2).
int levelOf(const QTreeWidgetItem *item)
{
    int level = 0;
    for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

} // namespace

QIcon TObjectTreeView::Icon(const char *name)
{
    // Icons come from the resource file by name, so "folder" loads ":/icons/folder.svg".
    return QIcon(QString(":/icons/%1.svg").arg(name));
}

TObjectTreeView::TObjectTreeView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker,
                                 IUserDialogs &dialogs, std::function<void()> viewData,
                                 const QString &viewDataCaption, const char *viewDataIcon,
                                 const char *objectPrefix, QObject *parent)
    : QObject(parent), m_tree(tree), m_worker(worker), m_dialogs(dialogs), m_popup(popup),
      m_viewData(std::move(viewData)),
      m_refreshItem(std::make_unique<QAction>(Icon("refresh"), tr("Refresh"))),
      m_viewDataItem(std::make_unique<QAction>(Icon(viewDataIcon), viewDataCaption))
{
    // The prefix keeps each tree's action names apart: "mnuRefresh" or "mnuViewData" followed by
    // it.
    m_refreshItem->setObjectName(QString("mnuRefresh") + objectPrefix);
    m_refreshItem->setStatusTip(tr("Refresh Object Tree"));
    m_refreshItem->setShortcut(QKeySequence::Refresh);
    // The refresh key answers only while the tree itself has focus; adding the action to the tree
    // below is what makes it live there.
    m_refreshItem->setShortcutContext(Qt::WidgetShortcut);
    m_viewDataItem->setObjectName(QString("mnuViewData") + objectPrefix);
    m_viewDataItem->setStatusTip(viewDataCaption);
    // Inserting before the menu's first action (or appending to an empty menu) puts the tree's own
    // items and a separator ahead of whatever the menu already held.
    QAction *first = m_popup.actions().isEmpty() ? nullptr : m_popup.actions().first();
    m_popup.insertActions(first, {m_refreshItem.get(), m_viewDataItem.get()});
    m_popup.insertSeparator(first);
    m_tree.addAction(m_refreshItem.get());
    connect(m_refreshItem.get(), &QAction::triggered, this, [this] { Refresh(); });
    connect(m_viewDataItem.get(), &QAction::triggered, this, [this] { m_viewData(); });
    connect(&m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Only an object node opens data on a double click; root and group nodes do nothing.
        if (!selectedObject().isEmpty())
            m_viewData();
    });
    connect(&m_tree, &QWidget::customContextMenuRequested, this, &TObjectTreeView::showPopup);
    setItemsEnabled(false);
}

TObjectTreeView::~TObjectTreeView() = default;

void TObjectTreeView::setItemsEnabled(bool enabled)
{
    m_refreshItem->setEnabled(enabled);
    m_viewDataItem->setEnabled(enabled);
}

void TObjectTreeView::build(const QString &database, const char *rootIcon,
                            const QStringList &groups)
{
    m_tree.clear();
    auto *root = new QTreeWidgetItem(&m_tree, QStringList{database});
    root->setIcon(0, Icon(rootIcon));
    for (const QString &name : groups) {
        auto *group = new QTreeWidgetItem(root, QStringList{name});
        group->setIcon(0, Icon("folder"));
        // The indicator shows an expand arrow on each group before its objects are read.
        group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    root->setExpanded(true);
    setItemsEnabled(true);
}

void TObjectTreeView::clear()
{
    // Raising the generation makes any read still running stale; the busy cursor goes here because
    // that read's acceptRead returns before it would unset it.
    ++m_generation;
    m_tree.unsetCursor();
    m_tree.clear();
    setItemsEnabled(false);
}

quint64 TObjectTreeView::startRead()
{
    m_tree.setCursor(Qt::BusyCursor);
    // For example, reads numbered 3 and then 4: when 3's answer comes, m_generation is 4, so it is
    // dropped and the cursor stays for read 4.
    return ++m_generation;
}

bool TObjectTreeView::acceptRead(quint64 generation, const TServerJobResult &result)
{
    if (generation != m_generation)
        return false;
    m_tree.unsetCursor();
    if (!result.Failed)
        return true;
    // An aborted job shows no error, but, like any failed read, still ends with Refreshed.
    if (!result.Aborted())
        m_dialogs.ShowError(m_tree.window(), result.Error);
    emit Refreshed();
    return false;
}

void TObjectTreeView::replaceChildren(const QString &group, const TStringList &names,
                                      const char *icon)
{
    const QTreeWidgetItem *root = m_tree.topLevelItem(0);
    // Only the first top-level item is searched; with no root, as after clear, nothing changes.
    // Every group whose text matches has its old children deleted and gets the names in sorted
    // order.
    for (int index = 0; root && index < root->childCount(); ++index) {
        QTreeWidgetItem *node = root->child(index);
        if (node->text(0) != group)
            continue;
        qDeleteAll(node->takeChildren());
        QList<QTreeWidgetItem *> items;
        for (const std::string &name : SortedNames(names)) {
            auto *item = new QTreeWidgetItem(QStringList{QString::fromStdString(name)});
            item->setIcon(0, Icon(icon));
            items.append(item);
        }
        node->addChildren(items);
    }
}

void TObjectTreeView::finishRead()
{
    m_tree.expandAll();
    m_tree.scrollToTop();
    emit Refreshed();
}

QString TObjectTreeView::selectedObject(const QString &group) const
{
    const QTreeWidgetItem *item = m_tree.currentItem();
    // A current item that is not selected, or that is the root or a group, gives empty text.
    if (!item || !item->isSelected() || levelOf(item) != ObjectLevel)
        return QString();
    // At object level the parent is always a group node, so the comparison is by the group's name.
    if (!group.isEmpty() && item->parent()->text(0) != group)
        return QString();
    return item->text(0);
}

void TObjectTreeView::showPopup(const QPoint &position)
{
    // A right click on an item makes it current first, so the menu's actions apply to it; on empty
    // space the current item stays.
    if (QTreeWidgetItem *item = m_tree.itemAt(position))
        m_tree.setCurrentItem(item);
    m_popup.popup(m_tree.viewport()->mapToGlobal(position));
}
