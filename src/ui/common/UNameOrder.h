#pragma once

#include "UStringList.h"

// Names of databases, schemas, tables and collections in the order a user reads them: compared
// without letter case, equal ones in the order given.
TStringList SortedNames(const TStringList &names);
