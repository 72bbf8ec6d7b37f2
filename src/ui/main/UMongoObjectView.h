#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IUserDialogs;
class QAction;
class QMenu;
class QTreeWidget;
class TMongoObjectFactory;
class TServerWorker;

// The target object tree: the collections of the MongoDB database, read on the target worker.
class TMongoObjectView : public QObject
{
    Q_OBJECT
public:
    TMongoObjectView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker, IUserDialogs &dialogs,
                     std::function<void()> viewData, QObject *parent = nullptr);
    ~TMongoObjectView() override;

    void SetFactory(TMongoObjectFactory &factory);
    void Clear();
    void Refresh();
    // The selected node's name when it is a collection, else empty.
    QString GetSelectedCollection() const;
    QAction &RefreshItem() const { return *m_refreshItem; }
    QAction &ViewCollectionItem() const { return *m_viewItem; }

signals:
    void Refreshed();

private:
    void showPopup(const QPoint &position);
    void setItemsEnabled(bool enabled);

    QTreeWidget &m_tree;
    QMenu &m_popup;
    TServerWorker &m_worker;
    IUserDialogs &m_dialogs;
    std::function<void()> m_viewData;
    TMongoObjectFactory *m_factory = nullptr;
    std::unique_ptr<QAction> m_refreshItem;
    std::unique_ptr<QAction> m_viewItem;
    quint64 m_generation = 0;
};
