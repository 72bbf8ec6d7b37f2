#pragma once

#include "UObject.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TUniConnection;
class TUniQuery;
class EUniError;

// One statement of a script, with the line (1-based) on which its text starts.
struct TScriptStatement
{
    std::string Text;
    int Line = 1;
};

// Splits a script into statements the way the mysql command-line client does: the delimiter
// (";" until a DELIMITER line changes it) ends a statement unless it stands inside a quoted
// text ('...', "...", `...`) or a comment (-- and # to the end of the line, /* ... */). A
// DELIMITER line itself is no statement. Comments stay in the statement text (optimizer hints
// and /*! ... */ sections are comments the server reads); a statement that holds nothing but
// blanks and comments is dropped.
std::vector<TScriptStatement> SplitScript(std::string_view script);

// A macro of a script: "&name" (letters, digits, underscores) outside quoted texts and
// comments, replaced by a value the user gives before the script runs. "&&" is no macro: it is
// MySQL's "and" or a defined value's use.
struct TScriptMacro
{
    std::string Name;
    // Byte offset of the "&" and length of the whole marker.
    size_t Start = 0;
    size_t Length = 0;
};
std::vector<TScriptMacro> FindScriptMacros(std::string_view script);
// The script with each macro whose name has a value replaced by that value.
std::string ExpandScriptMacros(std::string_view script,
                               const std::vector<std::pair<std::string, std::string>> &values);

// What happens after a statement failed.
enum class TErrorAction
{
    eaFail,     // raise the statement's error; the remaining statements are not run
    eaAbort,    // stop quietly
    eaContinue, // go on with the next statement
};

struct TScriptError
{
    TScriptStatement Statement;
    std::string Message;
    unsigned ErrorCode = 0;
};

// Runs a script statement by statement on a connection. With a data set, each statement runs
// on that query, so that it holds the result of the last statement afterwards.
class TUniScript : public TObject
{
public:
    explicit TUniScript(TUniConnection *connection = nullptr);

    void SetConnection(TUniConnection *connection) { m_connection = connection; }
    TUniConnection *Connection() const { return m_connection; }
    TUniQuery *DataSet = nullptr;
    std::string SQL;

    // Called for each failing statement; the action starts as eaFail.
    std::function<void(const TScriptStatement &statement, const EUniError &error,
                       TErrorAction &action)>
        OnError;
    // Called after each statement that ran; with a data set, the query holds what the
    // statement returned (its result or its affected rows). Answering false ends the script
    // before the next statement.
    std::function<bool(const TScriptStatement &statement)> AfterExecute;

    // Answers true when every statement ran (or AfterExecute ended the script). Fails with the
    // failing statement's EUniError when the action stays eaFail.
    bool Execute();
    // The failures of the last Execute, in script order.
    const std::vector<TScriptError> &Errors() const { return m_errors; }

private:
    TUniConnection *m_connection = nullptr;
    std::vector<TScriptError> m_errors;
};
