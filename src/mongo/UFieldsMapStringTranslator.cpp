#include "UFieldsMapStringTranslator.h"

#include "UDestOptions.h"
#include "UExceptions.h"
#include "USourceOptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

namespace {

// Every delimiter separates; quotes have no meaning inside a field map.
TStringList splitAt(const std::string &text, char delimiter)
{
    TStringList parts;
    parts.Delimiter = delimiter;
    parts.QuoteChar = '\0';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(text);
    return parts;
}

bool strToBool(const std::string &text)
{
    if (const std::optional<int64_t> number = TryStrToInt64(text))
        return *number != 0;
    if (const std::optional<double> number = TryStrToFloat(text))
        return *number != 0;
    if (SameText(text, "true"))
        return true;
    if (SameText(text, "false"))
        return false;
    throw EConvertError("'" + text + "' is not a valid boolean value");
}

const char *boolText(bool value)
{
    return value ? "-1" : "0";
}

} // namespace

std::string TFieldsMapStringTranslator::OptionsToText() const
{
    std::string text;
    const TStringList &columns = SourceOptions->OriginColumnNames;
    for (int i = 0; i < columns.Count(); ++i) {
        if (i > 0)
            text += '|';
        const int field = SourceOptions->PositionInSelection(i);
        text += boolText(field >= 0);
        text += ';';
        text += columns[i];
        text += ';';
        if (field >= 0) {
            text += DestOptions->FieldName(field) + ";" + DestOptions->FieldFormat(field) + ";" +
                    boolText(DestOptions->FieldFlag(field));
        } else {
            text += ";;0";
        }
    }
    return text;
}

void TFieldsMapStringTranslator::TextToOptions(const std::string &text)
{
    SourceOptions->ClearSelection();
    DestOptions->ClearFields();
    const std::vector<TFieldsMapEntry> entries = ParseFieldsMap(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        const TFieldsMapEntry &entry = entries[i];
        if (!entry.Include)
            continue;
        TDestItemInfo item;
        item.DestName = entry.DestField;
        item.Format = entry.Format;
        item.Flag = entry.Flag;
        SourceOptions->AddSelectedColumn(static_cast<int>(i), entry.SourceColumn);
        DestOptions->AddMappedItem(item);
    }
}

std::vector<TFieldsMapEntry> ParseFieldsMap(const std::string &text)
{
    std::vector<TFieldsMapEntry> entries;
    if (text.empty())
        return entries;
    for (const std::string &entryText : splitAt(text, '|')) {
        const TStringList parts = splitAt(entryText, ';');
        const auto part = [&parts](int index) {
            return index < parts.Count() ? parts[index] : std::string();
        };
        TFieldsMapEntry entry;
        entry.Include = strToBool(part(0));
        entry.SourceColumn = part(1);
        entry.DestField = part(2);
        entry.Format = part(3);
        entry.Flag = entry.Include && !part(4).empty() && strToBool(part(4));
        entries.push_back(entry);
    }
    return entries;
}
