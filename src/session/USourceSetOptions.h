#pragma once

#include "UDataConvertModel.h"
#include "UModelKind.h"
#include "UStringList.h"

#include <memory>
#include <string>

class TSourceOptions;
class TSourceSetChoiceOptions;

inline constexpr const char *SetTypeNTo1 = "SetTypeNTo1";
inline constexpr const char *SetTypeNToN = "SetTypeNToN";

// What a session reads: one source, or a chosen set of sources that the item map walks
// through. SourceOptions always stands for the current item.
class TSourceSetOptions : public TDataConvertModel
{
public:
    TSourceSetOptions(std::string setItemType, std::unique_ptr<TSourceOptions> sourceOptions);
    ~TSourceSetOptions() override;

    const std::string &SetItemType() const { return m_setItemType; }
    TSourceOptions &SourceOptions() const { return *m_sourceOptions; }
    // The source options as the kind a caller works with (TTableSourceOptions, ...); null for
    // another.
    template <typename TSource> TSource *SourceAs() const
    {
        return ModelKindOf<TSource>(m_sourceOptions.get());
    }

    virtual void MarkConverted(const TStringList &names) { (void)names; }
    virtual void SelectItem(int k) = 0;
    virtual int ItemCount() const = 0;
    // The text the session's description shows after "From : ".
    virtual std::string GetShortDescription() const = 0;

private:
    std::string m_setItemType;
    std::unique_ptr<TSourceOptions> m_sourceOptions;
};

class T1ItemSourceSetOptions : public TSourceSetOptions
{
public:
    using TSourceSetOptions::TSourceSetOptions;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    std::string Describe() const override;

    void SelectItem(int k) override { (void)k; }
    int ItemCount() const override { return 1; }
    std::string GetShortDescription() const override;
};

// Several chosen items of one element type ("Table"), for the N-to-1 or the N-to-N kind.
class TNItemSourceSetOptions : public TSourceSetOptions
{
public:
    // setType: SetTypeNTo1 or SetTypeNToN; the source options take it over.
    TNItemSourceSetOptions(std::string elementType, std::string setType,
                           std::unique_ptr<TSourceOptions> sourceOptions,
                           std::unique_ptr<TSourceSetChoiceOptions> choice);
    ~TNItemSourceSetOptions() override;

    const std::string &SetType() const { return m_setType; }
    TSourceSetChoiceOptions &Choice() const { return *m_choice; }
    // The choice as the kind a caller works with (TSchemaChoiceOptions); null for another.
    template <typename TChoice> TChoice *ChoiceAs() const
    {
        return ModelKindOf<TChoice>(m_choice.get());
    }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override;
    std::string Describe() const override;

    void MarkConverted(const TStringList &names) override;
    void SelectItem(int k) override;
    int ItemCount() const override;
    std::string GetShortDescription() const override;

    int IndexOfItem(const std::string &name) const;
    TStringList ItemNames() const;
    std::string DeriveDestName(const std::string &name) const;

private:
    std::string m_setType;
    std::unique_ptr<TSourceSetChoiceOptions> m_choice;
};
