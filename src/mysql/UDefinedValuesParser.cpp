/*
 * Handles DEFINE substitution in a script. ParseDefines gathers the name=value words of every
 * DEFINE line, and ApplyDefines then replaces each &&name use whose name was defined.
 * WithoutDefineLines drops the DEFINE lines but keeps every line break, so the line count stays
 * the same. ApplyDefines sees only the values from the last ParseDefines call, because that call
 * clears them first.
 */
#include "UDefinedValuesParser.h"

#include "UStringUtils.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls visit with each line of the text, without its line break.
template <typename Visit> void forEachLine(std::string_view text, Visit visit)
{
    size_t start = 0;
    // The <= gives one last, empty line after a final line feed, and one empty line for empty
    // text: a\nb visits "a" at 0 and "b" at 2, while a\n visits "a" and then "" at 2.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line, start);
        start = end + 1;
    }
}

} // namespace

TStringList SplitCommandWords(std::string_view text)
{
    TStringList words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        // Quotes are dropped and only switch blank splitting on and off. They also start a word,
        // so "" yields an empty word and x="a b" yields the single word x=a b.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (isBlank(c) && !quoted) {
            if (inWord)
                words.Add(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.Add(std::move(word));
    return words;
}

TDefinedValuesParser::TDefinedValuesParser() : m_define("DEFINE.*"), m_use("&&([\\d|\\w]+)") {}

void TDefinedValuesParser::ParseDefines(std::string_view script)
{
    m_values.Clear();
    TRegexMatch match;
    forEachLine(script, [&](std::string_view line, size_t) {
        if (!m_define.Match(line, match))
            return;
        // Spaces next to '=' are removed so that DEFINE t = emp splits into DEFINE and t=emp;
        // every word after the first is kept as a name=value entry.
        const std::string definition =
            ReplaceAll(ReplaceAll(match.Group(0), " =", "="), "= ", "=");
        const TStringList words = SplitCommandWords(definition);
        for (int index = 1; index < words.Count(); ++index)
            m_values.Add(words[index]);
    });
}

std::string TDefinedValuesParser::ApplyDefines(std::string_view script) const
{
    if (m_values.IsEmpty())
        return std::string(script);
    // Use by use, so that a defined "t" never changes part of a longer name "&&tbl".
    std::string result;
    TRegexMatch match;
    size_t position = 0;
    while (position < script.size() && m_use.Match(script.substr(position), match)) {
        const std::string_view whole = match.Group(0);
        // The match groups point into script, so the pointer difference is the use's byte offset
        // in the whole script.
        const size_t start = static_cast<size_t>(whole.data() - script.data());
        const std::string name(match.Group(1));
        result.append(script.substr(position, start - position));
        if (m_values.IndexOfName(name) >= 0)
            result += m_values.Values(name);
        else
            result.append(whole);
        position = start + whole.size();
    }
    result.append(script.substr(std::min(position, script.size())));
    return result;
}

std::string TDefinedValuesParser::WithoutDefineLines(std::string_view script)
{
    std::string result;
    result.reserve(script.size());
    forEachLine(script, [&](std::string_view line, size_t start) {
        const std::string_view trimmed =
            std::string_view(line).substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!trimmed.starts_with("DEFINE"))
            result.append(line);
        const size_t end = start + line.size();
        // The line break as it was (CR LF or LF); none after the last line.
        if (end < script.size())
            result.append(script.substr(end, script[end] == '\r' ? 2 : 1));
    });
    return result;
}
