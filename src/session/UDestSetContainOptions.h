#pragma once

#include "UDataConvertModel.h"

#include <string>

class TDestOptions;

// One item of a destination set: the destination name and the source item it comes from.
struct TDestSetItem
{
    std::string DestName;
    std::string SourceItemName;
};

// The destination of the N-to-N kind seen as a container of destinations (for MongoDB: the
// database with its collections).
class TDestSetContainOptions : public TDataConvertModel
{
public:
    // Configures the destination options for the item's destination.
    virtual void ApplyItem(TDestOptions &destOptions, const TDestSetItem &item) = 0;
    // Whether the name is no existing destination of the container.
    virtual bool IsNewItem(const std::string &name) { (void)name; return false; }
    virtual std::string GetShortDescription() const = 0;
    // Separators of paths are no part of a destination name: "\" and "/" become "_".
    virtual std::string GetDestItemName(const std::string &sourceName) const;
};
