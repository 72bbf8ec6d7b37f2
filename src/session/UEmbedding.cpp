/*
 * Reads, checks and writes an item's embeddings held in one INI section. readEmbeddings and
 * writeEmbeddings recurse over the same key layout, where each embedding's keys start with a
 * prefix built from its parents' fields and its own, and its nested list sits under that prefix.
 * TEmbedding::Problem checks one embedding and its nested ones down to MaxDepth. TEmbeddings keeps
 * fields unique without regard to case on Add, and reports the duplicates that loading lets in.
 */
#include "UEmbedding.h"

#include "UMyIniFile.h"
#include "UStringUtils.h"

#include <algorithm>
#include <utility>

namespace {

// Depth 1 is an item's own embedding and only those may nest: an embedding at depth 2 that has
// Nested is a problem.
constexpr int MaxDepth = 2;

std::string keyOf(const std::string &prefix, const char *name)
{
    return prefix + name;
}

TStringList commaList(const std::string &text)
{
    TStringList list;
    // Blank text gives an empty list; every entry is trimmed, so "a, b" gives "a" and "b".
    if (!Trim(text).empty())
        list.SetCommaText(text);
    for (int index = 0; index < list.Count(); ++index)
        list[index] = Trim(list[index]);
    return list;
}

// Returns the tail of a sentence that the caller appends after naming the embedding or the column,
// or empty when nothing is found.
std::string fieldProblem(const std::string &field)
{
    if (field.empty())
        return "has no field name";
    if (field.find('.') != std::string::npos || field.front() == '$')
        return "has the field name " + field + ", which may neither start with $ nor hold a dot";
    return std::string();
}

void readEmbeddings(const TMyIniFile &ini, const std::string &section, const std::string &prefix,
                    std::vector<TEmbedding> &items)
{
    items.clear();
    for (const std::string &field :
         commaList(ini.ReadString(section, keyOf(prefix, "Embeddings"), ""))) {
        if (field.empty())
            continue;
        // Prefix example: the top-level field "orders" gets "Embed.orders.". Its nested list is
        // under "Embed.orders.Embeddings", and an entry "items" there is read with prefix
        // "Embed.orders.". substr(6) drops "Embed." from that prefix, so "items" gets
        // "Embed.orders.items.".
        const std::string own = "Embed." + (prefix.empty() ? "" : prefix.substr(6)) + field + ".";
        TEmbedding embedding;
        embedding.Field = field;
        // A missing Kind key reads as OneToMany.
        const std::string kind = Trim(ini.ReadString(section, own + "Kind", "OneToMany"));
        // An unknown kind is kept as a problem of the embedding, not taken for another kind.
        if (const std::optional<TEmbedKind> known = EmbedKindFromText(kind))
            embedding.Kind = *known;
        else
            embedding.UnknownKind = kind;
        embedding.Schema = Trim(ini.ReadString(section, own + "Schema", ""));
        embedding.Table = Trim(ini.ReadString(section, own + "Table", ""));
        embedding.ForeignKey = Trim(ini.ReadString(section, own + "ForeignKey", ""));
        for (const std::string &pair : commaList(ini.ReadString(section, own + "Join", ""))) {
            // A pair without "=" keeps the whole trimmed text as the parent column and an empty
            // child column: "id" gives "id" and "", which Problem then reports.
            const size_t equals = pair.find('=');
            embedding.ParentColumns.Add(Trim(pair.substr(0, equals)));
            embedding.ChildColumns.Add(
                equals == std::string::npos ? std::string() : Trim(pair.substr(equals + 1)));
        }
        embedding.Columns = commaList(ini.ReadString(section, own + "Columns", ""));
        embedding.Fields = commaList(ini.ReadString(section, own + "Fields", ""));
        // Reading recurses as deep as the file goes; depth limits are checked only by Problem.
        readEmbeddings(ini, section, own, embedding.Nested);
        items.push_back(std::move(embedding));
    }
}

void writeEmbeddings(TMyIniFile &ini, const std::string &section, const std::string &prefix,
                     const std::vector<TEmbedding> &items)
{
    TStringList fields;
    for (const TEmbedding &embedding : items)
        fields.Add(embedding.Field);
    ini.WriteString(section, keyOf(prefix, "Embeddings"), fields.CommaText());
    for (const TEmbedding &embedding : items) {
        const std::string own =
            "Embed." + (prefix.empty() ? "" : prefix.substr(6)) + embedding.Field + ".";
        ini.WriteString(section, own + "Kind", EmbedKindText(embedding.Kind));
        // Schema, ForeignKey and the nested list are written only when set or already in the file.
        // A file that never had them gets no key, while an old value is overwritten with empty.
        if (!embedding.Schema.empty() || ini.ValueExists(section, own + "Schema"))
            ini.WriteString(section, own + "Schema", embedding.Schema);
        ini.WriteString(section, own + "Table", embedding.Table);
        TStringList join;
        // A missing child column is written as an empty right side, such as "id=".
        for (int index = 0; index < embedding.ParentColumns.Count(); ++index)
            join.Add(embedding.ParentColumns[index] + "=" +
                     (index < embedding.ChildColumns.Count() ? embedding.ChildColumns[index]
                                                             : std::string()));
        ini.WriteString(section, own + "Join", join.CommaText());
        ini.WriteString(section, own + "Columns", embedding.Columns.CommaText());
        ini.WriteString(section, own + "Fields", embedding.Fields.CommaText());
        if (!embedding.ForeignKey.empty() || ini.ValueExists(section, own + "ForeignKey"))
            ini.WriteString(section, own + "ForeignKey", embedding.ForeignKey);
        if (!embedding.Nested.empty() || ini.ValueExists(section, own + "Embeddings"))
            writeEmbeddings(ini, section, own, embedding.Nested);
    }
}

} // namespace

std::optional<TEmbedKind> EmbedKindFromText(const std::string &text)
{
    if (SameText(text, "OneToMany"))
        return TEmbedKind::OneToMany;
    if (SameText(text, "ManyToOne"))
        return TEmbedKind::ManyToOne;
    return std::nullopt;
}

std::string EmbedKindText(TEmbedKind kind)
{
    return kind == TEmbedKind::OneToMany ? "OneToMany" : "ManyToOne";
}

const std::string &TEmbedding::FieldOf(int index) const
{
    // Static, so the reference returned for no field outlives the call.
    static const std::string none;
    // A non-empty Fields entry wins, else the column's name: Columns {id, name} with Fields {"",
    // title} gives id and title.
    if (index < Fields.Count() && !Fields[index].empty())
        return Fields[index];
    return index < Columns.Count() ? Columns[index] : none;
}

std::string TEmbedding::Problem(int depth) const
{
    // Checks run in a fixed order and the first failure is returned, so a later problem shows only
    // once the earlier ones are gone.
    const std::string name = "The embedding " + Field + " ";
    if (std::string problem = fieldProblem(Field); !problem.empty())
        return name + problem;
    if (!UnknownKind.empty())
        return name + "has the kind " + UnknownKind + ", which is neither OneToMany nor ManyToOne";
    if (Table.empty())
        return name + "names no table";
    if (ParentColumns.IsEmpty())
        return name + "names no join columns";
    for (int index = 0; index < ParentColumns.Count(); ++index)
        if (ParentColumns[index].empty() || index >= ChildColumns.Count() ||
            ChildColumns[index].empty())
            return name + "has a join without a column on either side";
    // Fields is either empty or has one entry per column: 2 fields for 3 columns gives "names 2
    // fields for 3 columns".
    if (!Fields.IsEmpty() && Fields.Count() != Columns.Count())
        return name + "names " + std::to_string(Fields.Count()) + " fields for " +
               std::to_string(Columns.Count()) + " columns";
    TStringList fields;
    for (int index = 0; index < Columns.Count(); ++index) {
        const std::string &field = FieldOf(index);
        if (std::string problem = fieldProblem(field); !problem.empty())
            return name + "maps the column " + Columns[index] + " to a field that " + problem;
        if (fields.IndexOf(field) >= 0)
            return name + "names the field " + field + " twice";
        fields.Add(field);
    }
    // A nested embedding's field may not collide with a column's field in the same row.
    for (const TEmbedding &nested : Nested)
        if (fields.IndexOf(nested.Field) >= 0)
            return name + "names the field " + nested.Field + " twice";
    if (Nested.size() > 1)
        return name + "embeds the rows of more than one table one level down";
    if (!Nested.empty() && depth >= MaxDepth)
        return name + "embeds further rows: embedded rows nest two levels at most";
    // Nested problems come back under the nested embedding's own name.
    for (const TEmbedding &nested : Nested)
        if (std::string problem = nested.Problem(depth + 1); !problem.empty())
            return problem;
    return std::string();
}

bool TEmbedding::operator==(const TEmbedding &other) const
{
    // ReadingKey is not compared.
    return Kind == other.Kind && Field == other.Field && Schema == other.Schema &&
           Table == other.Table && ParentColumns.Text() == other.ParentColumns.Text() &&
           ChildColumns.Text() == other.ChildColumns.Text() &&
           Columns.Text() == other.Columns.Text() && Fields.Text() == other.Fields.Text() &&
           Nested == other.Nested && ForeignKey == other.ForeignKey &&
           UnknownKind == other.UnknownKind;
}

const TEmbedding *TEmbeddings::Find(const std::string &field) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&field](const auto &item) {
        return SameText(item.Field, field);
    });
    return found == m_items.end() ? nullptr : &*found;
}

TEmbedding *TEmbeddings::Find(const std::string &field)
{
    // Reuses the const search; the cast removes only the const added for that call.
    return const_cast<TEmbedding *>(std::as_const(*this).Find(field));
}

void TEmbeddings::Add(const TEmbedding &embedding)
{
    // The match ignores case, so adding "Orders" replaces "orders" and keeps the new spelling.
    if (TEmbedding *existing = Find(embedding.Field))
        *existing = embedding;
    else
        m_items.push_back(embedding);
}

bool TEmbeddings::Remove(const std::string &field)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&field](const auto &item) {
        return SameText(item.Field, field);
    });
    // Only the first match is removed; a list read from a file may hold a second.
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

std::string TEmbeddings::Problem() const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        if (std::string problem = m_items[index].Problem(); !problem.empty())
            return problem;
        // After each entry's own problem is checked, it is compared against the earlier entries.
        // For "Orders,orders" the second one is reported as named twice.
        for (size_t other = 0; other < index; ++other)
            if (SameText(m_items[other].Field, m_items[index].Field))
                return "The embedding " + m_items[index].Field + " is named twice";
    }
    return std::string();
}

void TEmbeddings::ReadIni(const TMyIniFile &ini, const std::string &section)
{
    // readEmbeddings clears the list first, so reading replaces every embedding held.
    readEmbeddings(ini, section, std::string(), m_items);
}

void TEmbeddings::WriteIni(TMyIniFile &ini, const std::string &section) const
{
    if (m_items.empty() && !ini.ValueExists(section, "Embeddings"))
        return;
    writeEmbeddings(ini, section, std::string(), m_items);
}
