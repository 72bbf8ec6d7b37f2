#pragma once

#include "UStringList.h"

#include <QIcon>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The shape both object trees share: a root named after the database, group nodes below it
// ("Tables", "Views", "Collections") and the objects below those.
namespace ObjectTree {

enum TLevel
{
    RootLevel = 0,
    GroupLevel = 1,
    ObjectLevel = 2
};

QIcon Icon(const char *name);
// Empties the tree and adds the root with its groups, each marked as having children.
QTreeWidgetItem *Build(QTreeWidget &tree, const QString &database, const QIcon &rootIcon,
                       const QStringList &groups);
QTreeWidgetItem *Group(const QTreeWidget &tree, const QString &name);
void ReplaceChildren(QTreeWidgetItem &group, const TStringList &names, const QIcon &icon);
// The selected item's level below the root, or -1 without a selection.
int SelectedLevel(const QTreeWidget &tree);
// The selected object's name when it is one of the group's objects (any group: empty).
QString SelectedObject(const QTreeWidget &tree, const QString &group = QString());

} // namespace ObjectTree
