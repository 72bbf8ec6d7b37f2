#pragma once

#include "UBinlogDecoder.h"
#include "UReplicationPipeline.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class TBinlogCatalogue;
class TSourceTimeZone;
class TUniConnection;

// What a replication run does with a column that a replicated table gains (the session's
// "NewColumns"): it stops before the change, so that the user decides (the default); it
// ignores the column; or it adds a field of the column's name to the documents of the rows
// changed from then on.
enum class TNewColumns
{
    Stop,
    Ignore,
    Add,
};

// The session's text ("Add", "Ignore", "Stop", any letter case; empty: Stop); none for others.
std::optional<TNewColumns> NewColumnsFromText(const std::string &text);
std::string NewColumnsText(TNewColumns value);

// What a table is declared as now, for a run that met a change of its definition: the source's
// information_schema and the column types its client layer reports, over a connection of the
// decoder's own. Tests give their own.
class IDeclarationSource
{
public:
    virtual ~IDeclarationSource() = default;
    // Every column, in the table's order: name=COLUMN_TYPE; empty when the table is gone.
    virtual TStringList Declaration(const std::string &schema, const std::string &table) = 0;
    // The client layer's type names of the columns ("ftInteger"), in their order.
    virtual TStringList ClientTypes(const std::string &schema, const std::string &table,
                                    const TStringList &columns) = 0;
};

// The source's own declarations, over the connection.
class TSourceDeclarations : public IDeclarationSource
{
public:
    explicit TSourceDeclarations(TUniConnection &connection) : m_connection(connection) {}
    TStringList Declaration(const std::string &schema, const std::string &table) override;
    TStringList ClientTypes(const std::string &schema, const std::string &table,
                            const TStringList &columns) override;

private:
    TUniConnection &m_connection;
};

// The decoder's thread of a replication run: reads the events the reader queued, in order,
// through the dialect's decoder, and turns them into changes of the replicated tables'
// documents (an upsert of a row's document, a delete of an _id) with their values in the
// writer's column order, the transactions' ends (the places a checkpoint may stand), and what a
// statement that changed a table's definition means for the run: a TRUNCATE empties the
// collection; a DROP or RENAME stops the run; a column dropped or changed in type stops it; a
// column added follows NewColumns. Never guesses: a table whose rows no longer match what the
// run knows of it stops the run, naming the column.
class TReplicationDecoder
{
public:
    TReplicationDecoder(std::vector<TReplicatedTable> tables, TNewColumns newColumns,
                        IDeclarationSource &declarations);
    ~TReplicationDecoder();
    TReplicationDecoder(const TReplicationDecoder &) = delete;
    TReplicationDecoder &operator=(const TReplicationDecoder &) = delete;

    // Where the table declarations the log does not tell come from, and the zone DATETIME
    // values were written in; both outlive the decoder.
    void SetCatalogue(TBinlogCatalogue *catalogue);
    void SetSourceTimeZone(const TSourceTimeZone *zone);
    // The stream was opened here.
    void Start(const TBinlogPosition &position, const std::string &gtids);
    // The run ends once every transaction up to this place is in (until=caughtup).
    void StopAt(const TBinlogPosition &position) { m_target = position; }

    // Reads one event, adding what it means to the slab; true once the stream ends here (an
    // End or Stop change was added).
    bool Take(const TBinlogEvent &event, TChangeSlab &slab);

    // The thread's work: events from the queue until it is finished, the run's end is reached
    // or the applier takes no more; slabs go to the applier whenever the queue has no event
    // waiting, or a slab is full. A failure ends it with a Failed change.
    void Run(TEventQueue &events, TChangeQueue &changes);

    // Events read so far (any thread).
    int64_t Events() const { return m_events.load(std::memory_order_relaxed); }

private:
    struct TMapping
    {
        const TBinlogTable *Map = nullptr;
        uint64_t Id = 0;
        size_t Table = 0;
        // Writer column -> column of the table map (-1: not in these rows).
        std::vector<int> Sources;
    };

    void tableMap(TChangeSlab &slab);
    void rows(TChangeSlab &slab);
    void statement(TChangeSlab &slab);
    void commit(TChangeSlab &slab, bool afterDefinition);
    // After a change of the table's definition (where: the statement's place): compares what
    // the table is declared as now with what the run knows, and reshapes or stops.
    void checkDeclaration(size_t table, const std::string &where, TChangeSlab &slab);
    void stop(TChangeSlab &slab, const std::string &message);
    void addChange(TChangeSlab &slab, TChangeKind kind, size_t table, uint8_t origin);
    // The _id columns' values of the image as the change's key, then its values: every writer
    // column's (all) or the _id columns'.
    void addRow(TChangeSlab &slab, TChangeKind kind, uint8_t origin, TBinlogRowImage &image,
                bool all);
    void appendKey(TChangeSlab &slab, TBinlogRowImage &image, std::string &key);
    std::string place() const;

    std::vector<TReplicatedTable> m_tables;
    TNewColumns m_newColumns;
    IDeclarationSource &m_declarations;
    TBinlogCatalogue *m_catalogue = nullptr;
    TMariadbBinlogDecoder m_decoder;
    std::optional<TBinlogPosition> m_target;
    std::unordered_map<uint64_t, TMapping> m_mappings;
    const TMapping *m_mapping = nullptr;
    // Per table: the _id columns (writer columns), and the columns this run added (whose rows
    // from before the addition lack them).
    std::vector<std::vector<int>> m_idColumns;
    std::vector<std::set<std::string>> m_added;
    bool m_ended = false;
    std::atomic<int64_t> m_events = 0;
    // Reused between rows: the key of the image before an update, then after.
    std::string m_keyBefore;
    std::string m_keyAfter;
};
