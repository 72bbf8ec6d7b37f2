#pragma once

#include "UTableStruct.h"

#include <memory>

class TDBObjectFactory;

// The structure of a table or query of the source connection: database types from the
// dictionary, result names and client-layer types from the statement itself.
class TDBTableStruct : public TTableStruct
{
public:
    // Not owned; the source object factory gives the kind, dictionary and connection.
    explicit TDBTableStruct(TDBObjectFactory *factory);
    ~TDBTableStruct() override;

    const std::string &Kind() const { return m_kind; }
    // The kind's date parser ("U<kind>DateFormatParser.T<kind>DateFormatParser") for the
    // database writers; null when no such class is registered.
    TObject *DateParser() const { return m_dateParser.get(); }

    void FillStruct(const std::string &schema, const std::string &table);
    // Column names and types of the statement's result; no row is read.
    void FetchFieldNamesAndTypes(const std::string &statement);

private:
    TDBObjectFactory *m_factory;
    std::string m_kind;
    std::unique_ptr<TObject> m_dateParser;
};
