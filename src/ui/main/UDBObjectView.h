#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IUserDialogs;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class TDBObjectFactory;
class TServerWorker;
class TStringList;

// The source object tree: the tables and views of the schema chosen in the schema list. The
// catalogue is read on the source worker; results that arrive after a newer request or after
// Clear are dropped.
class TDBObjectView : public QObject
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
    void Refresh();
    // The selected node's name when it is a table, else empty.
    QString GetSelectedTable() const;
    // The selected node's name when it is a table or a view, else empty.
    QString GetSelectedObject() const;
    QString CurrentSchema() const;
    QAction &RefreshItem() const { return *m_refreshItem; }
    QAction &ViewDataItem() const { return *m_viewDataItem; }

signals:
    // The tree shows what the last refresh read (or its error was shown).
    void Refreshed();

private:
    void fillSchemas(const TStringList &schemas, const QString &selected);
    void schemaChosen(int index);
    void setItemsEnabled(bool enabled);
    void showPopup(const QPoint &position);

    QTreeWidget &m_tree;
    QLabel &m_schemaLabel;
    QComboBox &m_schemaList;
    QMenu &m_popup;
    TServerWorker &m_worker;
    IUserDialogs &m_dialogs;
    std::function<void()> m_viewData;
    TDBObjectFactory *m_factory = nullptr;
    std::unique_ptr<QAction> m_refreshItem;
    std::unique_ptr<QAction> m_viewDataItem;
    quint64 m_generation = 0;
};
