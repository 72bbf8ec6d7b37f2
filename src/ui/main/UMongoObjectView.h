#pragma once

#include "UObjectTree.h"

class TMongoObjectFactory;

// The target object tree: the collections of the MongoDB database, read on the target worker.
class TMongoObjectView : public TObjectTreeView
{
    Q_OBJECT
public:
    TMongoObjectView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker, IUserDialogs &dialogs,
                     std::function<void()> viewData, QObject *parent = nullptr);
    ~TMongoObjectView() override;

    void SetFactory(TMongoObjectFactory &factory);
    void Clear();
    void Refresh() override;
    // The selected node's name when it is a collection, else empty.
    QString GetSelectedCollection() const;
    QAction &DropItem() const { return *m_dropItem; }
    // Asks, drops the selected collection and reads the tree again.
    void DropCollection();

private:
    void updateItems();

    TMongoObjectFactory *m_factory = nullptr;
    std::unique_ptr<QAction> m_dropItem;
};
