#include "UDBObjectView.h"

#include "UDBDictionary.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UNameOrder.h"
#include "UObjectTree.h"
#include "UServerWorker.h"
#include "UUniConnection.h"
#include "UUserDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {

const QString TablesGroup = QStringLiteral("Tables");
const QString ViewsGroup = QStringLiteral("Views");

} // namespace

TDBObjectView::TDBObjectView(QTreeWidget &tree, QLabel &schemaLabel, QComboBox &schemaList,
                             QMenu &popup, TServerWorker &worker, IUserDialogs &dialogs,
                             std::function<void()> viewData, QObject *parent)
    : QObject(parent), m_tree(tree), m_schemaLabel(schemaLabel), m_schemaList(schemaList),
      m_popup(popup), m_worker(worker), m_dialogs(dialogs), m_viewData(std::move(viewData)),
      m_refreshItem(std::make_unique<QAction>(ObjectTree::Icon("refresh"), "Refresh")),
      m_viewDataItem(std::make_unique<QAction>(ObjectTree::Icon("table"), "View Table Data"))
{
    m_refreshItem->setObjectName("mnuRefreshSource");
    m_refreshItem->setStatusTip("Refresh Object Tree");
    m_refreshItem->setShortcut(QKeySequence::Refresh);
    m_refreshItem->setShortcutContext(Qt::WidgetShortcut);
    m_viewDataItem->setObjectName("mnuViewTableData");
    m_viewDataItem->setStatusTip("View Table Data");
    QAction *first = m_popup.actions().isEmpty() ? nullptr : m_popup.actions().first();
    m_popup.insertActions(first, {m_refreshItem.get(), m_viewDataItem.get()});
    m_popup.insertSeparator(first);
    m_tree.addAction(m_refreshItem.get());
    connect(m_refreshItem.get(), &QAction::triggered, this, &TDBObjectView::Refresh);
    connect(m_viewDataItem.get(), &QAction::triggered, this, [this] { m_viewData(); });
    connect(&m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!GetSelectedObject().isEmpty())
            m_viewData();
    });
    connect(&m_tree, &QWidget::customContextMenuRequested, this, &TDBObjectView::showPopup);
    connect(&m_schemaList, &QComboBox::activated, this, &TDBObjectView::schemaChosen);
    setItemsEnabled(false);
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::setItemsEnabled(bool enabled)
{
    m_refreshItem->setEnabled(enabled);
    m_viewDataItem->setEnabled(enabled);
    m_schemaList.setEnabled(enabled);
}

void TDBObjectView::SetFactory(TDBObjectFactory &factory)
{
    m_factory = &factory;
    const quint64 generation = ++m_generation;
    const bool serverDatabase = factory.GetDictionary().IsServerDatabase();
    m_schemaLabel.setVisible(serverDatabase);
    m_schemaList.setVisible(serverDatabase);
    ObjectTree::Build(m_tree, QString::fromStdString(factory.GetConnection().Database),
                      ObjectTree::Icon("database"), {TablesGroup, ViewsGroup});
    setItemsEnabled(true);
    auto schemas = std::make_shared<TStringList>();
    auto defaultSchema = std::make_shared<std::string>();
    m_tree.setCursor(Qt::BusyCursor);
    m_worker.Post(
        this,
        [&factory, schemas, defaultSchema] {
            *schemas = factory.GetDictionary().GetSchemas();
            *defaultSchema = factory.GetDictionary().GetDefaultSchema();
        },
        [this, generation, schemas, defaultSchema](const TServerJobResult &result) {
            if (generation != m_generation)
                return;
            m_tree.unsetCursor();
            if (result.Failed) {
                m_dialogs.ShowError(m_tree.window(), result.Error);
                emit Refreshed();
                return;
            }
            fillSchemas(*schemas, QString::fromStdString(*defaultSchema));
            Refresh();
        });
}

void TDBObjectView::fillSchemas(const TStringList &schemas, const QString &selected)
{
    const QSignalBlocker blocker(m_schemaList);
    m_schemaList.clear();
    for (const std::string &schema : SortedNames(schemas))
        m_schemaList.addItem(QString::fromStdString(schema));
    const int index = m_schemaList.findText(selected);
    if (index >= 0)
        m_schemaList.setCurrentIndex(index);
    else if (!selected.isEmpty())
        m_schemaList.setEditText(selected);
}

void TDBObjectView::Clear()
{
    ++m_generation;
    m_factory = nullptr;
    m_tree.unsetCursor();
    m_tree.clear();
    const QSignalBlocker blocker(m_schemaList);
    m_schemaList.clear();
    setItemsEnabled(false);
}

QString TDBObjectView::CurrentSchema() const
{
    return m_schemaList.currentText();
}

void TDBObjectView::Refresh()
{
    if (!m_factory)
        return;
    TDBObjectFactory &factory = *m_factory;
    const quint64 generation = ++m_generation;
    const std::string schema = CurrentSchema().toStdString();
    auto tables = std::make_shared<TStringList>();
    auto views = std::make_shared<TStringList>();
    m_tree.setCursor(Qt::BusyCursor);
    m_worker.Post(
        this,
        [&factory, schema, tables, views] {
            *tables = factory.GetDictionary().GetTables(schema);
            *views = factory.GetDictionary().GetViews(schema);
        },
        [this, generation, tables, views](const TServerJobResult &result) {
            if (generation != m_generation)
                return;
            m_tree.unsetCursor();
            if (result.Failed) {
                m_dialogs.ShowError(m_tree.window(), result.Error);
                emit Refreshed();
                return;
            }
            if (QTreeWidgetItem *group = ObjectTree::Group(m_tree, TablesGroup))
                ObjectTree::ReplaceChildren(*group, SortedNames(*tables),
                                            ObjectTree::Icon("table"));
            if (QTreeWidgetItem *group = ObjectTree::Group(m_tree, ViewsGroup))
                ObjectTree::ReplaceChildren(*group, SortedNames(*views), ObjectTree::Icon("view"));
            m_tree.expandAll();
            m_tree.scrollToTop();
            emit Refreshed();
        });
}

void TDBObjectView::schemaChosen(int index)
{
    if (!m_factory || index < 0)
        return;
    const QString schema = m_schemaList.itemText(index);
    if (QTreeWidgetItem *root = m_tree.topLevelItem(0))
        root->setText(0, schema);
    TDBObjectFactory &factory = *m_factory;
    const std::string name = schema.toStdString();
    // The connection's default database follows the schema, so that statements without a
    // schema name (a SQL window's) go to the schema the tree shows.
    m_worker.Post(
        this, [&factory, name] { factory.GetLogon().SetDatabase(name); },
        [this](const TServerJobResult &result) {
            if (result.Failed && m_factory)
                m_dialogs.ShowError(m_tree.window(), result.Error);
        });
    Refresh();
}

QString TDBObjectView::GetSelectedTable() const
{
    return ObjectTree::SelectedObject(m_tree, TablesGroup);
}

QString TDBObjectView::GetSelectedObject() const
{
    return ObjectTree::SelectedObject(m_tree);
}

void TDBObjectView::showPopup(const QPoint &position)
{
    if (QTreeWidgetItem *item = m_tree.itemAt(position))
        m_tree.setCurrentItem(item);
    m_popup.popup(m_tree.viewport()->mapToGlobal(position));
}
