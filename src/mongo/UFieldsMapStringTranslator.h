#pragma once

#include "UObject.h"

#include <string>
#include <vector>

class TSourceOptions;
class TDestOptions;

// One entry of a field map text: a source column and what it becomes.
struct TFieldsMapEntry
{
    bool Include = false;
    std::string SourceColumn;
    std::string DestField;
    std::string Format;
    bool Flag = false;
};

// The entries of a field map text, in order; an empty text has none. The format and the flag
// may be absent. An include flag or a flag that is no boolean fails with EConvertError.
std::vector<TFieldsMapEntry> ParseFieldsMap(const std::string &text);

// Converts between a stored field map text and the pair of options it describes: which source
// columns are converted and the document field each becomes. One entry per source column,
// entries joined by "|", each "include;source column;field;format;flag" with the include flag
// and the flag as "-1" or "0", for example -1;id;id;;0|0;note;;;0.
class TFieldsMapStringTranslator : public TObject
{
public:
    // Not owned; both must be set before use.
    TSourceOptions *SourceOptions = nullptr;
    TDestOptions *DestOptions = nullptr;

    std::string OptionsToText() const;
    // Replaces the column selection and the field list by the text's. An include flag that
    // is no boolean fails with EConvertError.
    void TextToOptions(const std::string &text);
};
