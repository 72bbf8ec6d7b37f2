#pragma once

#include "UEmbedding.h"
#include "USourceOptions.h"
#include "UStringList.h"

#include <string>
#include <vector>

class TDBObjectFactory;

// What the source's dictionary tells of one table, for its options, the pages that choose how
// it is read and the checks before a run: the key it is read along, the columns it may be read
// incrementally by, its indexes, and the rows it may embed. Each answer is read from the server
// (or the dictionary's cache of it), so it is asked on the thread that owns the source
// connection.
class TTableCatalogue
{
public:
    // schema may be empty: the connection's database.
    TTableCatalogue(TDBObjectFactory &factory, std::string schema, std::string table);

    // The columns the table is read in the order of (its primary key, or a unique key of
    // non-null columns); empty when it has none, and its rows come in the server's order.
    TStringList ReadingKey() const;
    // The columns the table may be read incrementally by.
    TStringList IncrementalColumns() const;
    std::vector<TSourceIndex> Indexes() const;

    // What the table's rows may embed, from the declared foreign keys: the rows that refer
    // to a row (one-to-many, the field named by the referring table) and the row a row refers
    // to (many-to-one, named by the referred table), all columns, join columns filled.
    std::vector<TEmbedding> EmbeddingCandidates() const;
    // The same for any table of the source: what an embedded table may embed in turn (an
    // empty schema is the table's own).
    std::vector<TEmbedding> EmbeddingCandidatesOf(const std::string &schema,
                                                  const std::string &table) const;
    // The columns of the embedding's table, in table order: the rows of its field map.
    TStringList EmbeddableColumns(const TEmbedding &embedding) const;
    // The embeddings as a run reads them: columns and reading keys filled from the
    // dictionary; fails naming the first problem.
    std::vector<TEmbedding> ResolvedEmbeddings(const TEmbeddings &embeddings) const;

private:
    void resolve(TEmbedding &embedding) const;

    TDBObjectFactory &m_factory;
    std::string m_schema;
    std::string m_table;
};
