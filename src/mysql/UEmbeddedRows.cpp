#include "UEmbeddedRows.h"

#include "UDBHelper.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

namespace {

// The result column that numbers the range's rows.
constexpr const char *RowNumberColumn = "tarvelox_row";

// BSON's least bytes for an element beside its value: type byte, a one-character key and its
// terminator.
constexpr size_t ElementBytes = 3;

bool isIntegerType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TUniConnection> connectionLike(const TUniConnection &source)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName(source.ProviderName());
    connection->Server = source.Server;
    connection->Port = source.Port;
    connection->Username = source.Username;
    connection->Password = source.Password;
    connection->Database = source.Database;
    connection->SpecificOptions.Assign(source.SpecificOptions);
    connection->ConnectTimeout = source.ConnectTimeout;
    connection->ReadTimeout = source.ReadTimeout;
    connection->WriteTimeout = source.WriteTimeout;
    connection->SourceTimeZone = source.SourceTimeZone;
    return connection;
}

} // namespace

TEmbeddedRows::TEmbeddedRows(const TEmbedding &embedding, const std::string &defaultSchema,
                             const TUniConnection &source, const TDBHelper &helper)
    : m_embedding(embedding), m_defaultSchema(defaultSchema), m_helper(helper),
      m_connection(connectionLike(source))
{}

TEmbeddedRows::~TEmbeddedRows()
{
    Close();
}

void TEmbeddedRows::SetRange(const TParentRange &range)
{
    m_range = range;
    m_stale = true;
    m_position = 0;
}

void TEmbeddedRows::Close()
{
    if (m_query)
        m_query->Close();
    m_atEnd = true;
    m_stale = true;
}

void TEmbeddedRows::open()
{
    if (!m_connection->Connected()) {
        m_connection->Connect();
        m_connection->UseUtcSession();
    }
    const TEmbedding &child = m_embedding;
    const auto schemaOf = [this](const TEmbedding &embedding) {
        return embedding.Schema.empty() ? m_defaultSchema : embedding.Schema;
    };
    const auto column = [this](const char *alias, const std::string &name) {
        return std::string(alias) + "." + m_helper.QuoteColumnName(name);
    };
    // The range's rows with the columns the embedded rows join, numbered in key order: the
    // range first (its key's index reads just its rows), then its rows numbered, so that
    // numbering never reaches past the range.
    std::string parentColumns;
    std::string rangeColumns;
    TStringList joined;
    const auto addColumn = [&](const std::string &name, bool numbered) {
        for (const std::string &known : joined)
            if (SameText(known, name))
                return;
        joined.Add(name);
        rangeColumns += (rangeColumns.empty() ? "" : ", ") + m_helper.QuoteColumnName(name);
        if (numbered)
            parentColumns += m_helper.QuoteColumnName(name) + ", ";
    };
    for (const std::string &name : child.ParentColumns)
        addColumn(name, true);
    for (const std::string &name : m_range.KeyColumns)
        addColumn(name, false);
    std::string range = "select " + rangeColumns + " from " + m_range.Table;
    if (!m_range.Where.empty())
        range += " where " + m_range.Where;
    range += " order by " + m_range.Order + " limit " + std::to_string(m_range.Limit);
    range = "select " + parentColumns + "row_number() over (order by " + m_range.Order + ") as " +
            RowNumberColumn + " from (" + range + ") r";

    std::string select = std::string("p.") + RowNumberColumn;
    for (const std::string &name : child.Columns)
        select += ", " + column("e", name);
    m_childCount = child.Columns.Count();
    m_childFirst = 1;
    std::string from = "(" + range + ") p join " +
                       m_helper.QualifiedName(schemaOf(child), child.Table) + " e on ";
    for (int index = 0; index < child.ParentColumns.Count(); ++index)
        from += (index > 0 ? " and " : "") + column("e", child.ChildColumns[index]) + " = " +
                column("p", child.ParentColumns[index]);
    std::string order = std::string("p.") + RowNumberColumn;
    for (const std::string &name : child.ReadingKey)
        order += ", " + column("e", name);
    m_markerColumn = -1;
    m_keyCount = 0;
    m_nestedCount = 0;
    if (!child.Nested.empty()) {
        const TEmbedding &nested = child.Nested.front();
        m_keyFirst = m_childFirst + m_childCount;
        m_keyCount = child.ReadingKey.Count();
        for (const std::string &name : child.ReadingKey)
            select += ", " + column("e", name);
        m_markerColumn = m_keyFirst + m_keyCount;
        select += ", " + column("n", nested.ChildColumns[0]);
        m_nestedFirst = m_markerColumn + 1;
        m_nestedCount = nested.Columns.Count();
        for (const std::string &name : nested.Columns)
            select += ", " + column("n", name);
        from += " left join " + m_helper.QualifiedName(schemaOf(nested), nested.Table) + " n on ";
        for (int index = 0; index < nested.ParentColumns.Count(); ++index)
            from += (index > 0 ? " and " : "") + column("n", nested.ChildColumns[index]) + " = " +
                    column("e", nested.ParentColumns[index]);
        for (const std::string &name : nested.ReadingKey)
            order += ", " + column("n", name);
    }
    m_statement = "select " + select + " from " + from + " order by " + order;
    TLog::GetLogger("Global").Debug("TEmbeddedRows: " + m_statement);
    if (!m_query) {
        m_query = std::make_unique<TUniQuery>(m_connection.get());
        m_query->TrimFixedChar = false;
        m_query->SpecificOptions.SetValues("FetchAll", "False");
    }
    m_query->Close();
    m_query->Unidirectional = true;
    m_query->QueryRecCount = false;
    m_query->SQL = m_statement;
    m_query->Open();
    m_atEnd = m_query->Eof();
    m_stale = false;
}

void TEmbeddedRows::next()
{
    m_query->Next();
    m_atEnd = m_query->Eof();
}

int64_t TEmbeddedRows::rowPosition() const
{
    return TryStrToInt64(m_query->Value(0)).value_or(0);
}

std::string_view TEmbeddedRows::TextOf(int64_t position, const TSourceTimeZone *zone)
{
    if (m_stale)
        open();
    else if (position == m_position)
        return m_text;
    m_position = position;
    m_zone = zone;
    m_text.clear();
    m_documentBytes = 0;
    // Rows of parents passed over.
    while (!m_atEnd && rowPosition() < position)
        next();
    const bool many = m_embedding.Kind == TEmbedKind::OneToMany;
    if (many)
        m_text.push_back('[');
    bool first = true;
    while (!m_atEnd && rowPosition() == position) {
        if (!many && !first) {
            // A second row of the one a row refers to: the join columns are no key there.
            next();
            continue;
        }
        if (m_documentBytes > DocumentLimit) {
            next();
            continue;
        }
        if (!first)
            m_text.push_back(',');
        first = false;
        writeObject(1);
    }
    if (many)
        m_text.push_back(']');
    return m_text;
}

void TEmbeddedRows::writeObject(int level)
{
    const int firstColumn = level == 1 ? m_childFirst : m_nestedFirst;
    const int count = level == 1 ? m_childCount : m_nestedCount;
    const TEmbedding &embedding = level == 1 ? m_embedding : m_embedding.Nested.front();
    m_text.push_back('{');
    m_documentBytes += 5 + ElementBytes;
    bool first = true;
    for (int index = 0; index < count; ++index) {
        const int position = firstColumn + index;
        if (m_query->IsNull(position))
            continue;
        const size_t before = m_text.size();
        if (!first)
            m_text.push_back(',');
        writeString(embedding.FieldOf(index));
        m_text.push_back(':');
        if (!writeValue(m_query->Field(position), m_query->Value(position))) {
            // No value after all (the zero date): the field is left out, as a NULL's.
            m_text.resize(before);
            continue;
        }
        first = false;
        m_documentBytes += ElementBytes + embedding.FieldOf(index).size();
    }
    if (level == 2 || m_markerColumn < 0) {
        m_text.push_back('}');
        next();
        return;
    }
    // The nested rows of this row: the rows that follow while its key stays the same.
    const TEmbedding &nested = m_embedding.Nested.front();
    m_lastKey.resize(static_cast<size_t>(m_keyCount));
    for (int key = 0; key < m_keyCount; ++key)
        m_lastKey[static_cast<size_t>(key)].assign(m_query->Value(m_keyFirst + key));
    const int64_t position = rowPosition();
    const size_t before = m_text.size();
    if (!first)
        m_text.push_back(',');
    writeString(nested.Field);
    m_text.push_back(':');
    const bool many = nested.Kind == TEmbedKind::OneToMany;
    if (many)
        m_text.push_back('[');
    bool firstNested = true;
    bool any = false;
    while (!m_atEnd && rowPosition() == position && sameNestingRow()) {
        if (m_query->IsNull(m_markerColumn) || (!many && any) || m_documentBytes > DocumentLimit) {
            next();
            continue;
        }
        if (!firstNested)
            m_text.push_back(',');
        firstNested = false;
        any = true;
        writeObject(2);
    }
    if (many)
        m_text.push_back(']');
    else if (!any)
        m_text.resize(before);
    m_text.push_back('}');
}

bool TEmbeddedRows::sameNestingRow() const
{
    for (int key = 0; key < m_keyCount; ++key)
        if (m_query->Value(m_keyFirst + key) != m_lastKey[static_cast<size_t>(key)])
            return false;
    return true;
}

void TEmbeddedRows::writeString(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    m_text.push_back('"');
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            m_text.push_back('\\');
            m_text.push_back(byte);
        } else if (code < 0x20) {
            m_text.append("\\u00");
            m_text.push_back(Hex[code >> 4]);
            m_text.push_back(Hex[code & 15]);
        } else {
            m_text.push_back(byte);
        }
    }
    m_text.push_back('"');
}

bool TEmbeddedRows::writeValue(const TUniField &field, std::string_view raw)
{
    // The table's own columns hand out NULL and empty text alike, and leave both out.
    if (raw.empty())
        return false;
    if (isIntegerType(field.DataType) || field.DataType == TFieldType::ftSingle ||
        field.DataType == TFieldType::ftFloat || field.DataType == TFieldType::ftBCD) {
        m_text.append(raw);
        m_documentBytes += 4;
        return true;
    }
    switch (field.DataType) {
    case TFieldType::ftFMTBcd:
        m_text.append("{\"$numberDecimal\": \"");
        m_text.append(raw);
        m_text.append("\"}");
        m_documentBytes += 16;
        return true;
    case TFieldType::ftBoolean: {
        bool set = false;
        for (const char byte : raw)
            set = set || byte != 0;
        m_text.append(set ? "true" : "false");
        m_documentBytes += 1;
        return true;
    }
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
        const bool hasTime = field.DataType == TFieldType::ftDateTime;
        if (raw.size() < (hasTime ? 19u : 10u) || raw.substr(0, 10) == "0000-00-00")
            return false;
        if (raw.substr(5, 2) == "00" || raw.substr(8, 2) == "00") {
            // No date a document can hold: the source's text, as the table's own columns.
            writeString(raw);
            m_documentBytes += 5 + raw.size();
            return true;
        }
        char text[24] = {};
        const bool zoned = m_zone && field.MysqlType != MYSQL_TYPE_TIMESTAMP &&
                           field.MysqlType != MYSQL_TYPE_TIMESTAMP2;
        PutSourceDateTime(text, raw, hasTime, zoned ? m_zone : nullptr);
        size_t size = 19;
        if (hasTime && raw.size() > 20) {
            std::memcpy(text + 19, raw.data() + 19, std::min<size_t>(4, raw.size() - 19));
            size = 19 + std::min<size_t>(4, raw.size() - 19);
            while (size < 23)
                text[size++] = '0';
        }
        m_text.append("ISODate(\"");
        m_text.append(text, size);
        m_text.append("Z\")");
        m_documentBytes += 8;
        return true;
    }
    case TFieldType::ftTime: {
        const size_t point = raw.find('.');
        writeString(point == std::string_view::npos ? raw : raw.substr(0, point));
        m_documentBytes += 5 + raw.size();
        return true;
    }
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        m_text.push_back('"');
        m_text.append(HexText(raw));
        m_text.push_back('"');
        m_documentBytes += 5 + 2 * raw.size();
        return true;
    case TFieldType::ftBlob:
    case TFieldType::ftBit:
        // Binary data, as the table's own blobs become.
        m_text.append("HexData(0, \"");
        m_text.append(HexText(raw));
        m_text.append("\")");
        m_documentBytes += 5 + raw.size();
        return true;
    case TFieldType::ftJSON:
        // The server keeps only valid JSON in a JSON column; a document or array it stays.
        m_text.append(raw);
        m_documentBytes += raw.size();
        return true;
    default:
        writeString(raw);
        m_documentBytes += 5 + raw.size();
        return true;
    }
}
