#pragma once

#include "UObjectTree.h"

class QComboBox;
class QLabel;
class TDBObjectFactory;

// The source object tree: the tables and views of the schema chosen in the schema list, read
// on the source worker.
class TDBObjectView : public TObjectTreeView
{
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget &tree, QLabel &schemaLabel, QComboBox &schemaList, QMenu &popup,
                  TServerWorker &worker, IUserDialogs &dialogs, std::function<void()> viewData,
                  QObject *parent = nullptr);
    ~TDBObjectView() override;

    // Fills the schema list and the tree from the factory's connection (after a logon).
    void SetFactory(TDBObjectFactory &factory);
    // Empties the list and the tree (after a logoff).
    void Clear();
    // Reads the tables and views of the schema shown in the list again.
    void Refresh() override;
    // The selected node's name when it is a table, else empty.
    QString GetSelectedTable() const;
    // The selected node's name when it is a table or a view, else empty.
    QString GetSelectedObject() const;
    QString CurrentSchema() const;

private:
    void fillSchemas(const TStringList &schemas, const QString &selected);
    void schemaChosen(int index);

    QLabel &m_schemaLabel;
    QComboBox &m_schemaList;
    TDBObjectFactory *m_factory = nullptr;
};
