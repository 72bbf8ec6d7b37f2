/*
 * A list of strings over a vector with three uses: plain line operations, "name=value" access
 * through NameValueSeparator, and delimited text with quoting steered by the Delimiter, QuoteChar
 * and StrictDelimiter fields. CommaText and SetCommaText go through a fresh list, so the default
 * settings apply instead of this list's own, and SplitAt builds a strict list without quoting.
 * Index arguments are not range-checked.
 */
#include "UStringList.h"

#include "UStringUtils.h"

namespace {

bool isBlankOrControl(char c)
{
    // Every byte up to a space counts, tab and line breaks included; UTF-8 bytes of 0x80 and above
    // never do.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string quoted(std::string_view text, char quote)
{
    // Quotes inside are doubled: a"b becomes "a""b".
    std::string result(1, quote);
    for (char c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

// Reads a quoted item starting at position (on the opening quote); doubled quotes stand for
// one. Leaves position behind the closing quote, or at the end when it is missing.
std::string extractQuoted(std::string_view text, size_t &position, char quote)
{
    std::string result;
    ++position;
    while (position < text.size()) {
        if (text[position] == quote) {
            if (position + 1 < text.size() && text[position + 1] == quote) {
                result += quote;
                position += 2;
                continue;
            }
            ++position;
            return result;
        }
        result += text[position++];
    }
    return result;
}

} // namespace

int TStringList::Add(std::string line)
{
    m_lines.push_back(std::move(line));
    // Answers the index of the new line.
    return Count() - 1;
}

void TStringList::Insert(int index, std::string line)
{
    // The index must be in 0..Count().
    m_lines.insert(m_lines.begin() + index, std::move(line));
}

void TStringList::Delete(int index)
{
    m_lines.erase(m_lines.begin() + index);
}

void TStringList::AddStrings(const TStringList &other)
{
    m_lines.insert(m_lines.end(), other.m_lines.begin(), other.m_lines.end());
}

int TStringList::IndexOf(std::string_view line) const
{
    // The first match answers; -1 when none does.
    for (int i = 0; i < Count(); ++i) {
        if (SameText(m_lines[i], line))
            return i;
    }
    return -1;
}

std::string TStringList::Text() const
{
    std::string text;
    for (const std::string &line : m_lines) {
        // Each line, the last included, ends with "\r\n"; an empty list gives an empty text.
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text)
{
    m_lines.clear();
    AppendLines(m_lines, text);
}

std::string TStringList::Names(int index) const
{
    const std::string &line = m_lines[index];
    // The first separator splits, so the value may hold further separators; a line without one has
    // an empty name.
    const size_t separator = line.find(NameValueSeparator);
    return separator == std::string::npos ? std::string() : line.substr(0, separator);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string &line = m_lines[index];
    const size_t separator = line.find(NameValueSeparator);
    return separator == std::string::npos ? std::string() : line.substr(separator + 1);
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string &line = m_lines[i];
        const size_t separator = line.find(NameValueSeparator);
        if (separator != std::string::npos &&
            SameText(std::string_view(line).substr(0, separator), name))
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::string_view name, std::string_view value)
{
    const int index = IndexOfName(name);
    // An empty value removes the entry rather than storing "name=". Only the first entry of the
    // name is replaced or removed.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    if (index >= 0)
        m_lines[index] = std::move(line);
    else
        m_lines.push_back(std::move(line));
}

std::string TStringList::DelimitedText() const
{
    // A single empty item is written as two quote characters, so it reads back as one item, not as
    // none; an empty list gives an empty text.
    if (m_lines.size() == 1 && m_lines[0].empty())
        return std::string(2, QuoteChar);
    std::string result;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i];
        bool needsQuotes = false;
        for (char c : line) {
            // Other empty items are written bare: "" and "x" give ",x" with a comma delimiter.
            if (c == QuoteChar || c == Delimiter || (!StrictDelimiter && isBlankOrControl(c))) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0)
            result += Delimiter;
        result += needsQuotes ? quoted(line, QuoteChar) : line;
    }
    return result;
}

void TStringList::SetDelimitedText(std::string_view text)
{
    m_lines.clear();
    size_t position = 0;
    const auto skipBlanks = [&] {
        // With StrictDelimiter set, blanks are kept as part of the items.
        while (!StrictDelimiter && position < text.size() && isBlankOrControl(text[position]))
            ++position;
    };
    skipBlanks();
    while (position < text.size()) {
        if (text[position] == QuoteChar) {
            m_lines.push_back(extractQuoted(text, position, QuoteChar));
        } else {
            // Outside strict mode an unquoted item also ends at a blank, so "a b" gives the two
            // items "a" and "b", since the loop then reads "b" as the next item.
            const size_t start = position;
            while (position < text.size() && text[position] != Delimiter &&
                   (StrictDelimiter || !isBlankOrControl(text[position])))
                ++position;
            m_lines.emplace_back(text.substr(start, position - start));
        }
        skipBlanks();
        // In "a,,b" the second comma stops the next unquoted item at once, giving an empty item
        // between "a" and "b".
        if (position < text.size() && text[position] == Delimiter) {
            // A delimiter at the very end stands for one more, empty item.
            if (position + 1 == text.size())
                m_lines.emplace_back();
            ++position;
            skipBlanks();
        }
    }
}

// SplitAt("a;;b;", ';') gives "a", "", "b", "": quotes are taken literally and blanks are kept.
TStringList TStringList::SplitAt(std::string_view text, char delimiter)
{
    TStringList parts;
    parts.Delimiter = delimiter;
    parts.QuoteChar = '\0';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(text);
    return parts;
}

std::string TStringList::CommaText() const
{
    // Copying the lines into a fresh list applies its default settings whatever Delimiter,
    // QuoteChar or StrictDelimiter this list has.
    TStringList list;
    list.m_lines = m_lines;
    return list.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text)
{
    TStringList list;
    list.SetDelimitedText(text);
    // This list's lines are replaced only once parsing has finished.
    m_lines = std::move(list.m_lines);
}
