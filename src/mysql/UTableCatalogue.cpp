/*
 * Answers questions about one fixed schema and table by asking the factory's dictionary on each
 * call; this class keeps no answers itself. Embedding candidates come from the table's foreign
 * keys in both directions. ResolvedEmbeddings turns a configured embedding set into the form a run
 * reads: resolve fills each embedding's columns and reading key and recurses into nested
 * embeddings. Every refusal is thrown as an Exception whose text names the problem.
 */
#include "UTableCatalogue.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "UStringUtils.h"
#include "UUniDBReader.h"

TTableCatalogue::TTableCatalogue(TDBObjectFactory &factory, std::string schema, std::string table)
    : m_factory(factory), m_schema(std::move(schema)), m_table(std::move(table))
{}

TStringList TTableCatalogue::ReadingKey() const
{
    return m_factory.GetDictionary().GetReadingKey(m_schema, m_table);
}

TStringList TTableCatalogue::IncrementalColumns() const
{
    return m_factory.GetDictionary().GetIncrementalColumns(m_schema, m_table);
}

std::vector<TSourceIndex> TTableCatalogue::Indexes() const
{
    return m_factory.GetDictionary().GetIndexes(m_schema, m_table);
}

std::vector<TEmbedding> TTableCatalogue::EmbeddingCandidates() const
{
    return EmbeddingCandidatesOf(m_schema, m_table);
}

TStringList TTableCatalogue::EmbeddableColumns(const TEmbedding &embedding) const
{
    // An embedding with an empty schema is read from the catalogue's own schema. GetDBFieldTypes
    // yields name=type entries, and only the names are kept, in the order the dictionary lists
    // them.
    const TStringList types = m_factory.GetDictionary().GetDBFieldTypes(
        embedding.Schema.empty() ? m_schema : embedding.Schema, embedding.Table);
    TStringList names;
    for (int index = 0; index < types.Count(); ++index)
        names.Add(types.Names(index));
    return names;
}

std::vector<TEmbedding> TTableCatalogue::EmbeddingCandidatesOf(const std::string &schema,
                                                               const std::string &table) const
{
    std::vector<TEmbedding> candidates;
    // An empty argument falls back to the catalogue's schema, which may itself be empty; in that
    // case both schema tests below pass and only table names decide.
    const std::string own = schema.empty() ? m_schema : schema;
    for (const TForeignKey &key : m_factory.GetDictionary().GetForeignKeys(own, table)) {
        // A self-referencing key, such as a parent column of t that refers to t, passes both
        // tests, so one key yields a one-to-many and a many-to-one candidate.
        const bool refersHere = SameText(key.ReferencedTable, table) &&
                                (own.empty() || SameText(key.ReferencedSchema, own));
        const bool ownKey =
            SameText(key.Table, table) && (own.empty() || SameText(key.Schema, own));
        if (refersHere) {
            TEmbedding embedding;
            embedding.Kind = TEmbedKind::OneToMany;
            embedding.Field = key.Table;
            // A schema equal to the catalogue's own (compared case-insensitively) is stored empty,
            // which EmbeddableColumns and resolve read back as the catalogue's schema.
            embedding.Schema = SameText(key.Schema, m_schema) ? std::string() : key.Schema;
            embedding.Table = key.Table;
            embedding.ParentColumns = key.ReferencedColumns;
            embedding.ChildColumns = key.Columns;
            embedding.ForeignKey = key.Name;
            candidates.push_back(std::move(embedding));
        }
        if (ownKey) {
            TEmbedding embedding;
            embedding.Kind = TEmbedKind::ManyToOne;
            embedding.Field = key.ReferencedTable;
            embedding.Schema =
                SameText(key.ReferencedSchema, m_schema) ? std::string() : key.ReferencedSchema;
            embedding.Table = key.ReferencedTable;
            // The roles are the reverse of the one-to-many case: this table's referring columns
            // are the parent side and the referenced table's columns are the child side.
            embedding.ParentColumns = key.Columns;
            embedding.ChildColumns = key.ReferencedColumns;
            embedding.ForeignKey = key.Name;
            candidates.push_back(std::move(embedding));
        }
    }
    return candidates;
}

void TTableCatalogue::resolve(TEmbedding &embedding) const
{
    const std::string schema = embedding.Schema.empty() ? m_schema : embedding.Schema;
    // Columns already chosen are kept; only an empty list is filled with all of the table's
    // columns, and a list still empty after that means the dictionary knows no such table.
    if (embedding.Columns.IsEmpty()) {
        embedding.Columns = EmbeddableColumns(embedding);
        if (embedding.Columns.IsEmpty())
            throw Exception("The embedding " + embedding.Field + " names the table " +
                            embedding.Table + ", which has no columns or does not exist");
    }
    // The reading key is always re-read from the dictionary. Only an embedding that has nested
    // embeddings needs a key, so a leaf embedding without one is accepted.
    embedding.ReadingKey = m_factory.GetDictionary().GetReadingKey(schema, embedding.Table);
    if (!embedding.Nested.empty() && embedding.ReadingKey.IsEmpty())
        throw Exception(TUniDBReader::EmbeddingRefusal(schema, embedding.Table));
    // Nested embeddings are resolved depth-first with the same rules, and an empty schema again
    // means the catalogue's schema.
    for (TEmbedding &nested : embedding.Nested)
        resolve(nested);
}

std::vector<TEmbedding> TTableCatalogue::ResolvedEmbeddings(const TEmbeddings &embeddings) const
{
    // Set-level problems are checked before any dictionary access, so a malformed set fails
    // without a query to the server.
    if (const std::string problem = embeddings.Problem(); !problem.empty())
        throw Exception(problem);
    // The work is done on a copy, so the caller's embeddings keep their unfilled columns and keys.
    std::vector<TEmbedding> resolved = embeddings.Items();
    for (TEmbedding &embedding : resolved) {
        resolve(embedding);
        // All of a table's columns may hold a name no field can have, or a nested field's.
        if (const std::string problem = embedding.Problem(); !problem.empty())
            throw Exception(problem);
    }
    return resolved;
}
