#pragma once

#include "URegex.h"
#include "UStringList.h"

#include <string>
#include <string_view>

// The defined values of a SQL window's script: a line "DEFINE tbl = orders lim=10" defines tbl
// and lim, and every "&&tbl" elsewhere in the script becomes "orders" before the script runs.
class TDefinedValuesParser
{
public:
    TDefinedValuesParser();

    // Collects the definitions of every line: the text from "DEFINE" to the line end, with
    // " =" and then "= " closed up to "=", split into words as a command line is (blanks
    // separate, double quotes group and are removed); each word after the first is a
    // name=value entry.
    void ParseDefines(std::string_view script);
    // The script with each use "&&name" of a defined name replaced by its value; uses of names
    // not defined stay. The definition lines stay too.
    std::string ApplyDefines(std::string_view script) const;
    // name=value entries, in the order defined.
    const TStringList &Values() const { return m_values; }

    // The script with each line that starts with "DEFINE" blanked: definitions are for this
    // program, not for the server. Lines keep their places, so that line numbers still match.
    static std::string WithoutDefineLines(std::string_view script);

private:
    TRegex m_define;
    TRegex m_use;
    TStringList m_values;
};

// Splits a command line into words: blanks separate words, and double quotes group blanks
// into a word and are removed.
TStringList SplitCommandWords(std::string_view text);
