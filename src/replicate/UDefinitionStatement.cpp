/*
 * Reads a data-definition statement far enough to tell which tables it affects and how: TRUNCATE,
 * DROP of tables or of a whole schema, RENAME, ALTER (counted as a rename when it renames the
 * table) and CREATE OR REPLACE TABLE, which is treated as dropping the old table. tokens splits
 * the text into words and marks, TReader walks them with keyword tests that advance only on a
 * match, and ParseDefinition tries each leading keyword in turn. A statement it does not recognize
 * gives an empty TDefinition. TDefinition::Names then answers whether a parsed statement touches a
 * given schema and table.
 */
#include "UDefinitionStatement.h"

#include "UBinlogStatementText.h"
#include "UStringUtils.h"

#include <cctype>

namespace {

struct TToken
{
    enum class TKind
    {
        Word,
        Dot,
        Comma,
        Open,
        Close,
        Other,
    };
    TKind Kind = TKind::Other;
    std::string Text;
    // A `quoted` name: never a keyword.
    bool Quoted = false;
};

// The statement as words and marks, without comments and string literals. An executable
// comment (/*!50001 ... */) is read as the text it holds, as the server runs it.
std::vector<TToken> tokens(std::string_view text)
{
    std::vector<TToken> result;
    size_t position = 0;
    while (position < text.size()) {
        const auto byte = static_cast<unsigned char>(text[position]);
        // Whatever SkipSqlBlanks passes over is dropped before any other test, so none of it
        // becomes a token.
        const size_t skipped = SkipSqlBlanks(text, position);
        if (skipped != position) {
            position = skipped;
        } else if (byte == '`') {
            // `a``b` is the name a`b.
            TToken token{TToken::TKind::Word, std::string(), true};
            ++position;
            // A name with no closing backquote runs to the end of the text.
            while (position < text.size()) {
                if (text[position] == '`') {
                    if (position + 1 < text.size() && text[position + 1] == '`') {
                        token.Text += '`';
                        position += 2;
                        continue;
                    }
                    ++position;
                    break;
                }
                token.Text += text[position++];
            }
            result.push_back(std::move(token));
        } else if (byte == '\'' || byte == '"') {
            // A string literal leaves one Other token with no text, so its contents can never
            // match a keyword or a table name. A backslash skips the byte after it, and a doubled
            // quote, as in 'it''s', continues the literal.
            const char quote = text[position++];
            while (position < text.size()) {
                if (text[position] == '\\') {
                    position += 2;
                } else if (text[position] == quote) {
                    ++position;
                    if (position < text.size() && text[position] == quote)
                        ++position;
                    else
                        break;
                } else {
                    ++position;
                }
            }
            result.push_back(TToken{TToken::TKind::Other, std::string(), false});
        } else if (IsSqlWordByte(byte)) {
            const size_t start = position;
            while (position < text.size() &&
                   IsSqlWordByte(static_cast<unsigned char>(text[position])))
                ++position;
            result.push_back(TToken{TToken::TKind::Word,
                                    std::string(text.substr(start, position - start)), false});
        } else {
            // Every other byte becomes a one-byte mark; only ".", ",", "(" and ")" get kinds of
            // their own, the ones the reader tests for.
            const TToken::TKind kind = byte == '.'   ? TToken::TKind::Dot
                                       : byte == ',' ? TToken::TKind::Comma
                                       : byte == '(' ? TToken::TKind::Open
                                       : byte == ')' ? TToken::TKind::Close
                                                     : TToken::TKind::Other;
            result.push_back(TToken{kind, std::string(1, static_cast<char>(byte)), false});
            ++position;
        }
    }
    return result;
}

class TReader
{
public:
    explicit TReader(std::vector<TToken> tokens) : m_tokens(std::move(tokens)) {}

    bool AtEnd() const { return m_position >= m_tokens.size(); }
    // The next token is the keyword (not a quoted name): it is taken.
    bool Take(std::string_view keyword)
    {
        // Matching ignores letter case, and the position moves only on a match, so callers can try
        // several keywords at the same place.
        if (AtEnd())
            return false;
        const TToken &token = m_tokens[m_position];
        if (token.Kind != TToken::TKind::Word || token.Quoted || !SameText(token.Text, keyword))
            return false;
        ++m_position;
        return true;
    }
    bool TakeKind(TToken::TKind kind)
    {
        if (AtEnd() || m_tokens[m_position].Kind != kind)
            return false;
        ++m_position;
        return true;
    }
    // A name, or schema.name; false when none comes.
    bool TakeTable(TDefinitionTable &table)
    {
        // Quoted names are accepted here as well as bare words. "shop.orders" gives schema shop
        // and table orders. "orders" leaves the schema empty, which Names reads as the default
        // schema. A dot that is not followed by a word is still consumed, and the first word stays
        // the table.
        if (AtEnd() || m_tokens[m_position].Kind != TToken::TKind::Word)
            return false;
        table = TDefinitionTable{std::string(), m_tokens[m_position++].Text};
        if (TakeKind(TToken::TKind::Dot) && !AtEnd() &&
            m_tokens[m_position].Kind == TToken::TKind::Word) {
            table.Schema = table.Table;
            table.Table = m_tokens[m_position++].Text;
        }
        return true;
    }
    // Whether an ALTER TABLE's specifications rename the table: RENAME [TO|AS] new name, not
    // RENAME COLUMN, INDEX or KEY.
    bool AlterRenamesTable()
    {
        // depth counts parentheses, so a RENAME inside a parenthesized part is passed over. The
        // first RENAME at depth zero decides: "RENAME TO u" and "RENAME u" give true, "RENAME
        // COLUMN a TO b" gives false. The scan consumes the tokens it reads.
        int depth = 0;
        while (!AtEnd()) {
            const TToken &token = m_tokens[m_position++];
            if (token.Kind == TToken::TKind::Open)
                ++depth;
            else if (token.Kind == TToken::TKind::Close)
                --depth;
            else if (depth == 0 && token.Kind == TToken::TKind::Word && !token.Quoted &&
                     SameText(token.Text, "RENAME"))
                return !(Take("COLUMN") || Take("INDEX") || Take("KEY"));
        }
        return false;
    }

private:
    std::vector<TToken> m_tokens;
    size_t m_position = 0;
};

TDefinition tablesOf(TReader &reader, TDefinitionKind kind, bool renames)
{
    TDefinition definition;
    definition.Kind = kind;
    // Reads a comma-separated list and stops at the first place where no table name comes. For
    // renames, "a TO b, c TO d" records only the sources a and c; each target is read and dropped.
    do {
        TDefinitionTable table;
        if (!reader.TakeTable(table))
            break;
        definition.Tables.push_back(std::move(table));
        if (renames && reader.Take("TO")) {
            TDefinitionTable target;
            reader.TakeTable(target);
        }
    } while (reader.TakeKind(TToken::TKind::Comma));
    return definition;
}

} // namespace

bool TDefinition::Names(const std::string &defaultSchema, const std::string &schema,
                        const std::string &table) const
{
    for (const TDefinitionTable &named : Tables) {
        // An empty Schema means the caller's default schema, and an empty Table, as DROP DATABASE
        // produces, matches every table of that schema. DROP DATABASE shop gives {shop, ""}, so
        // Names(d, "shop", "orders") is true. Schema and table names compare with letter case.
        const std::string &namedSchema = named.Schema.empty() ? defaultSchema : named.Schema;
        if (namedSchema == schema && (named.Table.empty() || named.Table == table))
            return true;
    }
    return false;
}

TDefinition ParseDefinition(std::string_view text)
{
    TReader reader(tokens(text));
    // Each branch tests its leading keyword at the first token. A failed Take moves nothing, so
    // the next branch sees the same token. TABLE after TRUNCATE is optional.
    if (reader.Take("TRUNCATE")) {
        reader.Take("TABLE");
        return tablesOf(reader, TDefinitionKind::Truncate, false);
    }
    if (reader.Take("DROP")) {
        if (reader.Take("DATABASE") || reader.Take("SCHEMA")) {
            (void)(reader.Take("IF") && reader.Take("EXISTS"));
            TDefinitionTable schema;
            // The schema name is read with TakeTable, so it lands in the Table field and is moved
            // into Schema with an empty Table.
            if (!reader.TakeTable(schema))
                return TDefinition();
            return TDefinition{TDefinitionKind::Drop, {{schema.Table, std::string()}}};
        }
        // DROP TEMPORARY gives an empty result, and so does CREATE OR REPLACE TEMPORARY below.
        if (reader.Take("TEMPORARY"))
            return TDefinition();
        if (!reader.Take("TABLE") && !reader.Take("TABLES"))
            return TDefinition();
        (void)(reader.Take("IF") && reader.Take("EXISTS"));
        return tablesOf(reader, TDefinitionKind::Drop, false);
    }
    if (reader.Take("RENAME")) {
        if (!reader.Take("TABLE") && !reader.Take("TABLES"))
            return TDefinition();
        return tablesOf(reader, TDefinitionKind::Rename, true);
    }
    if (reader.Take("ALTER")) {
        // ONLINE and then IGNORE may each appear before TABLE. Only the altered table is recorded,
        // also when the kind becomes Rename; the new name is not kept.
        reader.Take("ONLINE");
        reader.Take("IGNORE");
        if (!reader.Take("TABLE"))
            return TDefinition();
        (void)(reader.Take("IF") && reader.Take("EXISTS"));
        TDefinition definition;
        TDefinitionTable table;
        if (!reader.TakeTable(table))
            return definition;
        definition.Tables.push_back(std::move(table));
        definition.Kind =
            reader.AlterRenamesTable() ? TDefinitionKind::Rename : TDefinitionKind::Alter;
        return definition;
    }
    // A plain CREATE TABLE consumes CREATE, fails on OR and falls through to the empty result.
    // CREATE OR REPLACE TABLE t is reported as a Drop of t.
    if (reader.Take("CREATE") && reader.Take("OR") && reader.Take("REPLACE")) {
        if (reader.Take("TEMPORARY") || !reader.Take("TABLE"))
            return TDefinition();
        (void)(reader.Take("IF") && reader.Take("NOT") && reader.Take("EXISTS"));
        TDefinition definition;
        TDefinitionTable table;
        if (reader.TakeTable(table))
            definition = TDefinition{TDefinitionKind::Drop, {std::move(table)}};
        return definition;
    }
    return TDefinition();
}
