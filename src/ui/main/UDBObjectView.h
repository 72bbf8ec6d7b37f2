#pragma once

#include "UObjectTree.h"

class QComboBox;
class QLabel;
class TDBObjectFactory;
class TWindowStateStore;

// The source object tree: the tables and views of the schema chosen in the schema list, read
// on the source worker, and the table commands of its pop-up (create, drop, view structure).
class TDBObjectView : public TObjectTreeView
{
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget &tree, QLabel &schemaLabel, QComboBox &schemaList, QMenu &popup,
                  TServerWorker &worker, IUserDialogs &dialogs, TWindowStateStore &windowState,
                  std::function<void()> viewData, QObject *parent = nullptr);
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

    // Opens the table designer for a new table of the schema; the tree is read again after.
    void CreateTable();
    // Drops the selected table once the user confirms, then reads the tree again.
    void DropTable();
    // Shows the selected table's structure in the designer, read-only.
    void ViewTableStruct();

private:
    void updateTableItems();
    void fillSchemas(const TStringList &schemas, const QString &selected);
    void schemaChosen(int index);

    QLabel &m_schemaLabel;
    QComboBox &m_schemaList;
    TWindowStateStore &m_windowState;
    TDBObjectFactory *m_factory = nullptr;
    std::unique_ptr<QAction> m_createTableItem;
    std::unique_ptr<QAction> m_dropTableItem;
    std::unique_ptr<QAction> m_viewTableStructItem;
};
