#include "UFieldsMapStringTranslator.h"

#include "UDestOptions.h"
#include "UExceptions.h"
#include "USourceOptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

namespace {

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
    if (text.empty())
        return;
    const TStringList entries = TStringList::SplitAt(text, '|');
    for (int i = 0; i < entries.Count(); ++i) {
        const TStringList parts = TStringList::SplitAt(entries[i], ';');
        const auto part = [&parts](int index) {
            return index < parts.Count() ? parts[index] : std::string();
        };
        if (!StrToBool(part(0)))
            continue;
        const std::string flag = part(4);
        TDestItemInfo item;
        item.DestName = part(2);
        item.Format = part(3);
        item.Flag = !flag.empty() && StrToBool(flag);
        SourceOptions->AddSelectedColumn(i, part(1));
        DestOptions->AddMappedItem(item);
    }
}
