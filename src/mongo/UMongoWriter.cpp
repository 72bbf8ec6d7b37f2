#include "UMongoWriter.h"

#include "UTableStruct.h"

#include "UBadFileCreator.h"
#include "UBsonJson.h"
#include "UDateFormatParser.h"
#include "UDecimal128.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoLease.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// What the user of a run must learn: the debug log and, in an unattended run, its log file.
void tellRun(TLogLevel level, const std::string &text)
{
    TLog::GetLogger("Global").Log(level, text);
    TLog::GetLogger("cmdline").Log(level, text);
}

// Inline, so that a literal prefix is compared as the few bytes it is: many texts begin with
// the same letter as the prefixes the writer looks for.
[[gnu::always_inline]] inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Only unambiguous year-first forms make a date column: ISO date-times with their "T" and,
// beside them, the plain "yyyy-mm-dd" forms in which databases write dates and date-times.
bool isDateFormat(std::string_view format)
{
    const auto has = [format](std::string_view part) {
        return format.find(part) != std::string_view::npos;
    };
    if (!has("yy") || !has("dd") || !has("-"))
        return false;
    return has("T") || startsWith(format, "yyyy-mm-dd");
}

// The part between the first "(" and the next ")", without the double quotes the shell puts
// around long numbers; empty when either bracket is missing.
std::string_view bracketedPart(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return std::string_view();
    const size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos)
        return std::string_view();
    std::string_view part = text.substr(open + 1, close - open - 1);
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
        part = part.substr(1, part.size() - 2);
    return part;
}

// A call of the shell's number helpers as the whole text: "NumberInt(...)" with nothing after
// its closing bracket but blanks.
bool isShellCall(std::string_view text)
{
    text = TrimBlanks(text);
    const size_t open = text.find('(');
    return open != std::string_view::npos && text.back() == ')' &&
           text.find(')', open + 1) == text.size() - 1;
}

// The shortest decimal text of the integer, in a buffer of its own.
struct TIntegerText
{
    char Digits[24];
    size_t Size = 0;
    operator std::string_view() const { return std::string_view(Digits, Size); }
};

TIntegerText integerText(int64_t value)
{
    TIntegerText text;
    const auto result = std::to_chars(text.Digits, text.Digits + sizeof text.Digits, value);
    text.Size = static_cast<size_t>(result.ptr - text.Digits);
    return text;
}

// Whether an integer read from the text gives the text back (what integerText writes): it does
// when the text has the shortest decimal form. "007", "+5" and "-0" have not.
bool isShortestIntegerForm(std::string_view text)
{
    size_t position = !text.empty() && text.front() == '-' ? 1 : 0;
    if (position == text.size())
        return false;
    // "0" alone; not "-0", "00" or "007".
    if (text[position] == '0')
        return text.size() == 1;
    for (; position < text.size(); ++position) {
        if (static_cast<unsigned char>(text[position] - '0') > 9)
            return false;
    }
    return true;
}

[[noreturn]] void notAnInteger(std::string_view text)
{
    throw EConvertError(InvalidIntegerText(text));
}

// An optional sign and decimal digits, nothing else: an integer of any size.
bool isPlainInteger(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

template <typename T, size_t N>
std::optional<T> fromText(std::string_view text, const std::pair<std::string_view, T> (&names)[N])
{
    for (const auto &[name, value] : names) {
        if (SameText(text, name))
            return value;
    }
    return std::nullopt;
}

template <typename T, size_t N>
std::string toText(T value, const std::pair<std::string_view, T> (&names)[N])
{
    for (const auto &[name, named] : names) {
        if (named == value)
            return std::string(name);
    }
    return std::string(names[0].first);
}

constexpr std::pair<std::string_view, TDecimalAs> DecimalAsNames[] = {
    {"auto", TDecimalAs::Auto},
    {"double", TDecimalAs::Double},
    {"decimal128", TDecimalAs::Decimal128},
};
constexpr std::pair<std::string_view, TBinaryAs> BinaryAsNames[] = {
    {"auto", TBinaryAs::Auto},
    {"hex", TBinaryAs::Hex},
    {"binary", TBinaryAs::Binary},
};

std::string lowerCaseKey(std::string_view name)
{
    std::string key(name);
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string tooLargeText(int64_t size, int64_t limit)
{
    return TMongoInsertBatch::InsertErrorText("document of " + std::to_string(size) +
                                              " bytes is larger than the server's limit of " +
                                              std::to_string(limit) + " bytes");
}

} // namespace

std::optional<TDecimalAs> DecimalAsFromText(std::string_view text)
{
    return fromText(text, DecimalAsNames);
}

std::optional<TBinaryAs> BinaryAsFromText(std::string_view text)
{
    return fromText(text, BinaryAsNames);
}

std::string DecimalAsText(TDecimalAs value)
{
    return toText(value, DecimalAsNames);
}

std::string BinaryAsText(TBinaryAs value)
{
    return toText(value, BinaryAsNames);
}

TMongoWriter::TMongoWriter() : m_dateParser(std::make_unique<TDateFormatParser>())
{
    ResetDocument();
    SetBatchSize(DefaultBatchSize);
}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetBatchSize(int batchSize)
{
    m_batchSize = std::max(1, batchSize);
    m_batching = m_batchSize > 1;
}

void TMongoWriter::SetFieldNames(const TStringList &names)
{
    const TStringList previous = m_fieldNames;
    m_fieldNames.Clear();
    for (const std::string &name : names) {
        const std::string field = ReplaceAll(name, "/", "_");
        if (std::find(m_fieldNames.begin(), m_fieldNames.end(), field) != m_fieldNames.end())
            throw Exception("The destination field \"" + field +
                            "\" is named twice (\"/\" becomes \"_\"): one of its values "
                            "would be lost");
        m_fieldNames.Add(field);
    }
    if (m_fieldNames.Count() != static_cast<int>(m_values.size()) ||
        !std::equal(m_fieldNames.begin(), m_fieldNames.end(), previous.begin())) {
        // Other fields begin another order: a document's keys would be other keys.
        m_values.assign(static_cast<size_t>(m_fieldNames.Count()), TVariant());
        m_fieldOrder.clear();
        m_inFieldOrder.assign(static_cast<size_t>(m_fieldNames.Count()), 0);
    }
    // The keys are the new list's.
    m_rowElements.clear();
    for (const uint32_t column : m_fieldOrder)
        addRowElement(column);
    m_columnSlots.assign(static_cast<size_t>(m_fieldNames.Count()), nullptr);
    m_columnValues.assign(static_cast<size_t>(m_fieldNames.Count()), UINT32_MAX);
    m_jsonDocuments.resize(static_cast<size_t>(m_fieldNames.Count()));
    m_binaryValues.resize(static_cast<size_t>(m_fieldNames.Count()));
}

void TMongoWriter::ResetDocument()
{
    m_rowDocument = NewBSONDocument();
    for (TVariant &value : m_values)
        value.Clear();
    m_fieldOrder.clear();
    m_inFieldOrder.assign(m_values.size(), 0);
    m_rowElements.clear();
}

IBSONDocument &TMongoWriter::RowDocument() const
{
    // The document has had exactly the keys of m_fieldOrder, in that order, since it was made:
    // each is overwritten, none added out of order.
    for (const uint32_t column : m_fieldOrder)
        m_rowDocument->PutElement(m_fieldNames[static_cast<int>(column)]) = m_values[column];
    return *m_rowDocument;
}

[[gnu::always_inline]] inline TVariant &TMongoWriter::putValue(int index)
{
    const auto column = static_cast<size_t>(index);
    if (!m_inFieldOrder[column]) {
        m_inFieldOrder[column] = 1;
        m_fieldOrder.push_back(static_cast<uint32_t>(column));
        addRowElement(static_cast<uint32_t>(column));
    }
    return m_values[column];
}

void TMongoWriter::addRowElement(uint32_t column)
{
    m_rowElements.push_back(
        TBsonElementRef{m_fieldNames[static_cast<int>(column)], &m_values[column]});
}

void TMongoWriter::encodeRow(TMemoryStream &stream) const
{
    SaveBSONDocument(stream, m_rowElements);
}

std::string TMongoWriter::DateFormatCacheValue(std::string_view columnName) const
{
    const auto found = m_columnKinds.find(lowerCaseKey(columnName));
    if (found == m_columnKinds.end() || !found->second.Known)
        return std::string();
    return found->second.DateFormat.empty() ? std::string("not_date") : found->second.DateFormat;
}

std::string TMongoWriter::NumberKindCacheValue(std::string_view columnName) const
{
    const auto found = m_columnKinds.find(lowerCaseKey(columnName));
    if (found == m_columnKinds.end() || !found->second.Known)
        return std::string();
    switch (found->second.NumberKind) {
    case TNumberKind::Int64:
        return "int64";
    case TNumberKind::Float:
        return "float";
    case TNumberKind::Bool:
        return "bool";
    case TNumberKind::NotNumber:
        break;
    }
    return "not_number";
}

void TMongoWriter::ShareColumnKinds(TMongoWriter &other) const
{
    for (const auto &[key, kind] : m_columnKinds) {
        if (kind.Known)
            other.m_columnKinds[key] = kind;
    }
}

namespace {

bool namespaceNotFound(const EMongoCommandError &error)
{
    return error.Code == NamespaceNotFoundCode || error.ServerMessage == "ns not found";
}

} // namespace

void TMongoWriter::dropCollection(const std::string &collection)
{
    // The name goes into the command as a value, never into command text: a name with a
    // quote or a brace stays one name.
    const std::string commandText = "{drop:\"" + JsonEscape(collection) + "\"}";
    globalLog().Debug("TMongoWriter.DropCollectionIfNeed: " + commandText);
    try {
        connectedWire().Command(BuildBSONDocument({"drop", collection}));
    } catch (const EMongoCommandError &error) {
        // A collection that is not there is as dropped as can be; any other refusal would
        // leave old rows mixed with new ones.
        if (!namespaceNotFound(error))
            throw;
        globalLog().Debug("TMongoWriter.DropCollectionIfNeed: " + commandText + " " +
                          error.what());
    }
}

void TMongoWriter::DropCollectionIfNeed()
{
    if (LowerCase(LoadType) == "replace")
        dropCollection(CollectionName);
}

TMongoWriter::TReplaceMode TMongoWriter::probeReplace()
{
    // Renaming a collection that does not exist tells whether the server can rename, without
    // changing anything: "namespace not found" is the answer of one that can. The load
    // collection's name is this run's own, so nothing of that name is there yet.
    for (const bool dropTarget : {true, false}) {
        try {
            renameCollection(m_loadCollection, CollectionName, dropTarget);
        } catch (const EMongoCommandError &error) {
            if (namespaceNotFound(error))
                return dropTarget ? TReplaceMode::Rename : TReplaceMode::Swap;
            globalLog().Debug(std::string("TMongoWriter.BeforeWork: ") + error.what());
        }
    }
    return TReplaceMode::DropFirst;
}

void TMongoWriter::renameCollection(const std::string &from, const std::string &to,
                                    bool dropTarget)
{
    const std::string database = connectedWire().DatabaseName();
    // As with drop, the names go into the command as values, never into command text.
    globalLog().Debug("TMongoWriter.renameCollection: {renameCollection:\"" +
                      JsonEscape(database + "." + from) + "\", to:\"" +
                      JsonEscape(database + "." + to) + "\"" +
                      (dropTarget ? ", dropTarget:true}" : "}"));
    const PBSONDocument command =
        BuildBSONDocument({"renameCollection", database + "." + from, "to", database + "." + to});
    if (dropTarget)
        command->SetElement("dropTarget", TVariant::FromBoolean(true));
    connectedWire().AdminCommand(command);
}

// Which collections kept aside by earlier runs may go. A load or backup collection of this
// target (its name of the form ReplaceLoadName or ReplaceBackupName gives for the target) whose
// run holds no live claim in the lease collection belongs to a run that ended without cleaning
// up (killed, or its connection broke); this run holds the target's claim, so no live run into
// the target can own it. A load collection of such a run never took the target's place: it
// is dropped. A backup is the old collection of a swap that stopped half-way: while the target
// is missing the backup is all there is of it and is renamed back, never dropped; while the
// target is there the swap had put the new rows in place and the backup is dropped. A
// collection whose run holds a live claim (another long target shortened to the same name)
// is left alone.
void TMongoWriter::removeLeftovers()
{
    TMongoWire &wire = connectedWire();
    const std::string database = wire.DatabaseName();
    const std::set<std::string> live = m_lease.LiveRunIds(wire);
    std::vector<std::string> names;
    {
        TMongoWireQuery cursor(wire);
        cursor.OpenCursor("$cmd.listCollections",
                          BuildBSONDocument({"listCollections", 1, "nameOnly", true}));
        const PBSONDocument entry = std::make_shared<TBSONDocument>();
        while (cursor.Next(entry))
            names.push_back(entry->GetElement("name").AsText());
    }
    bool targetThere = std::find(names.begin(), names.end(), CollectionName) != names.end();
    const auto deadRunOf = [&](const std::string &name, bool backup) {
        const std::string run = ReplaceRunIdOf(database, CollectionName, backup, name);
        return !run.empty() && run != m_lease.RunId() && !live.contains(run);
    };
    for (const std::string &name : names) {
        if (!deadRunOf(name, true))
            continue;
        if (!targetThere) {
            renameCollection(name, CollectionName, false);
            targetThere = true;
            tellRun(TLogLevel::Warn, "The collection " + CollectionName +
                                         " was missing after a run that stopped while it "
                                         "replaced it: its old collection " +
                                         name + " takes its name again.");
            continue;
        }
        dropCollection(name);
        tellRun(TLogLevel::Warn, "The collection " + name + ", kept by a run into " +
                                     CollectionName +
                                     " that stopped after its new rows took the place of the "
                                     "old ones, is dropped.");
    }
    for (const std::string &name : names) {
        if (!deadRunOf(name, false))
            continue;
        dropCollection(name);
        tellRun(TLogLevel::Warn, "The collection " + name + ", loaded by a run into " +
                                     CollectionName +
                                     " that stopped before it completed, is dropped.");
    }
}

void TMongoWriter::BeforeWork()
{
    m_loadCollection = CollectionName;
    m_backupCollection.clear();
    m_loadCreated = false;
    m_replaceMode = TReplaceMode::None;
    m_runFailed = false;
    m_loadedRows = 0;
    m_lostAfterWork = 0;
    m_inDestinationAfterWork = true;
    m_leaseTrouble.clear();
    const bool replace = LowerCase(LoadType) == "replace";
    m_lease = TMongoLease();
    if (TakesLease) {
        const std::string takeOver =
            m_lease.Acquire(connectedWire(), CollectionName, replace ? "Replace" : "Append",
                            LeaseTimes, StopRequested);
        if (!takeOver.empty())
            tellRun(TLogLevel::Warn, takeOver);
        removeLeftovers();
    }
    if (replace) {
        // The rows go to a collection of their own that takes the target's place only when
        // the run succeeded: a run that fails half-way leaves the old rows as they were. Its
        // name is drawn at random for the run: no other run, in whatever container or on
        // whatever host, loads into it or drops it.
        const std::string database = connectedWire().DatabaseName();
        m_loadCollection = ReplaceLoadName(database, CollectionName, m_lease.RunId());
        m_backupCollection = ReplaceBackupName(database, CollectionName, m_lease.RunId());
        m_replaceMode = probeReplace();
        if (m_replaceMode == TReplaceMode::DropFirst) {
            tellRun(TLogLevel::Warn,
                    "The server cannot rename collections: the collection " + CollectionName +
                        " is dropped before the new rows are loaded, and a run that fails "
                        "leaves it with part of them.");
            m_loadCollection = CollectionName;
            dropCollection(CollectionName);
        } else {
            // The first insert makes it (an explicit create would trip some servers over
            // names that inserts take).
            m_loadCreated = true;
        }
    }
    ResetDocument();
    discardBatch();
    m_decimalServerKnown = false;
    m_decimalRefusal.clear();
    m_batchStarted = false;
    m_connectionLost = false;
    m_batching = m_batchSize > 1;
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    // Servers older than the message format of batches get one insert command per row.
    if (wire && !wire->UsesOpMsg())
        m_batching = false;
    if (wire && wire->UsesOpMsg())
        startBatch(*wire);
}

void TMongoWriter::KeepLease()
{
    if (!m_lease.Held())
        return;
    try {
        m_lease.KeepAlive(connectedWire());
    } catch (const std::exception &error) {
        // The rows on their way are not the heartbeat's to fail; the run ends failed instead
        // (a Replace does not swap) once it reaches its end.
        m_leaseTrouble = error.what();
        m_lease.Abandon();
        tellRun(TLogLevel::Error, m_leaseTrouble);
    }
}

void TMongoWriter::releaseLease()
{
    if (!m_lease.Held())
        return;
    try {
        m_lease.Release(connectedWire());
    } catch (const std::exception &error) {
        m_lease.Abandon();
        tellRun(TLogLevel::Error, "The claim of this run on the collection " + CollectionName +
                                      " in " + TMongoLease::CollectionName +
                                      " could not be given up; it goes stale after LeaseStale "
                                      "seconds (" +
                                      error.what() + ").");
    }
}

void TMongoWriter::AfterWork()
{
    // The claim goes however the run ends here.
    struct TRelease
    {
        TMongoWriter &Writer;
        ~TRelease() { Writer.releaseLease(); }
    } release{*this};
    // The converter flushes before it ends a run; rows of a caller that did not must not be
    // lost silently.
    if (m_batching && m_batch.Count() > 0)
        Flush();
    if (m_replaceMode == TReplaceMode::None || m_replaceMode == TReplaceMode::DropFirst) {
        if (!m_leaseTrouble.empty())
            throw Exception(m_leaseTrouble);
        return;
    }
    if (m_runFailed) {
        dropLoadCollection();
        return;
    }
    m_inDestinationAfterWork = false;
    try {
        // Another run that took the claim over may be writing into the target: no swap then.
        if (!m_leaseTrouble.empty())
            throw Exception(m_leaseTrouble);
        m_lease.KeepAlive(connectedWire(), true);
    } catch (const std::exception &error) {
        dropLoadCollection();
        throw EMongoCommandError("The new rows do not take the place of the collection " +
                                 CollectionName + ": " + error.what());
    }
    const TReplaceMode mode = m_replaceMode;
    m_replaceMode = TReplaceMode::None;
    if (mode == TReplaceMode::Rename) {
        try {
            renameCollection(m_loadCollection, CollectionName, true);
        } catch (const EMongoCommandError &error) {
            if (namespaceNotFound(error)) {
                if (m_loadedRows > 0)
                    throwVanished();
                // A run without rows never made its load collection: the target ends empty.
                dropCollection(CollectionName);
                m_inDestinationAfterWork = true;
                return;
            }
            throw EMongoCommandError("The new rows could not take the place of the collection " +
                                     CollectionName + ", which is kept as it was; they are in "
                                     "the collection " +
                                     m_loadCollection +
                                     ", which the next run into it drops: " + error.what());
        } catch (const std::exception &error) {
            throw EMongoCommandError("The connection broke while the new rows took the place of "
                                     "the collection " +
                                     CollectionName + ": either they did (" + CollectionName +
                                     " holds them) or the old collection is kept and they are "
                                     "in the collection " +
                                     m_loadCollection + ": " + error.what());
        }
        m_inDestinationAfterWork = true;
        return;
    }
    swapThroughBackup();
    m_inDestinationAfterWork = true;
}

void TMongoWriter::throwVanished()
{
    m_lostAfterWork = m_loadedRows;
    m_loadCreated = false;
    throw EMongoCommandError("The collection " + m_loadCollection + " that this run loaded the " +
                             std::to_string(m_loadedRows) +
                             " new rows into is gone (something else dropped it): the outcome "
                             "of its rows is unknown; the collection " +
                             CollectionName + " is kept as it was.");
}

void TMongoWriter::swapThroughBackup()
{
    // The server renames only onto a free name. The target first steps aside under the
    // backup name, then the new rows take its name, then the backup goes: whichever step
    // fails, the old collection is under the target's name or under the backup name (which
    // the log and the next run name), and the new rows are under the target's name or under
    // the load name; never is the target lost. A reader may see no target between the first
    // two steps.
    tellRun(TLogLevel::Warn, "The server cannot replace a collection in one step: " +
                                 CollectionName + " is renamed " + m_backupCollection +
                                 " just before the new rows take its name.");
    bool backedUp = true;
    try {
        renameCollection(CollectionName, m_backupCollection, false);
    } catch (const EMongoCommandError &error) {
        if (!namespaceNotFound(error))
            throw EMongoCommandError("The new rows could not take the place of the collection " +
                                     CollectionName + ", which is kept as it was; they are in "
                                     "the collection " +
                                     m_loadCollection +
                                     ", which the next run into it drops: " + error.what());
        // No target yet: the new rows take a free name.
        backedUp = false;
    } catch (const std::exception &error) {
        throw EMongoCommandError("The connection broke while the collection " + CollectionName +
                                 " was renamed " + m_backupCollection + ": it is under one of "
                                 "the two names; the next run into it renames it back. The "
                                 "new rows are in the collection " +
                                 m_loadCollection + ": " + error.what());
    }
    try {
        renameCollection(m_loadCollection, CollectionName, false);
    } catch (const std::exception &error) {
        const auto *commandError = dynamic_cast<const EMongoCommandError *>(&error);
        const bool notThere = commandError && namespaceNotFound(*commandError);
        if (notThere && m_loadedRows == 0) {
            // A run without rows never made its load collection: the target ends empty.
            m_loadCreated = false;
            if (backedUp)
                dropCollection(m_backupCollection);
            return;
        }
        const bool vanished = notThere;
        std::string restored = "the old collection takes its name again";
        if (backedUp) {
            try {
                renameCollection(m_backupCollection, CollectionName, false);
            } catch (const std::exception &restoreError) {
                restored = "the old collection stays as " + m_backupCollection +
                           ", which the next run into it renames back (" +
                           restoreError.what() + ")";
            }
        }
        if (vanished) {
            if (!backedUp)
                throwVanished();
            tellRun(TLogLevel::Error, "The collection " + CollectionName + ": " + restored + ".");
            throwVanished();
        }
        throw EMongoCommandError("The new rows could not take the place of the collection " +
                                 CollectionName + ": " + restored + "; the new rows are in " +
                                 m_loadCollection + ": " + error.what());
    }
    m_loadCreated = false;
    if (!backedUp)
        return;
    try {
        dropCollection(m_backupCollection);
    } catch (const std::exception &error) {
        // The new rows are in place; only the old ones are left over.
        tellRun(TLogLevel::Error, "The new rows took the place of the collection " +
                                      CollectionName + ", but its old collection " +
                                      m_backupCollection +
                                      " could not be dropped; the next run into it drops it (" +
                                      error.what() + ").");
    }
}

bool TMongoWriter::AbortWork(bool lastItem)
{
    discardBatch();
    m_runFailed = true;
    const bool loadingAside =
        m_replaceMode == TReplaceMode::Rename || m_replaceMode == TReplaceMode::Swap;
    if (lastItem) {
        dropLoadCollection();
        releaseLease();
    }
    return !loadingAside;
}

void TMongoWriter::dropLoadCollection()
{
    if (m_replaceMode != TReplaceMode::Rename && m_replaceMode != TReplaceMode::Swap &&
        !m_loadCreated)
        return;
    m_replaceMode = TReplaceMode::None;
    // Only the collection this run made itself.
    if (!m_loadCreated)
        return;
    try {
        dropCollection(m_loadCollection);
        m_loadCreated = false;
        tellRun(TLogLevel::Info, "The run did not complete: the collection " + CollectionName +
                                     " is kept as it was; the " + std::to_string(m_loadedRows) +
                                     " rows this run wrote were dropped with the collection " +
                                     m_loadCollection + ".");
    } catch (const std::exception &error) {
        tellRun(TLogLevel::Error,
                "The run did not complete: the collection " + CollectionName +
                    " is kept as it was; the rows of this run stay in the collection " +
                    m_loadCollection + ", which the next run into it drops (" + error.what() +
                    ").");
    }
}

void TMongoWriter::BeginRecord()
{
    for (const uint32_t column : m_fieldOrder)
        ClearBSONValue(m_values[column]);
    ++m_rowNumber;
    if (m_batching)
        dropUncommittedValues();
}

TMongoWriter::TColumnKind &TMongoWriter::findColumnKind(int index)
{
    TColumnKind *&slot = m_columnSlots[static_cast<size_t>(index)];
    slot = &m_columnKinds[lowerCaseKey(m_fieldNames[index])];
    return *slot;
}

void TMongoWriter::learnColumn(TColumnKind &kind, std::string_view text, TSourceKind sourceKind)
{
    kind.Known = true;
    kind.DateFormat.clear();
    kind.DateLayout = {};
    switch (sourceKind) {
    // SetValue stores JSON, binary and DECIMAL columns without the caches; should they get
    // here, their texts are texts and numbers.
    case TSourceKind::Text:
    case TSourceKind::Json:
    case TSourceKind::HexBinary:
    case TSourceKind::Bytes:
        kind.NumberKind = TNumberKind::NotNumber;
        return;
    case TSourceKind::Integer:
        kind.NumberKind = TNumberKind::Int64;
        return;
    case TSourceKind::Float:
    case TSourceKind::Decimal:
    case TSourceKind::WideDecimal:
        kind.NumberKind = TNumberKind::Float;
        return;
    case TSourceKind::Boolean:
        kind.NumberKind = TNumberKind::Bool;
        return;
    case TSourceKind::Unknown:
        break;
    }
    const std::string_view format = m_dateParser->Detect(text);
    kind.DateFormat = isDateFormat(format) ? std::string(format) : std::string();
    kind.DateLayout = DateDigitsLayoutOf(kind.DateFormat);
    if (TryStrToInt64(text))
        kind.NumberKind = TNumberKind::Int64;
    else if (TryStrToFloat(text))
        kind.NumberKind = TNumberKind::Float;
    else if (TryStrToBool(text))
        kind.NumberKind = TNumberKind::Bool;
    else
        kind.NumberKind = TNumberKind::NotNumber;
    kind.Known = true;
}

void TMongoWriter::setCachedValue(TVariant &value, TColumnKind &kind, std::string_view text)
{
    if (!kind.DateFormat.empty()) {
        // The layouts database servers send are read digit by digit; the parser takes the rest.
        if (const std::optional<int64_t> milliseconds = ReadDateDigits(text, kind.DateLayout)) {
            value.SetDateMilliseconds(*milliseconds);
            return;
        }
        if (const std::optional<TDateTime> date = m_dateParser->TryParse(text, kind.DateFormat)) {
            value.SetDate(*date);
            return;
        }
        // Date columns of text sources mix precisions (with and without fractions, with and
        // without a zone): a value of another date form is still a date.
        const std::string_view own = m_dateParser->Detect(text);
        if (isDateFormat(own)) {
            if (const std::optional<TDateTime> date = m_dateParser->TryParse(text, own)) {
                value.SetDate(*date);
                return;
            }
        }
        value.SetString(text);
        return;
    }
    switch (kind.NumberKind) {
    case TNumberKind::Int64:
        if (const std::optional<int64_t> integer = TryStrToInt64(text))
            value.SetInt64(*integer);
        else if (isPlainInteger(TrimBlanks(text)))
            setDecimal128(value, TrimBlanks(text)); // beyond 64 bits: BIGINT UNSIGNED
        else if (const std::optional<double> number = TryStrToFloat(text))
            value.SetDouble(*number);
        else
            value.SetString(text);
        return;
    case TNumberKind::Float:
        if (const std::optional<double> number = TryStrToFloat(text))
            value.SetDouble(*number);
        else
            value.SetString(text);
        return;
    case TNumberKind::Bool:
        if (const std::optional<bool> flag = TryStrToBool(text))
            value.SetBoolean(*flag);
        else
            value.SetString(text);
        return;
    case TNumberKind::NotNumber:
        break;
    }
    value.SetString(text);
}

bool TMongoWriter::setJson(int index, std::string_view text, bool required)
{
    const char first = text.front();
    const char last = text.back();
    if (first == '{' && last == '}') {
        // Plain JSON goes straight into BSON bytes, kept per column from row to row; anything
        // else (shell notation, a malformed text and its error) takes the document reader.
        std::shared_ptr<TRawBSONDocument> &encoded = m_jsonDocuments[static_cast<size_t>(index)];
        if (!encoded)
            encoded = std::make_shared<TRawBSONDocument>();
        encoded->Bytes.Clear();
        if (m_jsonEncoder.Encode(text, encoded->Bytes)) {
            putValue(index).SetObject(encoded);
            return true;
        }
        PBSONDocument document;
        try {
            document = JsonToBson(text);
        } catch (const EJsonKeyException &) {
            throw;
        } catch (const std::exception &) {
            if (required)
                throw;
            // A text that only looks like an object stays the text it is.
            return false;
        }
        putValue(index).SetDocument(std::move(document));
        return true;
    }
    return setJsonMember(index, text, !required, required);
}

bool TMongoWriter::setJsonMember(int index, std::string_view text, bool arrayOnly,
                                 bool required)
{
    // Parsed on its own, so that a text like [1],"x":[2] cannot add fields beside its own.
    m_jsonText.assign("{\"a\":");
    m_jsonText.append(text);
    m_jsonText.push_back('}');
    const PBSONDocument parsed = NewBSONDocument();
    try {
        JsonIntoBson(m_jsonText, *parsed);
    } catch (const EJsonKeyException &) {
        throw;
    } catch (const std::exception &) {
        if (required)
            throw;
        return false;
    }
    TVariant &member = parsed->PutElement("a");
    if ((arrayOnly && !member.IsArray()) || parsed->Keys().size() != 1) {
        if (required)
            throw EJsonDecodeException("JSON value expected: " + std::string(text));
        return false;
    }
    putValue(index) = std::move(member);
    return true;
}

void TMongoWriter::setNumberText(TVariant &value, std::string_view text)
{
    const std::string_view part = bracketedPart(text);
    if (startsWith(text, "NumberInt")) {
        const std::optional<int> integer = TryStrToInt(part);
        if (!integer)
            notAnInteger(part);
        value.SetInt32(*integer);
        return;
    }
    // startsWith "NumberLong": a 64-bit integer, so that long ids keep every digit; nothing
    // else, since anything else would be stored as another number than the text's.
    if (const std::optional<int64_t> integer = TryStrToInt64(part)) {
        value.SetInt64(*integer);
        return;
    }
    if (isPlainInteger(TrimBlanks(part)))
        throw EConvertError("NumberLong(" + std::string(part) + ") does not fit 64 bits");
    notAnInteger(part);
}

void TMongoWriter::setDecimal(TVariant &value, std::string_view text, bool wide)
{
    if (DecimalAs == TDecimalAs::Decimal128 || (DecimalAs == TDecimalAs::Auto && wide)) {
        setDecimal128(value, text);
        return;
    }
    const std::optional<double> number = TryStrToFloat(text);
    if (!number)
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    // Up to 15 digits a double holds every value; a wider column's value must be checked.
    if (wide && !DoubleKeepsDecimalText(TrimBlanks(text), *number))
        throw EConvertError("'" + std::string(text) +
                            "' cannot be stored exactly as a double (DecimalAs=double)");
    value.SetDouble(*number);
}

void TMongoWriter::setDecimal128(TVariant &value, std::string_view text)
{
    TDecimal128 decimal;
    const char *reason = nullptr;
    if (!TryTextToDecimal128(text, decimal, &reason))
        throw EConvertError("'" + std::string(text) +
                            "' cannot be stored exactly as Decimal128: " + reason);
    requireDecimal128Server(text);
    value.SetDecimal128(decimal);
}

void TMongoWriter::requireDecimal128Server(std::string_view text)
{
    if (!m_decimalServerKnown) {
        TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
        // Without a server there is nothing to ask yet; writing will fail on its own.
        if (!wire)
            return;
        m_decimalServerKnown = true;
        m_decimalRefusal.clear();
        // MongoDB stores Decimal128 from 3.4 (wire version 5) on. FerretDB 1 answers a
        // document holding one by closing the connection, which would lose the whole batch.
        if (wire->ServerInfo().Answered && wire->ServerInfo().MaxWireVersion < 5) {
            m_decimalRefusal = "servers before MongoDB 3.4 cannot store Decimal128 values";
        } else {
            try {
                const PBSONDocument info = wire->Command(BuildBSONDocument({"buildInfo", 1}));
                const TVariant &ferret = info->GetElement("ferretdbVersion");
                if (ferret.IsString() && (startsWith(ferret.StringValue(), "v0.") ||
                                          startsWith(ferret.StringValue(), "v1.")))
                    m_decimalRefusal =
                        "FerretDB " + ferret.StringValue() + " cannot store Decimal128 values";
            } catch (const std::exception &error) {
                // The inserts will show whether it can.
                globalLog().Debug(std::string("TMongoWriter: buildInfo failed: ") +
                                  error.what());
            }
        }
    }
    if (!m_decimalRefusal.empty())
        throw EConvertError("'" + std::string(text) + "' not written: " + m_decimalRefusal);
}

void TMongoWriter::setBinary(TVariant &value, int index, std::string_view hexText)
{
    const bool asBinary = sourceKind(index) == TSourceKind::Bytes ? BinaryAs != TBinaryAs::Hex
                                                                  : BinaryAs == TBinaryAs::Binary;
    if (!asBinary) {
        value.SetString(hexText);
        return;
    }
    std::shared_ptr<TVariantArray> &bytes = m_binaryValues[static_cast<size_t>(index)];
    if (!bytes)
        bytes = TVariantArray::Create(varByte, 0);
    if (!AssignHexBytes(bytes->Bytes(), hexText))
        throw EConvertError("'" + std::string(hexText) + "' is no hexadecimal text of bytes");
    bytes->UpdateByteCount();
    value.SetArray(bytes);
}

TMongoWriter::TSourceKind TMongoWriter::sourceKindOf(std::string_view typeName)
{
    // The client layer's type names of the source's columns, by what their texts can be. Date
    // and time columns and anything unknown are left to the texts themselves.
    static const std::pair<std::string_view, TSourceKind> kinds[] = {
        {"ftString", TSourceKind::Text},       {"ftWideString", TSourceKind::Text},
        {"ftFixedChar", TSourceKind::Text},    {"ftFixedWideChar", TSourceKind::Text},
        {"ftMemo", TSourceKind::Text},         {"ftWideMemo", TSourceKind::Text},
        {"ftShortint", TSourceKind::Integer},  {"ftByte", TSourceKind::Integer},
        {"ftSmallint", TSourceKind::Integer},  {"ftWord", TSourceKind::Integer},
        {"ftInteger", TSourceKind::Integer},   {"ftLongWord", TSourceKind::Integer},
        {"ftLargeint", TSourceKind::Integer},  {"ftSingle", TSourceKind::Float},
        {"ftFloat", TSourceKind::Float},       {"ftBCD", TSourceKind::Decimal},
        {"ftFMTBcd", TSourceKind::WideDecimal}, {"ftBoolean", TSourceKind::Boolean},
        {"ftJSON", TSourceKind::Json},         {"ftBytes", TSourceKind::HexBinary},
        {"ftVarBytes", TSourceKind::HexBinary}, {"ftBlob", TSourceKind::Bytes},
        {"ftBit", TSourceKind::Bytes}};
    for (const auto &[name, kind] : kinds) {
        if (name == typeName)
            return kind;
    }
    return TSourceKind::Unknown;
}

void TMongoWriter::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    m_sourceKinds.clear();
    if (!tableStruct)
        return;
    const TStringList types = tableStruct->GetFieldTypeNames();
    for (int index = 0; index < types.Count(); ++index) {
        const TSourceKind kind = sourceKindOf(types.ValueFromIndex(index));
        m_sourceKinds.push_back(kind);
        // The source's word is new for this run: a column typed by an earlier run's values
        // is typed again.
        if (kind != TSourceKind::Unknown && index < m_fieldNames.Count())
            columnKind(index).Known = false;
    }
}

void TMongoWriter::SetValue(int index, std::string_view text)
{
    if (index < 0 || index >= m_fieldNames.Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (!m_batching) {
        storeValue(index, text);
        return;
    }
    // While a row's columns come in their order, as the converter sets them, none of them can
    // have been set before in the row.
    const size_t position = m_rawValues.size() - m_committedValues;
    if (position == 0)
        m_columnsInOrder = true;
    if (!m_columnsInOrder || static_cast<size_t>(index) != position) {
        m_columnsInOrder = false;
        keepOverwrittenValue(index);
    }
    keepRawValue(index, text, storeValue(index, text));
}

inline TMongoWriter::TStored TMongoWriter::storeValue(int index, std::string_view text)
{
    if (text.empty()) {
        putValue(index).SetNull();
        return TStored();
    }
    const TSourceKind source = sourceKind(index);
    // A value no document can hold is refused before anything copies it: a copy of a value
    // of hundreds of megabytes (and the copies of its rejection) is what would exhaust memory.
    // Binary values arrive as two hexadecimal digits a byte.
    // MongoDB's documents hold 16 MiB at most, whatever a server says of its own limit; a
    // value just below that goes the way of every document too large for its server.
    constexpr size_t largestValue = 16 * 1024 * 1024;
    const bool hexadecimal = source == TSourceKind::HexBinary || source == TSourceKind::Bytes;
    const size_t bytes = hexadecimal ? text.size() / 2 : text.size();
    if (bytes > largestValue) [[unlikely]]
        throw EConvertError("a value of " + std::to_string(bytes) +
                            " bytes is larger than a document can be (" +
                            std::to_string(largestValue) + " bytes)");
    switch (source) {
    case TSourceKind::Json:
        setJson(index, text, true);
        return TStored();
    case TSourceKind::HexBinary:
    case TSourceKind::Bytes: {
        TVariant &value = putValue(index);
        setBinary(value, index, text);
        return TStored{&value, false};
    }
    case TSourceKind::Decimal:
    case TSourceKind::WideDecimal:
        setDecimal(putValue(index), text, source == TSourceKind::WideDecimal);
        return TStored();
    default:
        break;
    }
    const char first = text.front();
    const char last = text.back();
    // Texts that look like JSON become documents and arrays where they parse; no other
    // column's values look so.
    if (((first == '{' && last == '}') || (first == '[' && last == ']')) &&
        setJson(index, text, false))
        return TStored();
    // The first byte settles most values before any prefix is compared.
    // Only a text that is wholly of a shell form is typed by it: "NumberInt(5) apples" and
    // "ISODate is a shell helper" are texts.
    if (first == 'N' && (startsWith(text, "NumberInt") || startsWith(text, "NumberLong")) &&
        isShellCall(text)) {
        setNumberText(putValue(index), text);
        return TStored();
    }
    if (first == 'I' && startsWith(text, "ISODate") && IsISODateText(text)) {
        const TDateTime date = ParseISODateText(text);
        putValue(index).SetDate(date);
        return TStored();
    }
    TColumnKind &kind = columnKind(index);
    if (!kind.Known)
        learnColumn(kind, text, source);
    TVariant &value = putValue(index);
    // A text column stores its texts as they are, as setCachedValue would: the string is then
    // known to be the text without comparing the two.
    if (kind.DateFormat.empty() && kind.NumberKind == TNumberKind::NotNumber) {
        value.SetString(text);
        return TStored{&value, true};
    }
    setCachedValue(value, kind, text);
    // The caches make a 64-bit integer only of a text that reads as that integer; no other
    // path stores one whose text could be read back.
    return TStored{&value, false, value.Kind() == varInt64};
}

inline void TMongoWriter::keepRawValue(int index, std::string_view text, TStored stored)
{
    TRawValue raw;
    raw.Column = static_cast<uint32_t>(index);
    const TVariant *value = stored.Value;
    if (text.empty()) {
        raw.Origin = TRawOrigin::Empty;
    } else if (value && value->IsString() && (stored.Text || value->StringValue() == text) &&
               SavesAsPlainString(text)) {
        raw.Origin = TRawOrigin::String;
    } else if (stored.IntegerOfText && isShortestIntegerForm(text)) {
        raw.Origin = TRawOrigin::Integer;
    } else {
        copyRawText(raw, text);
    }
    m_columnValues[static_cast<size_t>(index)] = static_cast<uint32_t>(m_rawValues.size());
    m_rawValues.push_back(raw);
}

void TMongoWriter::copyRawText(TRawValue &raw, std::string_view text)
{
    raw.Origin = TRawOrigin::Copied;
    raw.Start = static_cast<uint32_t>(m_batchValues.size());
    m_batchValues.append(text);
    raw.End = static_cast<uint32_t>(m_batchValues.size());
}

void TMongoWriter::keepOverwrittenValue(int index)
{
    const uint32_t earlier = m_columnValues[static_cast<size_t>(index)];
    // The entry may be left from a row already gone: only a value of the row being written
    // that names this column is its earlier value.
    if (earlier < m_committedValues || earlier >= m_rawValues.size())
        return;
    TRawValue &raw = m_rawValues[earlier];
    if (raw.Column != static_cast<uint32_t>(index))
        return;
    const TVariant &held = m_values[static_cast<size_t>(index)];
    if (raw.Origin == TRawOrigin::String)
        copyRawText(raw, held.StringValue());
    else if (raw.Origin == TRawOrigin::Integer)
        copyRawText(raw, integerText(held.IntegerValue()));
}

TMongoWire &TMongoWriter::connectedWire() const
{
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    return *wire;
}

void TMongoWriter::startBatch(TMongoWire &wire)
{
    const TMongoServerInfo &server = wire.ServerInfo();
    m_batch.SetLimits(server.MaxBsonObjectSize, server.MaxMessageSizeBytes);
    m_maxBatchCount = m_batchSize;
    if (server.MaxWriteBatchSize > 0 && server.MaxWriteBatchSize < m_maxBatchCount)
        m_maxBatchCount = static_cast<int>(server.MaxWriteBatchSize);
    m_batch.Start(wire.DatabaseName(), m_loadCollection, false);
    m_batchStarted = true;
}

void TMongoWriter::Write()
{
    clearBatchErrors();
    if (!m_batching) {
        writeOne();
        return;
    }
    writeBatched();
}

void TMongoWriter::writeOne()
{
    KeepLease();
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected()) {
        // Never sent: the row is known not to be stored.
        m_connectionLost = true;
        throw EMongoNotConnected("MongoWire: not connected");
    }
    if (!m_batchStarted && wire->UsesOpMsg())
        startBatch(*wire);
    if (!wire->UsesOpMsg()) {
        try {
            RowDocument();
            wire->Insert(m_loadCollection, m_rowDocument);
        } catch (const EMongoCommandError &) {
            throw;
        } catch (const std::exception &) {
            m_connectionLost = true;
            m_batchUnknownCount = 1;
            throw;
        }
        ++m_loadedRows;
        return;
    }
    m_batch.Restart();
    if (m_batch.AppendEncoded([this](TMemoryStream &message) { encodeRow(message); }) ==
        TMongoInsertBatch::TAppendResult::TooLarge)
        throw EMongoCommandError(
            tooLargeText(m_batch.LastDocumentSize(), m_batch.MaxDocumentSize()));
    try {
        m_batch.Send(*wire, m_outcome);
    } catch (const std::exception &) {
        m_batch.Restart();
        m_connectionLost = true;
        m_batchUnknownCount = 1;
        throw;
    }
    m_batch.Restart();
    if (!m_outcome.Ok)
        throw EMongoCommandError(m_outcome.CommandError);
    if (!m_outcome.WriteErrors.empty()) {
        if (m_outcome.WriteErrors.size() > 1 || m_outcome.WriteErrors.front().Index != 0) {
            m_connectionLost = true;
            m_batchUnknownCount = 1;
            throw EMongoException(brokenWriteErrorsText(1));
        }
        throw EMongoCommandError(
            TMongoInsertBatch::InsertErrorText(m_outcome.WriteErrors.front().Message));
    }
    ++m_loadedRows;
    if (!m_outcome.WriteConcernError.empty())
        throw EMongoCommandError(TMongoInsertBatch::InsertErrorText(m_outcome.WriteConcernError));
}

void TMongoWriter::writeBatched()
{
    const TBatchRow current{m_committedValues,
                            static_cast<uint32_t>(m_rawValues.size()) - m_committedValues,
                            m_rowNumber, -1};
    TMongoInsertBatch::TAppendResult appended = TMongoInsertBatch::TAppendResult::Added;
    try {
        TMongoWire &wire = connectedWire();
        if (!m_batchStarted)
            startBatch(wire);
        appended = m_batch.AppendEncoded([this](TMemoryStream &message) { encodeRow(message); });
    } catch (const std::exception &error) {
        // A row that cannot even join the batch (no connection, a value BSON cannot hold)
        // is the batch's one rejected row, so that the converter counts it.
        if (dynamic_cast<const EMongoNotConnected *>(&error))
            m_connectionLost = true;
        rejectRow(current, error.what());
        dropUncommittedValues();
        throw;
    }
    switch (appended) {
    case TMongoInsertBatch::TAppendResult::TooLarge: {
        const std::string message =
            tooLargeText(m_batch.LastDocumentSize(), m_batch.MaxDocumentSize());
        rejectRow(current, message);
        dropUncommittedValues();
        throw EMongoCommandError(message);
    }
    case TMongoInsertBatch::TAppendResult::Overflow: {
        bool accepted = false;
        try {
            accepted = sendBatch();
        } catch (const std::exception &error) {
            // The connection is gone: the row waiting for the next message was never sent.
            const TBatchRow moved{0, current.ValueCount, current.RowNumber, -1};
            rejectRow(moved, error.what());
            dropUncommittedValues();
            m_batch.DropCarried();
            throw;
        }
        m_batch.AppendCarried();
        commitRow(TBatchRow{0, current.ValueCount, current.RowNumber, 0});
        if (!accepted)
            throw EMongoCommandError(m_batchErrorMessage);
        return;
    }
    case TMongoInsertBatch::TAppendResult::Added:
        break;
    }
    commitRow(
        TBatchRow{current.FirstValue, current.ValueCount, current.RowNumber, m_batch.Count() - 1});
    if (m_batch.Count() >= m_maxBatchCount && !sendBatch())
        throw EMongoCommandError(m_batchErrorMessage);
}

std::string TMongoWriter::brokenWriteErrorsText(int rows) const
{
    return "MongoWire: invalid response: the server reported write errors for rows the "
           "message of " +
           std::to_string(rows) + " rows does not hold";
}

bool TMongoWriter::writeErrorsFitTheBatch(int rows) const
{
    std::vector<bool> seen(static_cast<size_t>(rows), false);
    for (const TWriteError &error : m_outcome.WriteErrors) {
        if (error.Index < 0 || error.Index >= rows || seen[static_cast<size_t>(error.Index)])
            return false;
        seen[static_cast<size_t>(error.Index)] = true;
    }
    return true;
}

bool TMongoWriter::sendBatch()
{
    clearBatchErrors();
    if (m_batch.Count() == 0)
        return true;
    KeepLease();
    const int rows = m_batch.Count();
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected()) {
        // Never sent: the rows are known not to be stored.
        m_connectionLost = true;
        rejectAll("MongoWire: not connected");
        dropSentRows();
        m_batch.Restart();
        throw EMongoNotConnected("MongoWire: not connected");
    }
    try {
        m_batch.Send(*wire, m_outcome);
    } catch (const std::exception &error) {
        lostRows(error.what());
        dropSentRows();
        m_batch.Restart();
        throw;
    }
    if (!m_outcome.Ok) {
        rejectAll(m_outcome.CommandError);
    } else if (!writeErrorsFitTheBatch(rows)) {
        // A reply that names rows the message does not hold cannot say which rows went in.
        const std::string message = brokenWriteErrorsText(rows);
        lostRows(message);
        dropSentRows();
        m_batch.Restart();
        throw EMongoException(message);
    } else {
        for (const TWriteError &error : m_outcome.WriteErrors)
            rejectRow(m_batchRows[static_cast<size_t>(error.Index)],
                      TMongoInsertBatch::InsertErrorText(error.Message));
        if (m_outcome.WriteErrors.empty() && !m_outcome.WriteConcernError.empty())
            rejectAll(TMongoInsertBatch::InsertErrorText(m_outcome.WriteConcernError));
    }
    m_loadedRows += rows - m_batchErrorCount;
    if (m_batchErrorCount > 1)
        m_batchErrorMessage += " (" + std::to_string(m_batchErrorCount) + " of " +
                               std::to_string(rows) + " rows rejected)";
    dropSentRows();
    m_batch.Restart();
    return m_batchErrorCount == 0;
}

void TMongoWriter::Flush()
{
    clearBatchErrors();
    if (!m_batching) {
        m_rowNumber = 0;
        return;
    }
    bool accepted = true;
    try {
        accepted = sendBatch();
    } catch (...) {
        m_rowNumber = 0;
        throw;
    }
    // The converter flushes once per item; the next item's rows count from 1 again.
    m_rowNumber = 0;
    if (!accepted)
        throw EMongoCommandError(m_batchErrorMessage);
}

std::string TMongoWriter::Describe()
{
    return "To Collection: " + CollectionName;
}

void TMongoWriter::clearBatchErrors()
{
    m_batchErrorCount = 0;
    m_batchErrorRows.clear();
    m_batchErrorText.clear();
    m_batchErrorMessage.clear();
    m_batchUnknownCount = 0;
    m_batchUnknownRows.clear();
}

void TMongoWriter::rejectAll(const std::string &message)
{
    for (const TBatchRow &row : m_batchRows)
        rejectRow(row, message);
}

std::vector<std::string> TMongoWriter::rowTexts(const TBatchRow &row) const
{
    std::vector<TBsonElementView> elements;
    if (row.Document >= 0)
        elements = BsonElements(m_batch.Document(row.Document));
    std::vector<std::string> texts;
    texts.reserve(row.ValueCount);
    // Elements follow the columns' order: the search for the next one starts past the last.
    size_t next = 0;
    for (uint32_t value = 0; value < row.ValueCount; ++value) {
        const TRawValue &raw = m_rawValues[row.FirstValue + value];
        if (raw.Origin == TRawOrigin::Empty) {
            texts.emplace_back();
            continue;
        }
        if (raw.Origin == TRawOrigin::Copied) {
            texts.emplace_back(m_batchValues, raw.Start, raw.End - raw.Start);
            continue;
        }
        const std::string &key = m_fieldNames[static_cast<int>(raw.Column)];
        const bool string = raw.Origin == TRawOrigin::String;
        if (row.Document < 0) {
            const TVariant &held = m_values[raw.Column];
            if (string && held.IsString())
                texts.push_back(held.StringValue());
            else if (!string && held.Kind() == varInt64)
                texts.emplace_back(integerText(held.IntegerValue()));
            else
                throw Exception("TMongoWriter: the value of the field \"" + key + "\" of row " +
                                std::to_string(row.RowNumber) + " is gone from its document");
            continue;
        }
        const TBsonElementView *found = nullptr;
        for (size_t step = 0; step < elements.size() && !found; ++step) {
            const TBsonElementView &element = elements[(next + step) % elements.size()];
            if (element.Key == key) {
                found = &element;
                next = (next + step + 1) % elements.size();
            }
        }
        if (found && string && found->Type == TBsonType::String && found->Value.size() >= 5)
            texts.emplace_back(found->Value.substr(4, found->Value.size() - 5));
        else if (found && !string && found->Type == TBsonType::Int64)
            texts.emplace_back(integerText(LoadInt64LE(found->Value.data())));
        else
            throw Exception("TMongoWriter: the value of the field \"" + key + "\" of row " +
                            std::to_string(row.RowNumber) + " is not in the message as written");
    }
    return texts;
}

void TMongoWriter::appendRowLine(std::string &lines, const std::vector<std::string> &texts) const
{
    if (!lines.empty())
        lines += "\r\n";
    for (size_t column = 0; column < texts.size(); ++column) {
        if (column > 0)
            lines += ',';
        TBadFileCreator::AppendQuoted(lines, texts[column]);
    }
}

void TMongoWriter::lostRows(const std::string &message)
{
    // The request may have reached the server, whole or in part: nobody can tell which of its
    // rows were stored.
    m_connectionLost = true;
    for (const TBatchRow &row : m_batchRows) {
        appendRowLine(m_batchUnknownRows, rowTexts(row));
        m_batchUnknownRows += ',';
        TBadFileCreator::AppendQuoted(m_batchUnknownRows, "outcome unknown: " + message);
        ++m_batchUnknownCount;
    }
    if (m_batchErrorMessage.empty())
        m_batchErrorMessage = message;
}

void TMongoWriter::rejectRow(const TBatchRow &row, const std::string &message)
{
    // The same line and text the converter writes for a row that fails on its own.
    const std::vector<std::string> texts = rowTexts(row);
    appendRowLine(m_batchErrorRows, texts);
    if (!m_batchErrorText.empty())
        m_batchErrorText += "\r\n";
    m_batchErrorText += "Write Data Error, at:  Row " + std::to_string(row.RowNumber) + "\r\n";
    for (size_t column = 0; column < texts.size(); ++column)
        m_batchErrorText += ValueLogLine(static_cast<int>(column), texts[column]);
    m_batchErrorText += message;
    if (m_batchErrorCount == 0)
        m_batchErrorMessage = message;
    ++m_batchErrorCount;
}

void TMongoWriter::commitRow(const TBatchRow &row)
{
    m_batchRows.push_back(row);
    m_committedValues = static_cast<uint32_t>(m_rawValues.size());
    m_committedBytes = static_cast<uint32_t>(m_batchValues.size());
}

void TMongoWriter::dropSentRows()
{
    const uint32_t sentBytes = m_committedBytes;
    m_batchValues.erase(0, sentBytes);
    m_rawValues.erase(m_rawValues.begin(), m_rawValues.begin() + m_committedValues);
    for (TRawValue &raw : m_rawValues) {
        if (raw.Origin == TRawOrigin::Copied) {
            raw.Start -= sentBytes;
            raw.End -= sentBytes;
        }
    }
    m_committedValues = 0;
    m_committedBytes = 0;
    m_batchRows.clear();
}

void TMongoWriter::dropUncommittedValues()
{
    m_batchValues.resize(m_committedBytes);
    m_rawValues.resize(m_committedValues);
}

void TMongoWriter::discardBatch()
{
    if (!m_batchRows.empty())
        globalLog().Debug("TMongoWriter.BeforeWork: " + std::to_string(m_batchRows.size()) +
                          " unsent rows of an earlier run dropped");
    m_batch.Restart();
    m_batch.DropCarried();
    m_batchRows.clear();
    m_batchValues.clear();
    m_rawValues.clear();
    m_committedValues = 0;
    m_committedBytes = 0;
    m_rowNumber = 0;
    clearBatchErrors();
}
