/*
 * Converts the N-to-N item list to and from its "CollectionMaps" text; unselected entries are
 * written out but dropped when read back.
 */
#include "UItemMapItem.h"

#include "UExceptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

namespace {

// The text after the last delimiter is always an entry, an empty text too.
TStringList splitAt(const std::string &text, char delimiter)
{
    TStringList parts = TStringList::SplitAt(text, delimiter);
    // Keeps parts[0] valid for the boolean check when SplitAt gives no part.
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
        // {true, orders, Orders} becomes "-1;orders;Orders".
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
        // Unselected entries are skipped before the count check, so "0" alone passes.
        if (!StrToBool(parts[0]))
            continue;
        // "-1;orders" has 2 parts and fails with "List index out of bounds (2)".
        if (parts.Count() < 3)
            throw Exception("List index out of bounds (" + std::to_string(parts.Count()) + ")");
        items.push_back(TItemMapItem{true, parts[1], parts[2]});
    }
    return items;
}
