#pragma once

#include "UDataConvertModel.h"
#include "UItemMapItem.h"
#include "UModelKind.h"

#include <memory>

class TSourceSetOptions;
class TDestSetOptions;
class TConvertTypeOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

// Pairs sources with destinations, counts the items and points the set models at one item
// after the other.
class TItemMapOptions : public TDataConvertModel
{
public:
    TSourceSetOptions *SourceSet() const { return m_sourceSet; }
    TDestSetOptions *DestSet() const { return m_destSet; }
    // The sets as the kinds a caller works with (TNItemSourceSetOptions, TNItemDestSetOptions);
    // null for another.
    template <typename TSet> TSet *SourceSetAs() const { return ModelKindOf<TSet>(m_sourceSet); }
    template <typename TSet> TSet *DestSetAs() const { return ModelKindOf<TSet>(m_destSet); }

    virtual void SetSourceSet(TSourceSetOptions *sourceSet) { m_sourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions *destSet) { m_destSet = destSet; }
    virtual int ItemCount() const;
    virtual void SelectItem(int k) = 0;
    virtual void AfterConvertItem(int k) { (void)k; }

private:
    TSourceSetOptions *m_sourceSet = nullptr;
    TDestSetOptions *m_destSet = nullptr;
};

class T1To1ItemMapOptions : public TItemMapOptions
{
public:
    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &other) const override;
    void SelectItem(int) override {}
};

// Several sources into one destination: tells the destination which item is first and last.
class TNTo1ItemMapOptions : public TItemMapOptions
{
public:
    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &other) const override;
    void SelectItem(int k) override;
};

// Several sources into as many destinations, by the item list.
class TNToNItemMapOptions : public TItemMapOptions
{
public:
    TNToNItemMapOptions(const TConvertTypeOptions &convertTypeOptions,
                        std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns,
                        std::unique_ptr<TItemMapDestColumnOptions> destColumns);
    ~TNToNItemMapOptions() override;

    TItemMapItems &Items() { return m_items; }
    const TItemMapItems &Items() const { return m_items; }
    TItemMapSourceColumnOptions &SourceColumns() const { return *m_sourceColumns; }
    TItemMapDestColumnOptions &DestColumns() const { return *m_destColumns; }
    // The destination column as the kind a caller works with; null for another.
    template <typename TColumns> TColumns *DestColumnsAs() const
    {
        return ModelKindOf<TColumns>(m_destColumns.get());
    }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void SetSourceSet(TSourceSetOptions *sourceSet) override;
    void SetDestSet(TDestSetOptions *destSet) override;
    // The number of selected items.
    int ItemCount() const override;
    void SelectItem(int k) override;
    void AfterConvertItem(int k) override;

private:
    // Position in Items of the k-th selected item.
    int getOriginIndex(int k) const;

    std::string m_convertType;
    TItemMapItems m_items;
    std::unique_ptr<TItemMapSourceColumnOptions> m_sourceColumns;
    std::unique_ptr<TItemMapDestColumnOptions> m_destColumns;
};
