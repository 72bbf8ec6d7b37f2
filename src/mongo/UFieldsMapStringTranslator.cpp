/*
 * Writes the column selection and destination fields as a field map text and reads them back.
 * OptionsToText walks every origin column and asks the source options for the column's place among
 * the selected ones, which indexes the destination fields. TextToOptions clears both options and
 * rebuilds them from ParseFieldsMap, so SourceOptions and DestOptions must both be set first.
 */
#include "UFieldsMapStringTranslator.h"

#include "UDestOptions.h"
#include "UExceptions.h"
#include "USourceOptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

namespace {

const char *boolText(bool value)
{
    // True is written as "-1" and false as "0", the map text's form for both flags.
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
        // A negative position means the column is not selected; otherwise it indexes the column's
        // destination field.
        const int field = SourceOptions->PositionInSelection(i);
        text += boolText(field >= 0);
        text += ';';
        text += columns[i];
        text += ';';
        if (field >= 0) {
            text += DestOptions->FieldName(field) + ";" + DestOptions->FieldFormat(field) + ";" +
                    boolText(DestOptions->FieldFlag(field));
        } else {
            // Unselected columns still get five parts, with an empty field and format and a false
            // flag: "0;note;;;0".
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
        // Excluded entries add nothing but still advance i, so the index passed on is the entry's
        // position in the text. For a text OptionsToText wrote, that is the column's position in
        // OriginColumnNames.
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
    for (const std::string &entryText : TStringList::SplitAt(text, '|')) {
        const TStringList parts = TStringList::SplitAt(entryText, ';');
        // Missing trailing parts read as empty, so "-1;id;id" is taken with no format and a false
        // flag.
        const auto part = [&parts](int index) {
            return index < parts.Count() ? parts[index] : std::string();
        };
        TFieldsMapEntry entry;
        entry.Include = StrToBool(part(0));
        entry.SourceColumn = part(1);
        entry.DestField = part(2);
        entry.Format = part(3);
        // The flag is parsed only for included entries that have one written, so an excluded entry
        // never fails on it.
        entry.Flag = entry.Include && !part(4).empty() && StrToBool(part(4));
        entries.push_back(entry);
    }
    return entries;
}
