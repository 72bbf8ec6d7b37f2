/*
 * Splits a MySQL script into statements, finds and expands &name macros, and runs the statements
 * one after another. TScriptSplitter walks the text once. It copies quoted text and comments into
 * the current statement, honours DELIMITER lines, cuts at the current delimiter and records the
 * line each statement starts on. FindScriptMacros skips quotes and comments the same way and
 * reports each macro's name, start and length, and ExpandScriptMacros replaces only the ones given
 * a value. TUniScript::Execute runs each statement through DataSet or the connection, records the
 * errors and lets OnError choose whether to fail, stop or go on.
 */
#include "UUniScript.h"

#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    // Every control character as well as the space counts as blank, so tabs, carriage returns and
    // newlines all separate words.
    return static_cast<unsigned char>(c) <= ' ';
}

class TScriptSplitter
{
public:
    explicit TScriptSplitter(std::string_view script) : m_script(script) {}

    std::vector<TScriptStatement> Split()
    {
        while (m_position < m_script.size()) {
            // A DELIMITER command is recognised only at the start of a line, and only before the
            // current statement has content.
            if (m_atLineStart && !m_hasContent && readDelimiterCommand())
                continue;
            const char c = m_script[m_position];
            if (c == '\'' || c == '"' || c == '`') {
                readQuoted(c);
            } else if (startsWith("--") &&
                       (m_position + 2 >= m_script.size() || isBlank(m_script[m_position + 2]))) {
                readToLineEnd();
            } else if (c == '#') {
                readToLineEnd();
            } else if (startsWith("/*")) {
                readBlockComment();
            } else if (startsWith(m_delimiter)) {
                // The delimiter is not copied into the statement. Clearing m_atLineStart stops a
                // DELIMITER later on the same line from being taken as a command.
                m_position += m_delimiter.size();
                finishStatement();
                m_atLineStart = false;
            } else {
                // Blanks are kept inside a statement but do not count as content, so a run of
                // blanks between delimiters yields no statement.
                append(c, !isBlank(c));
                ++m_position;
            }
        }
        finishStatement();
        return std::move(m_statements);
    }

private:
    bool startsWith(std::string_view text) const
    {
        return m_script.substr(m_position, text.size()) == text;
    }

    // Appends one character, keeping the line count and the statement's first line.
    void append(char c, bool isContent)
    {
        if (m_current.empty() && isBlank(c)) {
            if (c == '\n') {
                ++m_line;
                m_atLineStart = true;
            }
            return;
        }
        if (m_current.empty())
            m_startLine = m_line;
        m_current += c;
        if (isContent)
            m_hasContent = true;
        if (c == '\n') {
            ++m_line;
            m_atLineStart = true;
        } else if (!isBlank(c)) {
            m_atLineStart = false;
        }
    }

    void readQuoted(char quote)
    {
        append(m_script[m_position++], true);
        while (m_position < m_script.size()) {
            const char c = m_script[m_position++];
            append(c, true);
            // A backslash in a single- or double-quoted text takes the next character with it, so
            // an escaped quote does not end the text. Backticks have no escapes.
            if (c == '\\' && quote != '`' && m_position < m_script.size()) {
                append(m_script[m_position++], true);
                continue;
            }
            // An unclosed quote runs to the end of the script.
            if (c == quote)
                return;
        }
    }

    void readToLineEnd()
    {
        // Comment text is kept but is not content, so a statement made only of comments is
        // dropped. The newline itself is left to the main loop, which counts it.
        while (m_position < m_script.size() && m_script[m_position] != '\n')
            append(m_script[m_position++], false);
    }

    void readBlockComment()
    {
        // "/*!" and "/*M!" hold statement text for the server; the rest is a plain comment.
        const bool executable = startsWith("/*!") || startsWith("/*M!");
        // An unclosed block comment runs to the end of the script.
        const size_t end = m_script.find("*/", m_position + 2);
        const size_t stop = end == std::string_view::npos ? m_script.size() : end + 2;
        while (m_position < stop)
            append(m_script[m_position++], executable);
    }

    // "DELIMITER <text>" at the start of a line, between statements.
    bool readDelimiterCommand()
    {
        size_t position = m_position;
        while (position < m_script.size() &&
               (m_script[position] == ' ' || m_script[position] == '\t'))
            ++position;
        constexpr std::string_view keyword = "delimiter";
        if (!SameText(m_script.substr(position, keyword.size()), keyword))
            return false;
        position += keyword.size();
        // The keyword must be followed by a blank other than a newline, so "delimiterX" and a bare
        // "delimiter" line are ordinary text.
        if (position >= m_script.size() || !isBlank(m_script[position]) ||
            m_script[position] == '\n')
            return false;
        const size_t lineEnd = std::min(m_script.find('\n', position), m_script.size());
        const std::string rest = Trim(m_script.substr(position, lineEnd - position));
        size_t tokenEnd = 0;
        while (tokenEnd < rest.size() && !isBlank(rest[tokenEnd]))
            ++tokenEnd;
        // "DELIMITER // " sets the delimiter to "//". A line holding only the keyword and blanks
        // is not a command.
        if (tokenEnd == 0)
            return false;
        m_delimiter = rest.substr(0, tokenEnd);
        // Blanks gathered before the command are dropped. The position stops at the newline, which
        // the main loop then counts.
        m_current.clear();
        m_hasContent = false;
        m_position = lineEnd;
        return true;
    }

    void finishStatement()
    {
        // Trailing blanks are trimmed, and a statement with no content is never emitted.
        if (m_hasContent)
            m_statements.push_back(TScriptStatement{TrimRight(m_current), m_startLine});
        m_current.clear();
        m_hasContent = false;
    }

    std::string_view m_script;
    size_t m_position = 0;
    std::string m_delimiter = ";";
    std::string m_current;
    bool m_hasContent = false;
    bool m_atLineStart = true;
    int m_line = 1;
    int m_startLine = 1;
    std::vector<TScriptStatement> m_statements;
};

} // namespace

std::vector<TScriptStatement> SplitScript(std::string_view script)
{
    return TScriptSplitter(script).Split();
}

namespace {

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of a quoted text or comment that starts at the position, or the position itself
// when none starts there.
size_t skipQuotedOrComment(std::string_view script, size_t position)
{
    const char c = script[position];
    const std::string_view rest = script.substr(position);
    if (c == '\'' || c == '"' || c == '`') {
        size_t end = position + 1;
        while (end < script.size() && script[end] != c)
            end += (script[end] == '\\' && c != '`') ? 2 : 1;
        return std::min(end + 1, script.size());
    }
    const bool lineComment =
        c == '#' || (rest.starts_with("--") && (rest.size() == 2 || isBlank(rest[2])));
    if (lineComment)
        return std::min(script.find('\n', position), script.size());
    if (rest.starts_with("/*")) {
        const size_t end = script.find("*/", position + 2);
        return end == std::string_view::npos ? script.size() : end + 2;
    }
    return position;
}

} // namespace

std::vector<TScriptMacro> FindScriptMacros(std::string_view script)
{
    std::vector<TScriptMacro> macros;
    size_t position = 0;
    while (position < script.size()) {
        const size_t skipped = skipQuotedOrComment(script, position);
        if (skipped != position) {
            position = skipped;
            continue;
        }
        if (script[position] != '&') {
            ++position;
            continue;
        }
        // "&&" is skipped as a whole, because it is the AND operator, not the start of a macro.
        if (position + 1 < script.size() && script[position + 1] == '&') {
            position += 2;
            continue;
        }
        size_t end = position + 1;
        while (end < script.size() && isNameCharacter(script[end]))
            ++end;
        // An "&" with no name characters after it, as in "a & b", is left alone.
        if (end > position + 1)
            macros.push_back(
                TScriptMacro{std::string(script.substr(position + 1, end - position - 1)),
                             position, end - position});
        position = end;
    }
    return macros;
}

std::string ExpandScriptMacros(std::string_view script,
                               const std::vector<std::pair<std::string, std::string>> &values)
{
    std::string result;
    size_t position = 0;
    for (const TScriptMacro &macro : FindScriptMacros(script)) {
        const auto found = std::find_if(values.begin(), values.end(), [&](const auto &value) {
            return value.first == macro.Name;
        });
        // A macro with no value stays in the text as written.
        if (found == values.end())
            continue;
        result.append(script.substr(position, macro.Start - position));
        result += found->second;
        // With a="1", "select &a from t" becomes "select 1 from t".
        position = macro.Start + macro.Length;
    }
    result.append(script.substr(position));
    return result;
}

TUniScript::TUniScript(TUniConnection *connection) : m_connection(connection) {}

bool TUniScript::Execute()
{
    m_errors.clear();
    if (!m_connection)
        throw EInvalidOperation("TUniScript: no connection");
    bool succeeded = true;
    // The script is split once before anything runs, and its macros are not expanded here.
    for (const TScriptStatement &statement : SplitScript(SQL)) {
        bool ran = false;
        try {
            if (DataSet) {
                // The DataSet is moved to the script's connection only when it is on another one.
                if (DataSet->Connection() != m_connection)
                    DataSet->SetConnection(m_connection);
                DataSet->SQL = statement.Text;
                DataSet->Execute();
            } else {
                m_connection->ExecSQL(statement.Text);
            }
            ran = true;
        } catch (const EUniError &error) {
            succeeded = false;
            m_errors.push_back(TScriptError{statement, error.Message(), error.ErrorCode()});
            // With no handler, or when the handler keeps eaFail, the original error is rethrown
            // after it has been recorded.
            TErrorAction action = TErrorAction::eaFail;
            if (OnError)
                OnError(statement, error, action);
            if (action == TErrorAction::eaFail)
                throw;
            if (action == TErrorAction::eaAbort)
                break;
        }
        // AfterExecute is called only after statements that ran, and returning false stops the
        // script.
        if (ran && AfterExecute && !AfterExecute(statement))
            break;
    }
    // This is false when any statement failed, even when OnError let the script go on past it.
    return succeeded;
}
