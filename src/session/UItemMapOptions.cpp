/*
 * Three item maps step a conversion through its items: the 1-to-1 map does nothing per item, the
 * N-to-1 map selects item k in the source set and flags the shared destination options, and the
 * N-to-N map turns the k-th selected entry of its item list into a source table and a destination.
 * The N-to-N map shares that list with its two column models by pointer. It copies each set it is
 * given into them, so SetSourceSet and SetDestSet must run before SelectItem.
 */
#include "UItemMapOptions.h"

#include "UConvertTypeOptions.h"
#include "UDestOptions.h"
#include "UDestSetContainOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UItemMapColumnOptions.h"
#include "ULog.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "UStringUtils.h"

int TItemMapOptions::ItemCount() const
{
    // Without a source set there is nothing to step through, so the count is 0.
    return m_sourceSet ? m_sourceSet->ItemCount() : 0;
}

bool T1To1ItemMapOptions::SameAs(const TDataConvertModel &) const
{
    // This map holds no saved values (its load and save do nothing), so any other model compares
    // as the same.
    return true;
}

bool TNTo1ItemMapOptions::SameAs(const TDataConvertModel &) const
{
    return true;
}

void TNTo1ItemMapOptions::SelectItem(int k)
{
    SourceSet()->SelectItem(k);
    TDestOptions &destOptions = DestSet()->DestOptions();
    destOptions.IsNTo1 = true;
    // With 3 items, k=0 sets IsFirstItem and k=2 sets IsLastItem; with 1 item, both are set at
    // k=0.
    destOptions.IsFirstItem = k == 0;
    destOptions.IsLastItem = k + 1 == ItemCount();
}

TNToNItemMapOptions::TNToNItemMapOptions(
    const TConvertTypeOptions &convertTypeOptions,
    std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns,
    std::unique_ptr<TItemMapDestColumnOptions> destColumns)
    : m_convertType(convertTypeOptions.ConvertType), m_sourceColumns(std::move(sourceColumns)),
      m_destColumns(std::move(destColumns))
{
    // Both column models work on this list through these pointers; the list lives in this object,
    // which also owns the models.
    m_sourceColumns->Items = &m_items;
    m_destColumns->Items = &m_items;
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    m_sourceColumns->SaveToIni(fileName, section);
    m_destColumns->SaveToIni(fileName, section);
}

void TNToNItemMapOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    m_sourceColumns->LoadFromIni(fileName, section);
    m_destColumns->LoadFromIni(fileName, section);
}

bool TNToNItemMapOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *map = dynamic_cast<const TNToNItemMapOptions *>(&other);
    return map && m_items == map->m_items && m_destColumns->SameAs(*map->m_destColumns);
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions *sourceSet)
{
    TItemMapOptions::SetSourceSet(sourceSet);
    m_sourceColumns->SourceSet = sourceSet;
    m_destColumns->SourceSet = sourceSet;
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions *destSet)
{
    TItemMapOptions::SetDestSet(destSet);
    m_destColumns->DestSet = destSet;
}

int TNToNItemMapOptions::ItemCount() const
{
    int count = 0;
    for (const TItemMapItem &item : m_items) {
        if (item.Selected)
            ++count;
    }
    return count;
}

int TNToNItemMapOptions::getOriginIndex(int k) const
{
    int selected = -1;
    for (size_t p = 0; p < m_items.size(); ++p) {
        // With Selected flags F,T,F,T, k=0 gives 1 and k=1 gives 3; k=2 or a negative k finds no
        // match and throws.
        if (m_items[p].Selected && ++selected == k)
            return static_cast<int>(p);
    }
    throw Exception("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(k) + ")");
}

void TNToNItemMapOptions::SelectItem(int k)
{
    const int p = getOriginIndex(k);
    const std::string sourceName = m_items[p].SourceName;
    std::string destName = m_destColumns->GetDestItem(p);

    auto *sourceSet = dynamic_cast<TNItemSourceSetOptions *>(SourceSet());
    if (!sourceSet)
        throw EInvalidOperation("TNToNItemMapOptions.SelectItem: the source is no set");
    // A hand-edited file may list a table that is not among the chosen ones.
    const int sourceIndex = sourceSet->IndexOfItem(sourceName);
    if (sourceIndex < 0)
        throw Exception("List index out of bounds (" + std::to_string(sourceIndex) + ")");
    sourceSet->SelectItem(sourceIndex);

    // The placeholder name stands for a destination yet to be made, so it is derived from the
    // source name after the source is selected.
    if (SameText(destName, ToBeCreatedDestName))
        destName = sourceSet->DeriveDestName(sourceName);
    try {
        destName = m_destColumns->GetDestItemName(destName);
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error(error.what());
    }
    m_items[p].DestName = destName;

    DestSet()->SelectDest(TDestSetItem{destName, sourceSet->SourceOptions().DestItemName});
    m_destColumns->PrepareItemFields(sourceName);
}

void TNToNItemMapOptions::AfterConvertItem(int k)
{
    (void)k;
    m_destColumns->AfterConvertItem();
}
