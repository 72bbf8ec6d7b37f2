#pragma once

#include "UModelKind.h"
#include "UObject.h"

class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

// The session's part of the working description of one item: its current models. The engine's
// convert item extends it with the reader, the writer and the bad-row file, and registers
// itself by name ("UConvertItem.TConvertItem") so that every session carries the full item.
class TSessionConvertItem : public TObject
{
public:
    TConvertTypeOptions *ConvertTypeOptions = nullptr;
    TSourceOptions *SourceOptions = nullptr;
    TDestOptions *DestOptions = nullptr;
    TConvertRowsSelectOptions *RowsSelectOptions = nullptr;
    TConvertMiscOptions *MiscOptions = nullptr;
    bool IsMulti = false;

    // The item's source and destination options as the kinds a caller works with (see
    // TConvertSession::Source); null for an item of another kind.
    template <typename TSource> TSource *Source() const
    {
        return ModelKindOf<TSource>(SourceOptions);
    }
    template <typename TTarget> TTarget *Target() const
    {
        return ModelKindOf<TTarget>(DestOptions);
    }
};

inline constexpr const char *ConvertItemClassName = "UConvertItem.TConvertItem";
