/*
 * Turns binary log events into change slabs for the applier, on a thread of its own that reads the
 * event queue. Take hands each event to the inner m_decoder and acts on its kind. A table map
 * builds a mapping from writer columns to logged columns. Rows add upserts and deletes, each with
 * a key made of the table index and the id values, and with its values copied into the slab's
 * text. Transaction ends and statements add commit points, and coalesce runs of them. A definition
 * statement that names a replicated table adds Truncate or Stop, or checks the table's declaration
 * through IDeclarationSource, which may add a Reshape. Once Stop, End or Failed is added, m_ended
 * ends the run.
 */
#include "UReplicationDecoder.h"

#include "UBinlogCatalogue.h"
#include "UDefinitionStatement.h"
#include "UDestFieldPaths.h"
#include "UExceptions.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

#include <algorithm>
#include <cstring>

namespace {

// Backticks inside the name are doubled: a`b becomes `a``b`.
std::string quotedName(const std::string &name)
{
    return "`" + ReplaceAll(name, "`", "``") + "`";
}

std::string literal(const std::string &text)
{
    // The text goes into the query as a hex literal with a utf8mb4 introducer, so no character in
    // a name needs quoting.
    return "_utf8mb4 X'" + HexText(text) + "'";
}

void appendLength(std::string &text, uint32_t length)
{
    // The length is copied in host byte order; the keys are only compared with each other within
    // one process.
    char bytes[4];
    std::memcpy(bytes, &length, 4);
    text.append(bytes, 4);
}

// Marks a null or absent id value, so that it differs from an empty value, whose length is 0.
constexpr uint32_t NullLength = 0xffffffff;

} // namespace

std::optional<TNewColumns> NewColumnsFromText(const std::string &text)
{
    // Case and surrounding spaces are ignored, and an empty text means Stop; any other word gives
    // nullopt, for the caller to reject.
    const std::string lower = LowerCase(Trim(text));
    if (lower.empty() || lower == "stop")
        return TNewColumns::Stop;
    if (lower == "ignore")
        return TNewColumns::Ignore;
    if (lower == "add")
        return TNewColumns::Add;
    return std::nullopt;
}

std::string NewColumnsText(TNewColumns value)
{
    switch (value) {
    case TNewColumns::Stop:
        return "Stop";
    case TNewColumns::Ignore:
        return "Ignore";
    case TNewColumns::Add:
        return "Add";
    }
    return "Stop";
}

// One "name=type" entry per column, in ordinal order, with the type lowercased. A table that no
// longer exists gives an empty list, which checkDeclaration takes to mean the table is gone.
TStringList TSourceDeclarations::Declaration(const std::string &schema, const std::string &table)
{
    TUniQuery query(&m_connection);
    query.SQL = "select COLUMN_NAME, COLUMN_TYPE from information_schema.COLUMNS where "
                "TABLE_SCHEMA = " +
                literal(schema) + " and TABLE_NAME = " + literal(table) +
                " order by ORDINAL_POSITION";
    query.Open();
    TStringList columns;
    for (; !query.Eof(); query.Next())
        columns.Add(std::string(query.Value(0)) + "=" + LowerCase(query.Value(1)));
    query.Close();
    return columns;
}

// Selects only the named columns, with a condition that matches no row, to learn their client
// types without reading data. The types come in the order of the list.
TStringList TSourceDeclarations::ClientTypes(const std::string &schema, const std::string &table,
                                             const TStringList &columns)
{
    std::string list;
    for (const std::string &column : columns)
        list += (list.empty() ? "" : ", ") + quotedName(column);
    TUniQuery query(&m_connection);
    query.QueryRecCount = false;
    query.Unidirectional = true;
    query.SQL = "select " + list + " from " + quotedName(schema) + "." + quotedName(table) +
                " where 1=0";
    if (!query.DescribeOnly())
        query.Open();
    TStringList types;
    for (const TUniField &field : query.Fields())
        types.Add(FieldTypeName(field.DataType));
    query.Close();
    return types;
}

// The names are handed over in the order of m_tables, and m_added holds one set per table, so a
// table's index means the same thing everywhere.
TReplicationDecoder::TReplicationDecoder(std::vector<TReplicatedTable> tables,
                                         TNewColumns newColumns,
                                         IDeclarationSource &declarations)
    : m_tables(std::move(tables)), m_newColumns(newColumns), m_declarations(declarations),
      m_added(m_tables.size())
{
    std::vector<TBinlogTableName> names;
    for (const TReplicatedTable &table : m_tables) {
        names.push_back(TBinlogTableName{table.Schema, table.Table});
        m_idColumns.push_back(table.IdColumns());
    }
    m_decoder.SetTables(std::move(names));
}

TReplicationDecoder::~TReplicationDecoder() = default;

void TReplicationDecoder::SetCatalogue(TBinlogCatalogue *catalogue)
{
    m_catalogue = catalogue;
    // The catalogue is kept here as well, so that an ALTER can make it forget the table's columns.
    m_decoder.SetCatalogue(catalogue);
}

void TReplicationDecoder::SetSourceTimeZone(const TSourceTimeZone *zone)
{
    m_decoder.SetSourceTimeZone(zone);
}

void TReplicationDecoder::Start(const TBinlogPosition &position, const std::string &gtids)
{
    m_decoder.Start(position, TBinlogGtidState::Parse(gtids));
    // Earlier mappings are dropped, so that the tables are mapped anew from the maps read after
    // the new position.
    m_mappings.clear();
    m_mapping = nullptr;
    m_ended = false;
}

std::string TReplicationDecoder::place() const
{
    return m_decoder.Position().Text();
}

bool TReplicationDecoder::Take(const TBinlogEvent &event, TChangeSlab &slab)
{
    m_events.fetch_add(1, std::memory_order_relaxed);
    switch (m_decoder.Take(event)) {
    case TBinlogEventKind::TableMap:
        tableMap(slab);
        break;
    case TBinlogEventKind::Rows:
        rows(slab);
        break;
    case TBinlogEventKind::TransactionEnd:
        commit(slab, false);
        break;
    case TBinlogEventKind::Statement:
        statement(slab);
        break;
    case TBinlogEventKind::Heartbeat:
        // Heartbeats in a row collapse into one.
        if (!slab.Changes.empty() && slab.Changes.back().Kind == TChangeKind::Heartbeat)
            break;
        // The server's place while it had nothing to send.
        if (m_decoder.AtTransactionBoundary())
            commit(slab, false);
        addChange(slab, TChangeKind::Heartbeat, 0, OriginNone);
        break;
    default:
        break;
    }
    // The target is checked only at a transaction boundary, so a run that reaches its target place
    // still ends after a whole transaction, and that place is committed before the End.
    if (!m_ended && m_target && m_decoder.AtTransactionBoundary() &&
        CompareBinlogPositions(m_decoder.Position(), *m_target) >= 0) {
        commit(slab, false);
        addChange(slab, TChangeKind::End, 0, OriginNone);
        m_ended = true;
    }
    return m_ended;
}

void TReplicationDecoder::addChange(TChangeSlab &slab, TChangeKind kind, size_t table,
                                    uint8_t origin)
{
    TChange change;
    change.Kind = kind;
    change.Origin = origin;
    // Table is stored as uint16_t, so a table index must fit in 16 bits.
    change.Table = static_cast<uint16_t>(table);
    change.EventTime = m_decoder.EventTimestamp();
    slab.Changes.push_back(change);
}

void TReplicationDecoder::commit(TChangeSlab &slab, bool afterDefinition)
{
    // A run of transactions of other tables needs only the last one's place.
    if (!slab.Changes.empty() && slab.Changes.back().Kind == TChangeKind::Commit) {
        TCommitPoint &last = slab.Commits[slab.Changes.back().Point];
        if (last.Position == m_decoder.Position() && !afterDefinition)
            return;
        // A point that follows a definition statement is never moved; a new point is added after
        // it.
        if (!last.AfterDefinition) {
            last.Position = m_decoder.Position();
            last.Gtids = m_decoder.GtidPosition().Text();
            last.AfterDefinition = afterDefinition;
            slab.Changes.back().EventTime = m_decoder.EventTimestamp();
            return;
        }
    }
    TCommitPoint &point = slab.AddCommit();
    point.Position = m_decoder.Position();
    point.Gtids = m_decoder.GtidPosition().Text();
    point.AfterDefinition = afterDefinition;
    addChange(slab, TChangeKind::Commit, 0, OriginNone);
    slab.Changes.back().Point = static_cast<uint32_t>(slab.CommitCount - 1);
}

// The message goes with the slab, and m_ended makes Take return true, so Run reads no further
// events.
void TReplicationDecoder::stop(TChangeSlab &slab, const std::string &message)
{
    slab.Message = message;
    addChange(slab, TChangeKind::Stop, 0, OriginNone);
    m_ended = true;
}

void TReplicationDecoder::tableMap(TChangeSlab &slab)
{
    const TBinlogTable &map = m_decoder.Table();
    const auto known = m_mappings.find(map.Id);
    // The same map object for the same table id is reused as it is; a map at a new address is read
    // again.
    if (known != m_mappings.end() && known->second.Map == &map) {
        m_mapping = &known->second;
        return;
    }
    m_mapping = nullptr;
    const auto found =
        std::find_if(m_tables.begin(), m_tables.end(), [&map](const TReplicatedTable &table) {
            return table.Schema == map.Schema && table.Table == map.Name;
        });
    if (found == m_tables.end())
        return;
    const auto table = static_cast<size_t>(found - m_tables.begin());
    // A column the run does not know of: the table changed without a statement the run read
    // (or one it could not tell apart); its declaration now says what changed.
    const bool unknownColumn =
        std::any_of(map.Columns.begin(), map.Columns.end(), [&](const TBinlogColumn &column) {
            return m_tables[table].Declaration.IndexOfName(column.Name) < 0;
        });
    if (unknownColumn) {
        checkDeclaration(table, "the rows at " + place(), slab);
        if (m_ended)
            return;
    }
    // checkDeclaration may have changed the table's shape, so it is read only after that check.
    const TReplicatedTable &shape = m_tables[table];
    TMapping mapping;
    mapping.Map = &map;
    mapping.Id = map.Id;
    mapping.Table = table;
    for (const std::string &column : shape.Columns) {
        const auto source =
            std::find_if(map.Columns.begin(), map.Columns.end(),
                         [&column](const TBinlogColumn &logged) {
                             // Writer columns are matched to logged columns without regard to
                             // case.
                             return SameText(logged.Name, column);
                         });
        if (source == map.Columns.end()) {
            // A column the run added and that is missing from the map maps to -1, and its value is
            // written as null. Any other missing writer column stops the run before these rows.
            if (m_added[table].count(LowerCase(column)) == 0) {
                const int index = shape.ColumnOf(column);
                stop(slab, "The binary log's rows of " + shape.QualifiedName() + " at " +
                               place() + " have no column " + column + ", which goes to the field " +
                               shape.Fields[index] +
                               ": the table changed in a way the run cannot follow; it stops "
                               "before these rows. Run with resnapshot=1 to copy the table anew");
                return;
            }
            mapping.Sources.push_back(-1);
            continue;
        }
        mapping.Sources.push_back(static_cast<int>(source - map.Columns.begin()));
    }
    // The mapping is stored by the table id, replacing one kept under an earlier map of that id.
    TMapping &kept = m_mappings[map.Id];
    kept = std::move(mapping);
    m_mapping = &kept;
}

// The key is the table's index as a uint16_t, then, for each id column, its 4-byte length and its
// bytes, or NullLength alone. Example: id "42" gives the index, the length 2, and the bytes '4'
// and '2'. The index is included so that equal ids in two tables make different keys.
void TReplicationDecoder::appendKey(TChangeSlab &slab, TBinlogRowImage &image, std::string &key)
{
    (void)slab;
    key.clear();
    const uint16_t table = static_cast<uint16_t>(m_mapping->Table);
    key.append(reinterpret_cast<const char *>(&table), sizeof table);
    for (const int column : m_idColumns[m_mapping->Table]) {
        const int source = m_mapping->Sources[static_cast<size_t>(column)];
        if (source < 0 || image.IsNull(source)) {
            appendLength(key, NullLength);
            continue;
        }
        const std::string_view value =
            image.GivesBytes(source) ? image.BytesValue(source) : image.Value(source);
        appendLength(key, static_cast<uint32_t>(value.size()));
        key.append(value);
    }
}

void TReplicationDecoder::addRow(TChangeSlab &slab, TChangeKind kind, uint8_t origin,
                                 TBinlogRowImage &image, bool all)
{
    // A delete is keyed by the row before the change and an upsert by the row after it, so each
    // must have its key built into the matching string first.
    std::string &key = kind == TChangeKind::Delete ? m_keyBefore : m_keyAfter;
    TChange change;
    change.Kind = kind;
    change.Origin = origin;
    change.Table = static_cast<uint16_t>(m_mapping->Table);
    change.EventTime = m_decoder.EventTimestamp();
    // The key goes into the slab's text before the values, and the change keeps only its offset
    // and length.
    change.KeyStart = static_cast<uint32_t>(slab.Text.size());
    change.KeyLength = static_cast<uint32_t>(key.size());
    slab.Text.append(key);
    change.FirstValue = static_cast<uint32_t>(slab.Values.size());
    const auto put = [&](int writerColumn) {
        TChangeValue value;
        const int source = m_mapping->Sources[static_cast<size_t>(writerColumn)];
        // A null or unmapped column keeps the value as it was constructed, and nothing is copied
        // into the text.
        if (source >= 0 && !image.IsNull(source)) {
            value.Null = false;
            value.Bytes = image.GivesBytes(source);
            const std::string_view bytes =
                value.Bytes ? image.BytesValue(source) : image.Value(source);
            value.Start = static_cast<uint32_t>(slab.Text.size());
            value.Length = static_cast<uint32_t>(bytes.size());
            slab.Text.append(bytes);
        }
        slab.Values.push_back(value);
    };
    // An upsert carries every writer column; a delete carries only the id columns, which is all
    // the encoder needs.
    if (all) {
        for (size_t column = 0; column < m_mapping->Sources.size(); ++column)
            put(static_cast<int>(column));
    } else {
        for (const int column : m_idColumns[m_mapping->Table])
            put(column);
    }
    change.ValueCount = static_cast<uint32_t>(slab.Values.size()) - change.FirstValue;
    slab.Changes.push_back(change);
}

void TReplicationDecoder::rows(TChangeSlab &slab)
{
    // A row event must follow the mapping of its own table map, or the decoder cannot tell which
    // writer columns the values belong to, and it fails.
    if (!m_mapping || m_mapping->Map != &m_decoder.Table())
        throw EBinlogError("The binary log has rows of " + m_decoder.Table().QualifiedName() +
                           " at " + place() + " that no table map the run read describes");
    while (m_decoder.NextRow()) {
        switch (m_decoder.Change()) {
        case TBinlogRowChange::Insert:
            appendKey(slab, m_decoder.After(), m_keyAfter);
            addRow(slab, TChangeKind::Upsert, OriginInsert, m_decoder.After(), true);
            break;
        case TBinlogRowChange::Delete:
            appendKey(slab, m_decoder.Before(), m_keyBefore);
            addRow(slab, TChangeKind::Delete, OriginDelete, m_decoder.Before(), false);
            break;
        case TBinlogRowChange::Update:
            appendKey(slab, m_decoder.Before(), m_keyBefore);
            appendKey(slab, m_decoder.After(), m_keyAfter);
            // A changed key: the old document goes, the new one is put in place.
            if (m_keyBefore != m_keyAfter)
                addRow(slab, TChangeKind::Delete, OriginNone, m_decoder.Before(), false);
            addRow(slab, TChangeKind::Upsert, OriginUpdate, m_decoder.After(), true);
            break;
        }
    }
}

void TReplicationDecoder::statement(TChangeSlab &slab)
{
    const TBinlogStatement &statement = m_decoder.Statement();
    bool changed = false;
    if (statement.Kind == TBinlogStatementKind::Definition) {
        const TDefinition definition = ParseDefinition(statement.Text);
        const std::string where = Utf8Left(statement.Text, 100) + " at " + place();
        // Each replicated table the statement names gets its own action, and the loop ends at the
        // first Stop. One statement can name several tables, as in DROP TABLE a, b.
        for (size_t table = 0; table < m_tables.size() && !m_ended; ++table) {
            const TReplicatedTable &shape = m_tables[table];
            if (!definition.Names(statement.Schema, shape.Schema, shape.Table))
                continue;
            changed = true;
            switch (definition.Kind) {
            case TDefinitionKind::Truncate:
                addChange(slab, TChangeKind::Truncate, table, OriginNone);
                break;
            case TDefinitionKind::Drop:
                stop(slab, "The table " + shape.QualifiedName() + " was dropped (" + where +
                               "): the replication into " + shape.Collection +
                               " stops before it. Its documents stay as they were; to replicate "
                               "the table again once it is back, run with resnapshot=1");
                break;
            case TDefinitionKind::Rename:
                stop(slab, "The table " + shape.QualifiedName() + " was renamed (" + where +
                               "): the replication into " + shape.Collection +
                               " stops before it. Point the session at the table's new name and "
                               "run with resnapshot=1");
                break;
            case TDefinitionKind::Alter:
                // The catalogue is told to forget the table, so that later maps are read against
                // its new columns.
                if (m_catalogue)
                    m_catalogue->Forget(shape.Schema, shape.Table);
                checkDeclaration(table, where, slab);
                break;
            case TDefinitionKind::Other:
                break;
            }
        }
    }
    // The commit carries the changed flag, so that the place after a definition statement is
    // stored at once. After a Stop, no commit is added past the statement.
    if (!m_ended && m_decoder.AtTransactionBoundary())
        commit(slab, changed);
}

void TReplicationDecoder::checkDeclaration(size_t table, const std::string &where,
                                           TChangeSlab &slab)
{
    // A copy is built up here and stored only if it differs from the table's current shape.
    TReplicatedTable shape = m_tables[table];
    const TStringList now = m_declarations.Declaration(shape.Schema, shape.Table);
    if (now.IsEmpty()) {
        stop(slab, "The table " + shape.QualifiedName() + " was changed (" + where +
                       ") and is no longer on the server: the replication into " +
                       shape.Collection + " stops before the change");
        return;
    }
    for (int column = 0; column < shape.Columns.Count(); ++column) {
        const std::string &name = shape.Columns[column];
        // A column the run added, and that has since gone again, is kept; its values are written
        // as null.
        if (m_added[table].count(LowerCase(name)) != 0 && now.IndexOfName(name) < 0)
            continue;
        const int declared = now.IndexOfName(name);
        if (declared < 0) {
            stop(slab, "The column " + name + " of " + shape.QualifiedName() +
                           ", which goes to the field " + shape.Fields[column] +
                           ", was dropped or renamed (" + where +
                           "): the run stops before the change. Take the column out of the "
                           "session's field map and run with resnapshot=1");
            return;
        }
        const std::string was = shape.Declaration.Values(name);
        const std::string is = now.ValueFromIndex(declared);
        // An empty old type means the column was not in the old declaration, so there is nothing
        // to compare with.
        if (!was.empty() && was != is) {
            stop(slab, "The column " + name + " of " + shape.QualifiedName() + " (field " +
                           shape.Fields[column] + ") changed its type from " + was + " to " + is +
                           " (" + where +
                           "): its documents would change their types, so the run stops before "
                           "the change. Run with resnapshot=1 to copy the table anew");
            return;
        }
    }
    TStringList added;
    // A new column is one in the declaration now that is neither in the old declaration nor
    // already a writer column.
    for (int column = 0; column < now.Count(); ++column)
        if (shape.Declaration.IndexOfName(now.Names(column)) < 0 &&
            shape.ColumnOf(now.Names(column)) < 0)
            added.Add(now.Names(column));
    // With Ignore the new columns are not added, but the declaration below still takes them in, so
    // later maps do not find them unknown again.
    if (!added.IsEmpty() && m_newColumns == TNewColumns::Stop) {
        stop(slab, "The table " + shape.QualifiedName() + " has the new column(s) " +
                       added.CommaText() + " (" + where +
                       "), and the session's NewColumns is Stop: the run stops before the "
                       "change. Set NewColumns=Add (a field of the column's name) or "
                       "NewColumns=Ignore and run again: it continues from here");
        return;
    }
    if (!added.IsEmpty() && m_newColumns == TNewColumns::Add) {
        const TStringList types = m_declarations.ClientTypes(shape.Schema, shape.Table, added);
        // A count that differs means some new column vanished between the two queries.
        if (types.Count() != added.Count()) {
            stop(slab, "The new column(s) " + added.CommaText() + " of " +
                           shape.QualifiedName() + " (" + where +
                           ") are no longer on the server: the run stops before the change");
            return;
        }
        for (int column = 0; column < added.Count(); ++column) {
            const std::string field = DestFieldOfName(added[column]);
            // The field list is built anew on each pass, so each new field is checked against the
            // fields added before it as well.
            std::vector<std::string> fields(shape.Fields.begin(), shape.Fields.end());
            fields.push_back(field);
            if (const TDestFieldProblem problem = FindDestFieldProblem(fields)) {
                stop(slab, "The new column " + added[column] + " of " + shape.QualifiedName() +
                               " (" + where + ") cannot get a field of its name: the field list " +
                               problem.Text() + ". The run stops before the change");
                return;
            }
            shape.Columns.Add(added[column]);
            shape.Fields.Add(field);
            shape.FieldTypes.Add(types[column]);
            m_added[table].insert(LowerCase(added[column]));
        }
    }
    shape.Declaration = now;
    // A check that found nothing new changes nothing, and adds no Reshape.
    if (shape == m_tables[table])
        return;
    m_tables[table] = shape;
    m_idColumns[table] = shape.IdColumns();
    // The table's maps are read again against the new shape.
    for (auto entry = m_mappings.begin(); entry != m_mappings.end();)
        entry = entry->second.Table == table ? m_mappings.erase(entry) : std::next(entry);
    m_mapping = nullptr;
    // The Reshape change carries the new shape in the slab, so the applier switches its writer
    // exactly at this point of the stream.
    slab.Shapes.push_back(shape);
    addChange(slab, TChangeKind::Reshape, table, OriginNone);
    slab.Changes.back().Point = static_cast<uint32_t>(slab.Shapes.size() - 1);
}

void TReplicationDecoder::Run(TEventQueue &events, TChangeQueue &changes)
{
    std::unique_ptr<TChangeSlab> slab = changes.Slab();
    std::deque<std::unique_ptr<TQueuedEvent>> taken;
    // An empty slab is never pushed. hand returns false only when the queue refuses the slab, and
    // then Run stops.
    const auto hand = [&]() {
        if (slab->IsEmpty())
            return true;
        if (!changes.Push(std::move(slab)))
            return false;
        slab = changes.Slab();
        return true;
    };
    try {
        while (!m_ended) {
            // TakeAll returns false once the queue has no more events; a stored failure becomes a
            // Failed change marked as the stream's, and anything else becomes End.
            if (!events.TakeAll(taken)) {
                if (const std::exception_ptr failure = events.Failure()) {
                    slab->Failure = failure;
                    slab->StreamBroke = true;
                    addChange(*slab, TChangeKind::Failed, 0, OriginNone);
                } else {
                    addChange(*slab, TChangeKind::End, 0, OriginNone);
                }
                m_ended = true;
                break;
            }
            bool handed = true;
            for (const std::unique_ptr<TQueuedEvent> &event : taken) {
                Take(event->View(), *slab);
                if (m_ended)
                    break;
                // A full slab is handed on in the middle of a batch, so a large transaction can go
                // through several slabs.
                if (slab->Full() && !(handed = hand()))
                    break;
            }
            // The events are given back even after a stop, before the loop decides whether to go
            // on.
            events.GiveBack(taken);
            if (!handed || !hand())
                break;
        }
    } catch (...) {
        // The slab holds whole changes only: what was added before the failure stands.
        slab->Failure = std::current_exception();
        // A decoding failure ends the stream with a Failed change, and the slab so far goes to the
        // applier with it.
        addChange(*slab, TChangeKind::Failed, 0, OriginNone);
        m_ended = true;
    }
    // The last slab is handed on in every case, and then the queue is told that nothing more will
    // be taken from it.
    hand();
    events.StopTaking();
}
