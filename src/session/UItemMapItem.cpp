#include "UItemMapItem.h"

#include "UExceptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

namespace {

// Cuts at every delimiter, quotes having no meaning in these values; the text after the last
// delimiter is always an entry.
TStringList splitAt(const std::string &text, char delimiter)
{
    TStringList parts;
    parts.Delimiter = delimiter;
    parts.QuoteChar = '\0';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(text);
    if (parts.IsEmpty())
        parts.Add(std::string());
    return parts;
}

} // namespace

std::string CollectionMaps::ToText(const TItemMapItems &items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += "|";
        text += std::string(items[i].Selected ? "-1" : "0") + ";" + items[i].SourceName + ";" +
                items[i].DestName;
    }
    return text;
}

TItemMapItems CollectionMaps::FromText(const std::string &text)
{
    TItemMapItems items;
    const std::string value = Trim(text);
    if (value.empty())
        return items;
    for (const std::string &entry : splitAt(value, '|')) {
        const TStringList parts = splitAt(entry, ';');
        if (!StrToBool(parts[0]))
            continue;
        if (parts.Count() < 3)
            throw Exception("List index out of bounds (" + std::to_string(parts.Count()) + ")");
        items.push_back(TItemMapItem{true, parts[1], parts[2]});
    }
    return items;
}
