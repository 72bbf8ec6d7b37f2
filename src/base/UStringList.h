#pragma once

#include <string>
#include <string_view>
#include <vector>

// The string list every list, split and join of the program goes through: "name=value" lines
// looked up without case, the delimited and comma text forms with double-quote quoting, and
// Text joined with "\r\n".
class TStringList
{
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : m_lines(lines) {}

    int Count() const { return static_cast<int>(m_lines.size()); }
    bool IsEmpty() const { return m_lines.empty(); }
    const std::string &operator[](int index) const { return m_lines[index]; }
    std::string &operator[](int index) { return m_lines[index]; }
    const std::vector<std::string> &Lines() const { return m_lines; }
    auto begin() const { return m_lines.begin(); }
    auto end() const { return m_lines.end(); }

    int Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear() { m_lines.clear(); }
    void Assign(const TStringList &other) { m_lines = other.m_lines; }
    void AddStrings(const TStringList &other);
    // Position of a line, compared without case; -1 when absent.
    int IndexOf(std::string_view line) const;

    // Each line followed by "\r\n"; setting splits at CR LF, CR or LF.
    std::string Text() const;
    void SetText(std::string_view text);

    // "name=value" lines: the name is the text before the first "=".
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // An empty value removes the line, as the platform's list does.
    void SetValues(std::string_view name, std::string_view value);

    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    // The stored lists of session files: every delimiter separates, blanks and quotes are part
    // of the items; an empty text gives no item.
    static TStringList SplitAt(std::string_view text, char delimiter);

    bool operator==(const TStringList &other) const { return m_lines == other.m_lines; }

    char Delimiter = ',';
    char QuoteChar = '"';
    // When set, only the delimiter separates items; otherwise unquoted blanks do as well.
    bool StrictDelimiter = false;
    char NameValueSeparator = '=';

private:
    std::vector<std::string> m_lines;
};
