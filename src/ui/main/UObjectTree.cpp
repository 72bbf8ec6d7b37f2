#include "UObjectTree.h"

#include <QTreeWidget>

namespace ObjectTree {

QIcon Icon(const char *name)
{
    return QIcon(QString(":/icons/%1.svg").arg(name));
}

QTreeWidgetItem *Build(QTreeWidget &tree, const QString &database, const QIcon &rootIcon,
                       const QStringList &groups)
{
    tree.clear();
    auto *root = new QTreeWidgetItem(&tree, QStringList{database});
    root->setIcon(0, rootIcon);
    for (const QString &name : groups) {
        auto *group = new QTreeWidgetItem(root, QStringList{name});
        group->setIcon(0, Icon("folder"));
        group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    root->setExpanded(true);
    return root;
}

QTreeWidgetItem *Group(const QTreeWidget &tree, const QString &name)
{
    const QTreeWidgetItem *root = tree.topLevelItem(0);
    if (!root)
        return nullptr;
    for (int index = 0; index < root->childCount(); ++index)
        if (root->child(index)->text(0) == name)
            return root->child(index);
    return nullptr;
}

void ReplaceChildren(QTreeWidgetItem &group, const TStringList &names, const QIcon &icon)
{
    qDeleteAll(group.takeChildren());
    QList<QTreeWidgetItem *> items;
    items.reserve(names.Count());
    for (const std::string &name : names) {
        auto *item = new QTreeWidgetItem(QStringList{QString::fromStdString(name)});
        item->setIcon(0, icon);
        items.append(item);
    }
    group.addChildren(items);
}

int SelectedLevel(const QTreeWidget &tree)
{
    const QTreeWidgetItem *item = tree.currentItem();
    if (!item || !item->isSelected())
        return -1;
    int level = 0;
    for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

QString SelectedObject(const QTreeWidget &tree, const QString &group)
{
    if (SelectedLevel(tree) != ObjectLevel)
        return QString();
    const QTreeWidgetItem *item = tree.currentItem();
    if (!group.isEmpty() && item->parent()->text(0) != group)
        return QString();
    return item->text(0);
}

} // namespace ObjectTree
