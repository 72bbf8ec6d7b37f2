#pragma once

#include <string>
#include <vector>

inline constexpr const char *ToBeCreatedDestName = "To Be Created";

// One pair of the N-to-N item list: a source table and the collection it goes to.
struct TItemMapItem
{
    bool Selected = false;
    std::string SourceName;
    // The destination collection, or "To Be Created".
    std::string DestName;

    bool operator==(const TItemMapItem &other) const = default;
};

using TItemMapItems = std::vector<TItemMapItem>;

// The "CollectionMaps" form of the item list: entries joined by "|", each the selection as
// "-1" or "0", ";", the source name, ";", the destination name.
namespace CollectionMaps {
std::string ToText(const TItemMapItems &items);
// Only the selected entries are kept; an empty text gives no items. A first part that is no
// boolean fails with EConvertError, an entry without its names with "List index out of bounds".
TItemMapItems FromText(const std::string &text);
} // namespace CollectionMaps
