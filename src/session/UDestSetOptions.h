#pragma once

#include "UDataConvertModel.h"
#include "UModelKind.h"

#include <memory>
#include <string>

class TDestOptions;
class TDestSetContainOptions;
struct TDestSetItem;

// Where a session writes: one destination, or a container of destinations (N to N). DestOptions
// always stands for the current item's destination.
class TDestSetOptions : public TDataConvertModel
{
public:
    TDestSetOptions(std::string setItemType, std::unique_ptr<TDestOptions> destOptions);
    ~TDestSetOptions() override;

    const std::string &SetItemType() const { return m_setItemType; }
    TDestOptions &DestOptions() const { return *m_destOptions; }
    // The destination options as the kind a caller works with; null for another.
    template <typename TTarget> TTarget *DestAs() const
    {
        return ModelKindOf<TTarget>(m_destOptions.get());
    }

    virtual void SelectDest(const TDestSetItem &item) = 0;
    // The text the session's description shows after "To : ".
    virtual std::string GetShortDescription() const = 0;

private:
    std::string m_setItemType;
    std::unique_ptr<TDestOptions> m_destOptions;
};

class T1ItemDestSetOptions : public TDestSetOptions
{
public:
    using TDestSetOptions::TDestSetOptions;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    // The destination's Prepare: loading leaves it to the session, which may leave it to the
    // thread that owns the destination's connection.
    void Prepare() override;
    std::string Describe() const override;

    void SelectDest(const TDestSetItem &item) override { (void)item; }
    std::string GetShortDescription() const override;
};

class TNItemDestSetOptions : public TDestSetOptions
{
public:
    TNItemDestSetOptions(std::string elementType, std::unique_ptr<TDestOptions> destOptions,
                         std::unique_ptr<TDestSetContainOptions> contain);
    ~TNItemDestSetOptions() override;

    TDestSetContainOptions &Contain() const { return *m_contain; }
    // The container as the kind a caller works with (TMongoCollectionsContainOptions); null
    // for another.
    template <typename TContain> TContain *ContainAs() const
    {
        return ModelKindOf<TContain>(m_contain.get());
    }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override;
    std::string Describe() const override;

    void SelectDest(const TDestSetItem &item) override;
    std::string GetShortDescription() const override;

private:
    std::unique_ptr<TDestSetContainOptions> m_contain;
};
