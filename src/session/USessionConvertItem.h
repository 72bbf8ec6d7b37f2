#pragma once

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
};

inline constexpr const char *ConvertItemClassName = "UConvertItem.TConvertItem";
