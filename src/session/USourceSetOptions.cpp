/*
 * Implements the two shapes of a source set: a single item that only forwards to its source
 * options, and a chosen set of items whose choice model decides which item the shared source
 * options stand for. Saving writes the choice and the source into the same section; loading reads
 * the choice first, then points the source at the first chosen item and prepares it. SelectItem
 * moves the source on to item k during a run.
 */
#include "USourceSetOptions.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "USourceOptions.h"
#include "USourceSetChoiceOptions.h"

TSourceSetOptions::TSourceSetOptions(std::string setItemType,
                                     std::unique_ptr<TSourceOptions> sourceOptions)
    : m_setItemType(std::move(setItemType)), m_sourceOptions(std::move(sourceOptions))
{
}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    SourceOptions().SaveToIni(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromIni(const std::string &fileName,
                                         const std::string &section)
{
    SourceOptions().LoadFromIni(fileName, section);
    // Prepare follows the load so that the source works from the values just read.
    SourceOptions().Prepare();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel &other) const
{
    // SameAs holds only between two single-item sets; any other model compares unequal.
    const auto *set = dynamic_cast<const T1ItemSourceSetOptions *>(&other);
    return set && SourceOptions().SameAs(set->SourceOptions());
}

std::string T1ItemSourceSetOptions::Describe() const
{
    return SourceOptions().Describe();
}

std::string T1ItemSourceSetOptions::GetShortDescription() const
{
    return SourceOptions().GetItemName();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::string elementType, std::string setType,
                                               std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::unique_ptr<TSourceSetChoiceOptions> choice)
    : TSourceSetOptions(std::move(elementType), std::move(sourceOptions)),
      m_setType(std::move(setType)), m_choice(std::move(choice))
{
    // The source options are told their set kind here, so code that sees only them can tell an
    // N-to-1 source from an N-to-N one.
    SourceOptions().SetType = m_setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    m_choice->SaveToIni(fileName, section);
    SourceOptions().SaveToIni(fileName, section);
}

void TNItemSourceSetOptions::LoadFromIni(const std::string &fileName,
                                         const std::string &section)
{
    m_choice->LoadFromIni(fileName, section);
    // The N-to-N kind keeps each table's columns in its item's field map; the shared source
    // keys only matter when the file says columns were mapped.
    bool loadSource = m_setType == SetTypeNTo1;
    if (!loadSource) {
        std::string text;
        try {
            // The whole file is read and searched for the key text in any section; a file that
            // cannot be read counts as having no MapColumns key, so only the item sections load.
            text = ReadFileBytes(ModelIni::FullPath(fileName));
        } catch (const EInOutError &) {
        }
        loadSource = text.find("MapColumns=") != std::string::npos;
    }
    if (loadSource)
        SourceOptions().LoadFromIni(fileName, section);
    else
        SourceOptions().LoadItemSections(fileName);
    // FirstItem fails when nothing is chosen, so loading a set with an empty choice fails here,
    // after the source keys were read.
    SourceOptions().SetItem(m_choice->FirstItem());
    SourceOptions().Prepare();
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const TNItemSourceSetOptions *>(&other);
    return set && m_choice->SameAs(*set->m_choice) && SourceOptions().SameAs(set->SourceOptions());
}

void TNItemSourceSetOptions::Prepare()
{
    m_choice->Prepare();
}

std::string TNItemSourceSetOptions::Describe() const
{
    return m_choice->Describe() + "\r\n" + SourceOptions().Describe();
}

void TNItemSourceSetOptions::MarkConverted(const TStringList &names)
{
    m_choice->MarkConverted(names);
}

void TNItemSourceSetOptions::SelectItem(int k)
{
    m_choice->ConfigureSource(SourceOptions(), k);
    // In the N-to-N kind each table keeps its own columns, so a selection left from the previous
    // item is dropped unless columns are mapped.
    if (m_setType == SetTypeNToN)
        SourceOptions().ClearSelectionUnlessMapped();
    SourceOptions().Prepare();
}

int TNItemSourceSetOptions::ItemCount() const
{
    return m_choice->ItemCount();
}

std::string TNItemSourceSetOptions::GetShortDescription() const
{
    return m_choice->DescribeChoice();
}

int TNItemSourceSetOptions::IndexOfItem(const std::string &name) const
{
    return m_choice->IndexOf(name);
}

TStringList TNItemSourceSetOptions::ItemNames() const
{
    return m_choice->ItemNames();
}

std::string TNItemSourceSetOptions::DeriveDestName(const std::string &name) const
{
    return m_choice->DeriveDestName(name);
}
