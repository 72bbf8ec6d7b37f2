#pragma once

#include "UBinlogTable.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TUniConnection;

// Table declarations from the source's information_schema, over a connection of the caller's
// (not the stream's, which only streams). Each table is asked for once; Forget makes the next
// question ask again (after DDL).
class TBinlogCatalogue : public IBinlogCatalogue
{
public:
    explicit TBinlogCatalogue(TUniConnection &connection) : m_connection(connection) {}

    std::vector<TBinlogDeclaredColumn> Columns(const std::string &schema,
                                               const std::string &table) override;
    void Forget(const std::string &schema, const std::string &table);

private:
    TUniConnection &m_connection;
    std::map<std::pair<std::string, std::string>, std::vector<TBinlogDeclaredColumn>> m_tables;
};
