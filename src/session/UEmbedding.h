#pragma once

#include "UStringList.h"

#include <optional>
#include <string>
#include <vector>

class TMyIniFile;

// How the rows of another table join a row of the item's table.
enum class TEmbedKind
{
    // The rows whose join columns hold this row's values become an array of sub-documents.
    OneToMany,
    // The one row whose join columns hold this row's values becomes a sub-document.
    ManyToOne,
};
// "OneToMany", "ManyToOne" (any letter case); nothing for other texts.
std::optional<TEmbedKind> EmbedKindFromText(const std::string &text);
std::string EmbedKindText(TEmbedKind kind);

// Rows of another table embedded into each row of the item's table (or, one level down, into
// each embedded row), under one field of the document.
struct TEmbedding
{
    TEmbedKind Kind = TEmbedKind::OneToMany;
    // The field of the embedding row that holds the embedded rows; no dots.
    std::string Field;
    // The embedded table; an empty schema is the schema of the item's table.
    std::string Schema;
    std::string Table;
    // The columns that join the two tables, pair by pair: ParentColumns of the embedding
    // table, ChildColumns of the embedded one.
    TStringList ParentColumns;
    TStringList ChildColumns;
    // The embedded table's columns to read (empty: all of them, in table order) and the field
    // each becomes (empty, or an empty entry: the column's name).
    TStringList Columns;
    TStringList Fields;
    // The rows embedded into each embedded row: one level below the item's embeddings, none
    // below that.
    std::vector<TEmbedding> Nested;
    // The foreign key the embedding was made from; empty for join columns named by hand.
    std::string ForeignKey;
    // The embedded table's reading key, filled for a run (its rows come in that order within
    // a parent, and rows nested in them are told apart by it); not saved.
    TStringList ReadingKey;
    // The kind a session file gave that is neither kind: the embedding's problem.
    std::string UnknownKind;

    // The field of the column at the index of Columns (read for every value of a run).
    const std::string &FieldOf(int index) const;
    // Why the embedding cannot be read, or empty. depth: 1 for the item's own embeddings.
    std::string Problem(int depth = 1) const;
    bool operator==(const TEmbedding &other) const;
};

// The embeddings of one item, saved in the item's section under keys an older session lacks:
// "Embeddings" lists their fields; each field's keys start with "Embed.<field>." (a nested
// one's with "Embed.<field>.<nested field>."): Kind, Schema, Table, Join
// (parent column=child column, comma separated), Columns, Fields and Embeddings.
class TEmbeddings
{
public:
    const std::vector<TEmbedding> &Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    // The embedding of the field (compared without case), or null.
    const TEmbedding *Find(const std::string &field) const;
    TEmbedding *Find(const std::string &field);
    // Adds the embedding, or replaces the one of its field.
    void Add(const TEmbedding &embedding);
    // False when no embedding has the field.
    bool Remove(const std::string &field);
    void Clear() { m_items.clear(); }
    // The first problem of any embedding (naming its field), or empty.
    std::string Problem() const;

    void ReadIni(const TMyIniFile &ini, const std::string &section);
    // A file without embeddings gets no key; one that had some is emptied of them.
    void WriteIni(TMyIniFile &ini, const std::string &section) const;
    bool operator==(const TEmbeddings &other) const { return m_items == other.m_items; }

private:
    std::vector<TEmbedding> m_items;
};
