#pragma once

#include "UObject.h"

#include <functional>
#include <string>
#include <string_view>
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

    // Answers true when every statement ran. Fails with the failing statement's EUniError when
    // the action stays eaFail.
    bool Execute();
    // The failures of the last Execute, in script order.
    const std::vector<TScriptError> &Errors() const { return m_errors; }

private:
    TUniConnection *m_connection = nullptr;
    std::vector<TScriptError> m_errors;
};
