/*
 * Gives the two shapes of a destination set their behaviour. A one-item set passes saving,
 * loading, preparing, comparing and describing straight to its destination options. An N-item set
 * passes them to its container instead. It uses the destination options only as the current item's
 * destination, which SelectDest reconfigures for each item.
 */
#include "UDestSetOptions.h"

#include "UDestOptions.h"
#include "UDestSetContainOptions.h"

TDestSetOptions::TDestSetOptions(std::string setItemType,
                                 std::unique_ptr<TDestOptions> destOptions)
    : m_setItemType(std::move(setItemType)), m_destOptions(std::move(destOptions))
{
}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    DestOptions().SaveToIni(fileName, section);
}

void T1ItemDestSetOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    DestOptions().LoadFromIni(fileName, section);
}

void T1ItemDestSetOptions::Prepare()
{
    DestOptions().Prepare();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const T1ItemDestSetOptions *>(&other);
    // The cast fails for a set that is no T1ItemDestSetOptions, so a one-item set never equals an
    // N-item set.
    return set && DestOptions().SameAs(set->DestOptions());
}

std::string T1ItemDestSetOptions::Describe() const
{
    return DestOptions().Describe();
}

std::string T1ItemDestSetOptions::GetShortDescription() const
{
    return DestOptions().GetShortDescription();
}

TNItemDestSetOptions::TNItemDestSetOptions(std::string elementType,
                                           std::unique_ptr<TDestOptions> destOptions,
                                           std::unique_ptr<TDestSetContainOptions> contain)
    : TDestSetOptions(std::move(elementType), std::move(destOptions)),
      m_contain(std::move(contain))
{
}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    // Only the container is written; the per-item destination options are not saved here.
    m_contain->SaveToIni(fileName, section);
}

void TNItemDestSetOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    m_contain->LoadFromIni(fileName, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const TNItemDestSetOptions *>(&other);
    return set && m_contain->SameAs(*set->m_contain);
}

void TNItemDestSetOptions::Prepare()
{
    m_contain->Prepare();
}

std::string TNItemDestSetOptions::Describe() const
{
    return m_contain->Describe();
}

void TNItemDestSetOptions::SelectDest(const TDestSetItem &item)
{
    // The container configures the options first, so that Prepare then runs on the new item's
    // settings; the two calls cannot swap.
    m_contain->ApplyItem(DestOptions(), item);
    DestOptions().Prepare();
}

std::string TNItemDestSetOptions::GetShortDescription() const
{
    return m_contain->GetShortDescription();
}
