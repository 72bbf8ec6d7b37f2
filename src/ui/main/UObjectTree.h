#pragma once

#include "UStringList.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IUserDialogs;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
struct TServerJobResult;
class TServerWorker;

// What both object trees share: a root named after the database with group nodes below it
// ("Tables", "Views", "Collections") and the objects below those; a pop-up menu whose own
// items ("Refresh" and the view-data item) come first; the catalogue read on the side's worker,
// where a result that arrives after a newer read or after Clear is dropped.
class TObjectTreeView : public QObject
{
    Q_OBJECT
public:
    ~TObjectTreeView() override;

    QAction &RefreshItem() const { return *m_refreshItem; }
    QAction &ViewDataItem() const { return *m_viewDataItem; }
    // Reads the tree's objects again.
    virtual void Refresh() = 0;

    static QIcon Icon(const char *name);

signals:
    // The tree shows what the last read found (or its error was shown).
    void Refreshed();

protected:
    TObjectTreeView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker, IUserDialogs &dialogs,
                    std::function<void()> viewData, const QString &viewDataCaption,
                    const char *viewDataIcon, const char *objectPrefix, QObject *parent);

    // Empties the tree and adds the root with its groups, each marked as having children.
    void build(const QString &database, const char *rootIcon, const QStringList &groups);
    void clear();
    void setItemsEnabled(bool enabled);
    // A read begins: answers its generation.
    quint64 startRead();
    // Whether a read's result is to be shown: not stale and not failed (a failure is shown).
    bool acceptRead(quint64 generation, const TServerJobResult &result);
    void replaceChildren(const QString &group, const TStringList &names, const char *icon);
    // The read is shown: the whole tree open, its top in view.
    void finishRead();
    // The selected node's name when it is an object (of the group, when one is given).
    QString selectedObject(const QString &group = QString()) const;

    QTreeWidget &m_tree;
    TServerWorker &m_worker;
    IUserDialogs &m_dialogs;

private:
    void showPopup(const QPoint &position);

    QMenu &m_popup;
    std::function<void()> m_viewData;
    std::unique_ptr<QAction> m_refreshItem;
    std::unique_ptr<QAction> m_viewDataItem;
    quint64 m_generation = 0;
};
