/*
 * Builds, saves, loads and compares a conversion session made of six option models, all created
 * through the session object factory from one set of convert type options. The models live in one
 * owning vector in file order, and typed raw pointers to each give direct access. Loading and
 * saving walk that vector in order against the same main INI section, and SameAs pairs the models
 * by position. ConfigureItem first selects an item in the item map, then copies pointers to the
 * current models into the convert item that the executor works on.
 */
#include "UConvertSession.h"

#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertTypeOptions.h"
#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "UFileUtils.h"
#include "UItemMapOptions.h"
#include "ULog.h"
#include "URttiUtil.h"
#include "USessionConvertItem.h"
#include "USessionObjectFactory.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"

namespace {

std::unique_ptr<TSessionConvertItem> newConvertItem()
{
    // The engine registers its full item; without the engine (model tests, tools) the
    // session's part alone is enough.
    if (TRttiUtil::IsRegistered(ConvertItemClassName))
        return TRttiUtil::CreateObjectAs<TSessionConvertItem>(ConvertItemClassName,
                                                              "TSessionConvertItem");
    return std::make_unique<TSessionConvertItem>();
}

} // namespace

TConvertSession::TConvertSession(TConvertSessionObjectFactory &factory,
                                 std::unique_ptr<TConvertTypeOptions> convertTypeOptions)
    : m_factory(factory)
{
    // The raw pointer is taken before the unique_ptr moves into m_models; the object itself never
    // moves, so the pointer stays valid for the session's life.
    m_convertTypeOptions = convertTypeOptions.get();
    std::unique_ptr<TSourceSetOptions> sourceSet =
        factory.NewSourceSetOptions(*convertTypeOptions);
    std::unique_ptr<TDestSetOptions> destSet = factory.NewDestSetOptions(*convertTypeOptions);
    std::unique_ptr<TItemMapOptions> itemMap = factory.NewItemMapOptions(*convertTypeOptions);
    auto rowsSelect = std::make_unique<TConvertRowsSelectOptions>();
    auto misc = std::make_unique<TConvertMiscOptions>();
    // A query's rows come from no one table, so they have no indexes to carry over.
    misc->HasSourceIndexes = convertTypeOptions->SourceType != "Query";
    // Indexes are created by default only when the source can have them: SourceType "Table" sets
    // both flags true, "Query" sets both false.
    misc->CreateIndexes = misc->HasSourceIndexes;
    // The item map keeps non-owning pointers to both sets, which is why the destructor frees it
    // before them.
    itemMap->SetSourceSet(sourceSet.get());
    itemMap->SetDestSet(destSet.get());

    m_sourceSetOptions = sourceSet.get();
    m_destSetOptions = destSet.get();
    m_itemMapOptions = itemMap.get();
    m_rowsSelectOptions = rowsSelect.get();
    m_miscOptions = misc.get();
    // This push order fixes both the order of keys in the file and the position-by-position
    // pairing SameAs relies on.
    m_models.push_back(std::move(convertTypeOptions));
    m_models.push_back(std::move(sourceSet));
    m_models.push_back(std::move(destSet));
    m_models.push_back(std::move(itemMap));
    m_models.push_back(std::move(rowsSelect));
    m_models.push_back(std::move(misc));
    // The convert item is only given pointers into the models later, in ConfigureItem.
    m_convertItem = newConvertItem();
}

// The item map refers to the set models, so it goes before them.
TConvertSession::~TConvertSession()
{
    // Reverse order frees misc, row selection and the item map before the sets the map points
    // into, and the convert type options last.
    for (auto model = m_models.rbegin(); model != m_models.rend(); ++model)
        model->reset();
}

void TConvertSession::SaveAs(const std::string &fileName)
{
    TTaskSession::SaveAs(fileName);
    SaveToFile(fileName);
}

void TConvertSession::Load(const std::string &fileName)
{
    TTaskSession::Load(fileName);
    LoadContent(fileName);
}

void TConvertSession::LoadContent(const std::string &fileName)
{
    const std::string section = MainSection();
    for (const auto &model : m_models) {
        model->LoadFromIni(fileName, section);
        // Each model is prepared right after its own load, so it sees earlier models already
        // loaded; when PrepareDestinationOnLoad is false, the destination set is loaded but left
        // unprepared for the caller.
        if (PrepareDestinationOnLoad || model.get() != m_destSetOptions)
            model->Prepare();
    }
    // A file without a ConvertType key gets one from its extension through the factory, e.g.
    // ".ulq" gives "QueryToMongoCollection" in the database-to-MongoDB factory.
    if (m_convertTypeOptions->ConvertType.empty())
        m_convertTypeOptions->ConvertType =
            m_factory.GetConvertTypeOfExtension(ExtractFileExt(fileName));
}

bool TConvertSession::SameAs(const TTaskSession &other) const
{
    const auto *session = dynamic_cast<const TConvertSession *>(&other);
    if (!session)
        return false;
    // A different model count returns false, but a class mismatch at any position throws instead.
    if (m_models.size() != session->m_models.size())
        return false;
    for (size_t i = 0; i < m_models.size(); ++i) {
        const TDataConvertModel &mine = *m_models[i];
        const TDataConvertModel &theirs = *session->m_models[i];
        if (typeid(mine) != typeid(theirs))
            throw EInvalidOperation("Invalid class typecast: " + theirs.ClassName() +
                                    " is not " + mine.ClassName());
        if (!mine.SameAs(theirs))
            return false;
    }
    return true;
}

void TConvertSession::SaveToFile(const std::string &fileName)
{
    const std::string section = MainSection();
    for (const auto &model : m_models)
        model->SaveToIni(fileName, section);
}

bool TConvertSession::IsBlank() const
{
    // A session with a file name is never blank; an unnamed one is blank when its destination set
    // has no description or the item map has no items.
    if (!FileName.empty())
        return false;
    if (m_destSetOptions->GetShortDescription().empty())
        return true;
    return m_itemMapOptions->ItemCount() == 0;
}

std::unique_ptr<TConvertSession> TConvertSession::CloneSession() const
{
    // The copy gets its own convert type options, completed by CreateCopy; the factory builds
    // fresh models for them, so no other model contents are copied.
    std::unique_ptr<TConvertSession> session =
        m_factory.NewSession(TConvertTypeOptions::CreateCopy(*m_convertTypeOptions));
    session->PrepareDestinationOnLoad = PrepareDestinationOnLoad;
    return session;
}

std::unique_ptr<TTaskSession> TConvertSession::Clone() const
{
    return CloneSession();
}

std::string TConvertSession::Describe() const
{
    return "From : " + m_sourceSetOptions->GetShortDescription() + "\r\n" + "To : " +
           m_destSetOptions->GetShortDescription();
}

TSourceOptions &TConvertSession::CurrentSourceOptions() const
{
    return m_sourceSetOptions->SourceOptions();
}

TDestOptions &TConvertSession::CurrentDestOptions() const
{
    return m_destSetOptions->DestOptions();
}

int TConvertSession::ItemCount() const
{
    return m_itemMapOptions->ItemCount();
}

void TConvertSession::ConfigureItem(int index)
{
    // Selection comes first so the logged descriptions and the pointers below all refer to the
    // chosen item.
    m_itemMapOptions->SelectItem(index);
    TLogger &logger = TLog::GetLogger("Global");
    for (const auto &model : m_models)
        logger.Debug(model->Describe());
    // IsMulti describes the whole session, not the item: with 3 items, every item is configured as
    // multi.
    m_convertItem->IsMulti = ItemCount() > 1;
    m_convertItem->ConvertTypeOptions = m_convertTypeOptions;
    // These point at the selected item's options and change when another item is configured.
    m_convertItem->SourceOptions = &CurrentSourceOptions();
    m_convertItem->DestOptions = &CurrentDestOptions();
    m_convertItem->RowsSelectOptions = m_rowsSelectOptions;
    m_convertItem->MiscOptions = m_miscOptions;
}

bool TConvertSession::ItemCanConvert() const
{
    return CurrentDestOptions().CanConvert();
}

void TConvertSession::AfterConvertItem(int index)
{
    m_itemMapOptions->AfterConvertItem(index);
}

std::string TConvertSession::SourceDescription() const
{
    return CurrentSourceOptions().GetItemName();
}

std::string TConvertSession::DestDescription() const
{
    return CurrentDestOptions().GetDestName();
}
