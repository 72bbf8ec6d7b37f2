#pragma once

#include "UObject.h"

#include <string>

class TSourceOptions;
class TDestOptions;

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
