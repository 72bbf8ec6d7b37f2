#pragma once

#include <string>

class TVariant;

// MongoDB Extended JSON (v2) of the values a query answers, so that a reader tells the BSON
// types apart: {"$oid": ...} for an ObjectId, {"$date": ...} for a date, and in the canonical
// form every number with its type ({"$numberInt": "5"}, {"$numberLong": ...},
// {"$numberDouble": ...}). The relaxed form writes numbers as JSON numbers and dates from
// 1970 to 9999 as ISO-8601 text. Members keep the document's order; two blanks indent each
// level, and arrays of plain values stay on one line.
enum class TExtendedJsonMode
{
    Relaxed,
    Canonical,
};

std::string ExtendedJson(const TVariant &value, TExtendedJsonMode mode);
