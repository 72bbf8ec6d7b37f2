#pragma once

#include "UStringList.h"

#include <string>
#include <string_view>

// The current user's registry keys ("Software\Dravenly\X\...") live in the QSettings of the
// organisation "Dravenly", under the group path "X/...".
class TRegistry
{
public:
    // "Software\Dravenly\Tarvelox\Recent" -> "Tarvelox/Recent".
    static std::string GroupOfKey(std::string_view key);

    // Answers the value, or an empty text after writing an empty value when it does not exist.
    static std::string ReadString(std::string_view key, std::string_view valueName);
    static void WriteString(std::string_view key, std::string_view valueName,
                            std::string_view value);
    static bool ValueExists(std::string_view key, std::string_view valueName);
    static void DeleteValue(std::string_view key, std::string_view valueName);
    static void DeleteKey(std::string_view key);
    static TStringList GetKeyNames(std::string_view key);
    static TStringList GetValueNames(std::string_view key);
    // The values of the names, in their order, up to the first name the key does not hold.
    static TStringList ReadLeadingValues(std::string_view key, const TStringList &valueNames);
    // Writes each name of valueNames the value of its place in values, and deletes the names
    // past the values' end, as one change of the settings file: a list of values rewritten
    // costs one write of the file, not one per value.
    static void WriteValues(std::string_view key, const TStringList &valueNames,
                            const TStringList &values);
};

// Typed values in the registry: booleans in the numeric form "-1" and "0", integers as decimal
// text. A missing value reads as the default and is not created by reading.
bool ReadRegistryBool(std::string_view key, std::string_view valueName, bool defaultValue);
void WriteRegistryBool(std::string_view key, std::string_view valueName, bool value);
// Fails with the integer conversion error when the stored text is no number.
int ReadRegistryInteger(std::string_view key, std::string_view valueName, int defaultValue);
void WriteRegistryInteger(std::string_view key, std::string_view valueName, int value);
std::string ReadRegistryText(std::string_view key, std::string_view valueName);
