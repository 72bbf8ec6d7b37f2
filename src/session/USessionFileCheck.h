#pragma once

#include "UExceptions.h"

#include <string>

// A session file that no run can use; the message names the key and the value at fault.
class ESessionFileInvalid : public Exception
{
public:
    using Exception::Exception;
};

// Checks, before anything is read from a server or written to one, that a session file of
// the convert kind can run: it is readable text with its main section "Convert", its numbers
// are numbers a run can use, it names what its kind needs (a table, a query, some tables, a
// collection) and no destination field twice. Fails with ESessionFileInvalid.
void CheckSessionFile(const std::string &fileName, const std::string &convertType);
