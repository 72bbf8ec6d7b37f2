#include "UMongoObjectView.h"

#include "UMongoObjectFactory.h"
#include "UServerWorker.h"

namespace {

const QString CollectionsGroup = QStringLiteral("Collections");

} // namespace

TMongoObjectView::TMongoObjectView(QTreeWidget &tree, QMenu &popup, TServerWorker &worker,
                                   IUserDialogs &dialogs, std::function<void()> viewData,
                                   QObject *parent)
    : TObjectTreeView(tree, popup, worker, dialogs, std::move(viewData), "View Collection",
                      "collection", "Target", parent)
{}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::SetFactory(TMongoObjectFactory &factory)
{
    m_factory = &factory;
    build(QString::fromStdString(factory.GetDictionary().GetDatabaseName()), "mongo",
          {CollectionsGroup});
    Refresh();
}

void TMongoObjectView::Clear()
{
    m_factory = nullptr;
    clear();
}

void TMongoObjectView::Refresh()
{
    if (!m_factory)
        return;
    TMongoObjectFactory &factory = *m_factory;
    const quint64 generation = startRead();
    auto names = std::make_shared<TStringList>();
    m_worker.Post(
        this, [&factory, names] { *names = factory.GetDictionary().GetCollectionNames(); },
        [this, generation, names](const TServerJobResult &result) {
            if (!acceptRead(generation, result))
                return;
            replaceChildren(CollectionsGroup, *names, "collection");
            finishRead();
        });
}

QString TMongoObjectView::GetSelectedCollection() const
{
    return selectedObject();
}
