#pragma once

#include "UDestSetOptions.h"
#include "UModelKind.h"
#include "USessionConvertItem.h"
#include "USourceSetOptions.h"
#include "UTaskSession.h"

#include <memory>
#include <string>
#include <vector>

class TConvertSessionObjectFactory;
class TDataConvertModel;
class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TSessionConvertItem;
class TSourceOptions;
class TDestOptions;

// One complete description of a conversion: six models saved in order into the main section
// of one INI file, and the working item the executor converts.
class TConvertSession : public TTaskSession
{
public:
    // Builds the models through the factory for the convert type; the session owns the
    // options from then on. The factory outlives the session.
    TConvertSession(TConvertSessionObjectFactory &factory,
                    std::unique_ptr<TConvertTypeOptions> convertTypeOptions);
    ~TConvertSession() override;

    void SaveAs(const std::string &fileName) override;
    void Load(const std::string &fileName) override;
    // Fails with the first model's class check for a session of another kind.
    bool SameAs(const TTaskSession &other) const override;
    void SaveToFile(const std::string &fileName) override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> Clone() const override;
    std::string Describe() const override;

    // The models in file order: convert type, source set, destination set, item map, row
    // selection, misc.
    const std::vector<std::unique_ptr<TDataConvertModel>> &Models() const { return m_models; }
    TConvertTypeOptions &ConvertTypeOptions() const { return *m_convertTypeOptions; }
    TSourceSetOptions &SourceSetOptions() const { return *m_sourceSetOptions; }
    TDestSetOptions &DestSetOptions() const { return *m_destSetOptions; }
    TItemMapOptions &ItemMapOptions() const { return *m_itemMapOptions; }
    TConvertRowsSelectOptions &RowsSelectOptions() const { return *m_rowsSelectOptions; }
    TConvertMiscOptions &MiscOptions() const { return *m_miscOptions; }
    TSessionConvertItem &ConvertItem() const { return *m_convertItem; }
    TConvertSessionObjectFactory &Factory() const { return m_factory; }

    // The current item's source and destination options.
    TSourceOptions &CurrentSourceOptions() const;
    TDestOptions &CurrentDestOptions() const;

    // The session's one source kind and one target kind, typed: the current item's source
    // options as TSource (TTableSourceOptions, TQuerySourceOptions, TDBSourceOptions, ...), its
    // destination options as TTarget (TMongoCollectionDestOptions), the choice of a source set
    // and the container of a destination set, and the engine's convert item. Null when the
    // session is of another kind (a query has no table, one collection no container).
    template <typename TSource> TSource *Source() const
    {
        return ModelKindOf<TSource>(&CurrentSourceOptions());
    }
    template <typename TTarget> TTarget *Target() const
    {
        return ModelKindOf<TTarget>(&CurrentDestOptions());
    }
    template <typename TChoice> TChoice *SourceChoice() const
    {
        const auto *set = ModelKindOf<TNItemSourceSetOptions>(m_sourceSetOptions);
        return set ? set->ChoiceAs<TChoice>() : nullptr;
    }
    template <typename TContain> TContain *TargetContain() const
    {
        const auto *set = ModelKindOf<TNItemDestSetOptions>(m_destSetOptions);
        return set ? set->ContainAs<TContain>() : nullptr;
    }
    template <typename TItem> TItem *Item() const
    {
        return ModelKindOf<TItem>(m_convertItem.get());
    }

    int ItemCount() const;
    // Points the models at item number index (0-based) and fills ConvertItem.
    void ConfigureItem(int index);
    bool ItemCanConvert() const;
    void AfterConvertItem(int index);
    std::string SourceDescription() const;
    std::string DestDescription() const;

    // A copy of the session's kind, without its contents (it loads them); it prepares its
    // destination on loading as this one does.
    std::unique_ptr<TConvertSession> CloneSession() const;

    // Whether loading (Load, and the copy HasChanged compares with) prepares the destination
    // set too. The window loads on the source's worker, which must not touch the destination's
    // connection: it prepares the destination on the target's worker afterwards.
    bool PrepareDestinationOnLoad = true;

protected:
    void LoadContent(const std::string &fileName) override;

private:
    TConvertSessionObjectFactory &m_factory;
    std::vector<std::unique_ptr<TDataConvertModel>> m_models;
    TConvertTypeOptions *m_convertTypeOptions = nullptr;
    TSourceSetOptions *m_sourceSetOptions = nullptr;
    TDestSetOptions *m_destSetOptions = nullptr;
    TItemMapOptions *m_itemMapOptions = nullptr;
    TConvertRowsSelectOptions *m_rowsSelectOptions = nullptr;
    TConvertMiscOptions *m_miscOptions = nullptr;
    std::unique_ptr<TSessionConvertItem> m_convertItem;
};
