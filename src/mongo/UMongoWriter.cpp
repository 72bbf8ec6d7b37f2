#include "UMongoWriter.h"

#include "UBadFileCreator.h"
#include "UDestFieldPaths.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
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
// when the text has the shortest decimal form. "007", "+5" and "-0" have not. The text read as
// a 64-bit integer (IntegerOfText), so after a digit from 1 to 9 every byte is a digit: the
// first two bytes settle it without a pass over the rest.
bool isShortestIntegerForm(std::string_view text)
{
    const size_t position = !text.empty() && text.front() == '-' ? 1 : 0;
    if (position == text.size())
        return false;
    // "0" alone; not "-0", "00" or "007".
    if (text[position] == '0')
        return text.size() == 1;
    return static_cast<unsigned char>(text[position] - '1') <= 8;
}

// The element a dotted path names in an encoded document, through its embedded documents.
std::optional<TBsonElementView> elementAtPath(std::string_view document, std::string_view path)
{
    while (true) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        std::optional<TBsonElementView> found;
        for (const TBsonElementView &element : BsonElements(document))
            if (element.Key == part)
                found = element;
        if (!found || dot == std::string_view::npos)
            return found;
        if (found->Type != TBsonType::Document)
            return std::nullopt;
        document = found->Value;
        path.remove_prefix(dot + 1);
    }
}

std::string tooLargeText(int64_t size, int64_t limit)
{
    return TMongoInsertBatch::InsertErrorText("document of " + std::to_string(size) +
                                              " bytes is larger than the server's limit of " +
                                              std::to_string(limit) + " bytes");
}

} // namespace

TMongoWriter::TMongoWriter() : m_typing(DecimalAs, BinaryAs)
{
    ResetDocument();
    SetBatchSize(DefaultBatchSize);
}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetConnection(TMongoConnection *connection)
{
    m_connection = connection;
    m_typing.SetConnection(connection);
    m_replace.SetConnection(connection);
}

void TMongoWriter::SetBatchSize(int batchSize)
{
    m_batchSize = std::max(1, batchSize);
    m_batching = m_batchSize > 1;
}

void TMongoWriter::SetFieldNames(const TStringList &names)
{
    const TStringList previous = m_fieldNames;
    TStringList fields;
    for (const std::string &name : names) {
        const std::string field = DestFieldOfName(name);
        if (std::find(fields.begin(), fields.end(), field) != fields.end())
            throw Exception("The destination field \"" + field +
                            "\" is named twice (\"/\" becomes \"_\"): one of its values "
                            "would be lost");
        fields.Add(field);
    }
    // Dotted names nest: each must make one place in one document.
    const TDestFieldProblem problem =
        FindDestFieldProblem(std::vector<std::string>(fields.begin(), fields.end()));
    if (problem)
        throw Exception("The destination field list " + problem.Text());
    m_fieldNames = fields;
    m_row.SetFieldNames(
        m_fieldNames, m_fieldNames.Count() == previous.Count() &&
                          std::equal(m_fieldNames.begin(), m_fieldNames.end(), previous.begin()));
    m_typing.SetFieldNames(m_fieldNames);
    m_columnValues.assign(static_cast<size_t>(m_fieldNames.Count()), UINT32_MAX);
}

void TMongoWriter::ResetDocument()
{
    m_row.Reset();
}

IBSONDocument &TMongoWriter::RowDocument() const
{
    return *m_row.Document();
}

std::string TMongoWriter::DateFormatCacheValue(std::string_view columnName) const
{
    return m_typing.DateFormatCacheValue(columnName);
}

std::string TMongoWriter::NumberKindCacheValue(std::string_view columnName) const
{
    return m_typing.NumberKindCacheValue(columnName);
}

void TMongoWriter::ShareColumnKinds(TMongoWriter &other) const
{
    m_typing.ShareColumnKinds(other.m_typing);
}

bool TMongoWriter::KindSettledBySource(int index) const
{
    return m_typing.KindSettledBySource(index);
}

void TMongoWriter::DropCollectionIfNeed()
{
    if (LowerCase(LoadType) == "replace")
        m_replace.DropCollection(CollectionName);
}

void TMongoWriter::refuseBesideOtherKindOfRun()
{
    // The parts of a split run claim their parts, so a run that is not split does not see them
    // in its own claim, nor they it: each looks for the other kind once it holds its claim, so
    // of two that start together at least one sees the other.
    const std::string partPrefix = CollectionName + " (part ";
    const std::string other =
        m_lease.LiveClaimOf(connectedWire(), [this, &partPrefix](const std::string &target) {
            return LeasePart.empty() ? target.starts_with(partPrefix) : target == CollectionName;
        });
    if (other.empty())
        return;
    m_lease.Release(connectedWire());
    throw Exception("The collection " + CollectionName + " is in use by another run: " + other +
                    " (its claim is in " + TMongoLease::CollectionName + "; the parts of a " +
                    "split run and a run that is not split do not fill one collection together)");
}

void TMongoWriter::BeforeWork()
{
    m_replace.BeginRun(CollectionName);
    m_runFailed = false;
    m_loadedRows = 0;
    m_inDestinationAfterWork = true;
    const bool replace = LowerCase(LoadType) == "replace";
    m_upsert = LowerCase(LoadType) == "upsert";
    // Fields are known once the source's columns are mapped.
    if (m_upsert && !m_fieldNames.IsEmpty() &&
        std::find(m_fieldNames.begin(), m_fieldNames.end(), "_id") == m_fieldNames.end())
        throw Exception("Upsert into the collection " + CollectionName +
                        " needs a column that goes to the field _id: it replaces documents by "
                        "their _id");
    // A claim of an earlier run that was never given up is left to go stale.
    m_lease.Renew();
    if (TakesLease)
        m_claim.reset();
    // A dry run claims nothing, drops nothing and makes no load collection.
    if (TakesLease && !m_dryRun) {
        const std::string takeOver = m_lease.Acquire(
            connectedWire(),
            LeasePart.empty() ? CollectionName : CollectionName + " (part " + LeasePart + ")",
            replace ? "Replace" : (m_upsert ? "Upsert" : "Append"), LeaseTimes, StopRequested,
            [](const std::string &text) { TellRun(TLogLevel::Info, text); });
        if (!takeOver.empty())
            TellRun(TLogLevel::Warn, takeOver);
        // From here on the claim is this run's: a failure gives it up again.
        try {
            m_lease.StartHeartbeat(*m_connection);
            m_claim = m_lease.Watch();
            refuseBesideOtherKindOfRun();
            m_replace.RemoveLeftovers(m_lease);
            if (replace)
                m_replace.Prepare(m_lease.RunId());
        } catch (...) {
            releaseLease();
            throw;
        }
    } else if (replace && !m_dryRun) {
        m_replace.Prepare(m_lease.RunId());
    }
    ResetDocument();
    discardBatch();
    m_typing.BeginRun();
    m_batchStarted = false;
    m_connectionLost = false;
    m_takenThrough = 0;
    m_batching = m_batchSize > 1;
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    // Servers older than the message format of batches get one insert command per row.
    if ((wire && !wire->UsesOpMsg()) || m_dryRun)
        m_batching = false;
    if (wire && wire->UsesOpMsg())
        startBatch(*wire);
    // Large texts stay in the slab as large bytes do.
    m_typing.TextsReferredFrom =
        BytesStayUntilFlush && m_batching ? BytesSentWhereTheyLie : SIZE_MAX;
}

void TMongoWriter::checkClaim(TMongoWire &wire)
{
    if (!m_claim)
        return;
    // The heartbeat is overdue (this process stood still, or the heartbeat's own connection is
    // slow): another run may have taken the claim over meanwhile, so this writer makes sure
    // over its own connection before it writes.
    if (!m_claim->Lost() &&
        m_claim->SilentMilliseconds() > m_claim->StaleSeconds() * int64_t(500)) {
        try {
            m_claim->Beat(wire);
        } catch (const std::exception &error) {
            // The batch that follows meets the same trouble and reports it with its rows.
            globalLog().Debug(std::string("TMongoWriter: the claim's heartbeat: ") + error.what());
        }
    }
    if (m_claim->Lost())
        throw EMongoClaimLost(m_claim->Reason());
}

void TMongoWriter::holdBackBatch(const std::string &reason)
{
    // Never sent: the rows are known not to be stored. They stay pending, as the rows a pool
    // holds back once it stops taking rows, and count as skipped when the item ends; nothing
    // more is written in this item.
    if (m_heldBackRows == 0 && !m_batchRows.empty())
        m_firstHeldBackRow = m_batchRows.front().RowNumber;
    m_heldBackRows += static_cast<int>(m_batchRows.size());
    m_connectionLost = true;
    m_batchErrorText = reason;
    m_batchErrorMessage = reason;
    dropSentRows();
    m_batch.Restart();
}

void TMongoWriter::releaseLease()
{
    if (!m_lease.Held())
        return;
    try {
        m_lease.Release(connectedWire());
    } catch (const std::exception &error) {
        m_lease.Abandon();
        TellRun(TLogLevel::Error, "The claim of this run on the collection " + CollectionName +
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
    if (m_dryRun)
        return;
    // The converter flushes before it ends a run; rows of a caller that did not must not be
    // lost silently.
    if (m_batching && m_batch.Count() > 0)
        Flush();
    if (!m_replace.LoadsAside()) {
        // Another run may have written beside this one's last rows.
        if (m_claim && m_claim->Lost())
            throw EMongoClaimLost(m_claim->Reason());
        return;
    }
    if (m_runFailed) {
        m_replace.DropLoadCollection(m_loadedRows);
        return;
    }
    m_inDestinationAfterWork = false;
    try {
        // Another run that took the claim over may be writing into the target: no swap then.
        if (m_claim && m_claim->Lost())
            throw EMongoClaimLost(m_claim->Reason());
        m_lease.Confirm(connectedWire());
    } catch (const std::exception &error) {
        m_replace.DropLoadCollection(m_loadedRows);
        throw EMongoCommandError("The new rows do not take the place of the collection " +
                                 CollectionName + ": " + error.what());
    }
    m_replace.PutInPlace(m_loadedRows);
    m_inDestinationAfterWork = true;
}

bool TMongoWriter::AbortWork(bool lastItem)
{
    discardBatch();
    // Nothing of a dry run is anywhere.
    if (m_dryRun)
        return false;
    m_runFailed = true;
    const bool loadingAside = m_replace.LoadsAside();
    if (lastItem) {
        m_replace.DropLoadCollection(m_loadedRows);
        releaseLease();
    }
    return !loadingAside;
}

bool TMongoWriter::CreateIndex(const TDestIndex &index)
{
    // The server would make the collection for the index; a table without rows makes none.
    bool exists = false;
    {
        TMongoWireQuery cursor(connectedWire());
        cursor.OpenCursor("$cmd.listCollections",
                          BuildBSONDocument({"listCollections", 1, "nameOnly", true}));
        const PBSONDocument entry = std::make_shared<TBSONDocument>();
        while (!exists && cursor.Next(entry))
            exists = entry->GetElement("name").AsText() == CollectionName;
    }
    if (!exists)
        return false;
    PBSONDocument key = NewBSONDocument();
    for (const std::string &field : index.Fields)
        key->SetElement(field, TVariant::FromInt32(1));
    PBSONDocument indexDocument = BuildBSONDocument({"key", key, "name", index.Name});
    if (index.Unique)
        indexDocument->SetElement("unique", TVariant::FromBoolean(true));
    auto indexes = TVariantArray::Create(varVariant, 1);
    indexes->Items()[0] = TVariant::FromDocument(std::move(indexDocument));
    try {
        connectedWire().Command(BuildBSONDocument({"createIndexes", CollectionName, "indexes",
                                                   TVariant::FromArray(std::move(indexes))}));
    } catch (const EMongoCommandError &error) {
        throw EMongoCommandError("The index " + index.Name + " could not be created on the " +
                                     "collection " + CollectionName + ": " + error.what(),
                                 error.Code, error.ServerMessage);
    }
    return true;
}

void TMongoWriter::BeginRecord()
{
    m_row.ClearForRow();
    ++m_rowNumber;
    if (m_batching)
        dropUncommittedValues();
}

void TMongoWriter::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    m_typing.InitBySourceTableStruct(tableStruct);
}

[[gnu::always_inline]] inline void TMongoWriter::prepareRawValue(int index)
{
    // The comparisons with the row's values so far and the field count also settle that the
    // index is in range (a negative one turns huge).
    const auto column = static_cast<size_t>(index);
    if (m_columnsInOrder && m_batching && column == m_rawValues.size() - m_committedValues &&
        column < m_columnValues.size()) [[likely]]
        return;
    prepareValueOutOfOrder(index);
}

[[gnu::always_inline]] inline void TMongoWriter::copyRawText(TRawValue &raw, std::string_view text)
{
    raw.Origin = TRawOrigin::Copied;
    raw.Start = static_cast<uint32_t>(m_batchValues.size());
    m_batchValues.append(text);
    raw.End = static_cast<uint32_t>(m_batchValues.size());
}

void TMongoWriter::SetValue(int index, std::string_view text)
{
    prepareRawValue(index);
    const TMongoColumnTyping::TStored stored = m_typing.Store(index, text, m_row);
    if (m_batching)
        keepRawValue(index, text, stored);
}

void TMongoWriter::SetBytes(int index, std::string_view bytes)
{
    if (index < 0 || index >= m_fieldNames.Count() || !m_typing.StoresBinaryData(index)) {
        AssignHex(m_bytesDigits, bytes);
        SetValue(index, m_bytesDigits);
        return;
    }
    prepareRawValue(index);
    const bool large = m_batching && bytes.size() >= BytesSentWhereTheyLie;
    const TMongoColumnTyping::TStored stored =
        large && BytesStayUntilFlush ? m_typing.StoreBytesWhereTheyLie(index, bytes, m_row)
                                     : m_typing.StoreBytes(index, bytes, m_row, large);
    // The binary value in the message (or where it lies) gives the digits back for a rejected
    // row.
    if (m_batching)
        keepStoredValue(index, TRawOrigin::Binary, stored);
}

void TMongoWriter::SetNestedRows(int index, TNestedRows &rows)
{
    prepareRawValue(index);
    const TMongoColumnTyping::TStored stored = m_typing.StoreNested(index, rows, m_row);
    if (m_batching)
        keepStoredValue(index, TRawOrigin::Nested, stored);
}

std::string_view TMongoWriter::EncodeNestedRows(int index, TNestedRows &rows, TNestedForm &form)
{
    if (index < 0 || index >= m_fieldNames.Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    std::string_view bytes;
    form = m_typing.EncodeNested(index, rows, bytes);
    return bytes;
}

void TMongoWriter::SetEncodedNestedRows(int index, std::string_view bytes, TNestedForm form)
{
    prepareRawValue(index);
    const TMongoColumnTyping::TStored stored =
        m_typing.StoreEncodedNested(index, bytes, form, m_row);
    if (m_batching)
        keepStoredValue(index, TRawOrigin::Nested, stored);
}

void TMongoWriter::keepStoredValue(int index, TRawOrigin origin,
                                   TMongoColumnTyping::TStored stored)
{
    if (!m_columnsInOrder)
        m_columnValues[static_cast<size_t>(index)] = static_cast<uint32_t>(m_rawValues.size());
    TRawValue &raw = m_rawValues.emplace_back();
    raw.Column = static_cast<uint32_t>(index);
    raw.Origin = stored.Value ? origin : TRawOrigin::Empty;
}

void TMongoWriter::prepareValueOutOfOrder(int index)
{
    if (index < 0 || index >= m_fieldNames.Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (!m_batching)
        return;
    // While a row's columns come in their order, as the converter sets them, none of them can
    // have been set before in the row.
    const size_t position = m_rawValues.size() - m_committedValues;
    if (position == 0)
        m_columnsInOrder = true;
    if (m_columnsInOrder && static_cast<size_t>(index) == position)
        return;
    if (m_columnsInOrder) {
        // The row leaves its order: where its values so far lie, for a column set again.
        for (uint32_t value = m_committedValues; value < m_rawValues.size(); ++value)
            m_columnValues[m_rawValues[value].Column] = value;
        m_columnsInOrder = false;
    }
    keepOverwrittenValue(index);
}

inline void TMongoWriter::keepRawValue(int index, std::string_view text,
                                       TMongoColumnTyping::TStored stored)
{
    if (!m_columnsInOrder)
        m_columnValues[static_cast<size_t>(index)] = static_cast<uint32_t>(m_rawValues.size());
    TRawValue &raw = m_rawValues.emplace_back();
    raw.Column = static_cast<uint32_t>(index);
    const TVariant *value = stored.Value;
    // Doubles, decimals and dates (Store gives no value to read back from), and NULLs: half
    // of a wide row's values, settled by two tests.
    if (!value && !stored.IntegerOfText) {
        if (!text.empty())
            copyRawText(raw, text);
        return;
    }
    if (text.empty())
        return;
    if (value && (value->IsString() || isTextReference(*value)) &&
        (stored.Text || value->StringValue() == text) && SavesAsPlainString(text))
        raw.Origin = TRawOrigin::String;
    else if (stored.IntegerOfText && isShortestIntegerForm(text))
        raw.Origin = TRawOrigin::Integer;
    else if (value && value->IsArray() && value->ArrayValue() && value->ArrayValue()->IsBytes() &&
             isUpperCaseHexOf(text, *value))
        raw.Origin = TRawOrigin::Binary;
    else
        copyRawText(raw, text);
}

void TMongoWriter::writeCopiedValues()
{
    // The row's copies are overwritten by the next row's values, or given back.
    if (!BytesStayUntilFlush)
        m_batch.WriteReferenced();
}

bool TMongoWriter::isBinaryValue(const TVariant &value)
{
    if (value.IsArray())
        return value.ArrayValue() && value.ArrayValue()->IsBytes();
    const TBsonBytesReference *reference = value.IsObjectKind() && value.ObjectValue()
                                               ? value.ObjectValue()->AsBytesReference()
                                               : nullptr;
    return reference && !reference->Text;
}

bool TMongoWriter::isTextReference(const TVariant &value)
{
    const TBsonBytesReference *reference = value.IsObjectKind() && value.ObjectValue()
                                               ? value.ObjectValue()->AsBytesReference()
                                               : nullptr;
    return reference && reference->Text;
}

std::string_view TMongoWriter::heldText(const TVariant &value)
{
    if (value.IsString())
        return value.StringValue();
    return value.ObjectValue()->AsBytesReference()->Bytes;
}

std::string_view TMongoWriter::heldBytes(const TVariant &value)
{
    if (value.IsArray())
        return value.ArrayValue()->Bytes();
    return value.ObjectValue()->AsBytesReference()->Bytes;
}

bool TMongoWriter::isUpperCaseHexOf(std::string_view text, const TVariant &value)
{
    // The value was decoded from the text, so the digits are its bytes' but for their case.
    if (text.size() != 2 * value.ArrayValue()->Bytes().size())
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; });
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
    const TVariant &held = m_row.Value(static_cast<size_t>(index));
    if (raw.Origin == TRawOrigin::String)
        copyRawText(raw, heldText(held));
    else if (raw.Origin == TRawOrigin::Integer)
        // Through a string: copied from the digits' own buffer, g++ 12 takes the inline copy's
        // longer branches for reads past it (-Warray-bounds). A rare value; the others allocate
        // their texts too.
        copyRawText(raw, std::string(integerText(held.IntegerValue())));
    else if (raw.Origin == TRawOrigin::Binary)
        copyRawText(raw, HexText(heldBytes(held)));
    else if (raw.Origin == TRawOrigin::Nested)
        copyRawText(raw, m_typing.NestedText(index));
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
    TMongoInsertBatch::TWriteKind kind = TMongoInsertBatch::TWriteKind::Insert;
    if (m_upsert) {
        m_updateStatements = updateStatements(wire);
        // FerretDB 1 looks through the whole collection for every upsert of an _id it does
        // not hold (half a second per row at 16,000 documents), where an insert finds the _id
        // in its index: the rows go as inserts, and those whose _id is taken as upserts.
        if (wire.ServerKind().IsFerretDb1()) {
            kind = TMongoInsertBatch::TWriteKind::UpsertByInsert;
        } else {
            kind = TMongoInsertBatch::TWriteKind::Upsert;
            m_maxBatchCount = std::min(m_maxBatchCount, m_updateStatements);
        }
    }
    m_batch.Start(wire.DatabaseName(), m_replace.LoadCollection(), false, kind);
    m_batchStarted = true;
}

int TMongoWriter::updateStatements(TMongoWire &wire) const
{
    return StatementsPerCommand(wire, UpdateBatchSize);
}

int TMongoWriter::StatementsPerCommand(TMongoWire &wire, int configured)
{
    const TMongoServerInfo &server = wire.ServerKind();
    const int64_t limit = server.MaxWriteStatements;
    int statements = configured > 0 ? configured
                     : limit > 0    ? DefaultLimitedUpdateBatchSize
                                    : INT_MAX;
    if (limit > 0 && statements > limit) {
        globalLog().Debug("TMongoWriter: UpdateBatchSize " + std::to_string(statements) + ": " +
                          "FerretDB " + server.FerretDbVersion + " takes at most " +
                          std::to_string(limit) + " statements per update");
        statements = static_cast<int>(limit);
    }
    return statements;
}

void TMongoWriter::Write()
{
    m_takenThrough = m_rowNumber;
    clearBatchErrors();
    if (m_dryRun) {
        checkDocument();
        return;
    }
    if (!m_batching) {
        writeOne();
        return;
    }
    writeBatched();
}

void TMongoWriter::writeOne()
{
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected()) {
        // Never sent: the row is known not to be stored.
        m_connectionLost = true;
        throw EMongoNotConnected("MongoWire: not connected");
    }
    try {
        checkClaim(*wire);
    } catch (const EMongoClaimLost &) {
        // Never sent; nothing more is written in this item.
        m_connectionLost = true;
        throw;
    }
    if (!m_batchStarted && wire->UsesOpMsg())
        startBatch(*wire);
    if (!wire->UsesOpMsg()) {
        if (m_upsert)
            throw EMongoCommandError("Upsert needs a server that takes OP_MSG (MongoDB 3.6 or "
                                     "later)");
        try {
            wire->Insert(m_replace.LoadCollection(), m_row.Document());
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
    if (m_batch.AppendEncoded([this](TMemoryStream &message) { m_row.Encode(message); }) ==
        TMongoInsertBatch::TAppendResult::TooLarge)
        throw EMongoCommandError(
            tooLargeText(m_batch.LastDocumentSize(), m_batch.MaxDocumentSize()));
    try {
        m_batch.Send(*wire, m_outcome);
        if (insertsFirst() && m_outcome.Ok && !m_outcome.WriteErrors.empty())
            m_batch.UpsertRefused(*wire, m_updateStatements, m_outcome);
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
        if (!isStoredId(m_outcome.WriteErrors.front()))
            throw EMongoCommandError(m_batch.ErrorText(m_outcome.WriteErrors.front().Message));
    }
    ++m_loadedRows;
    if (!m_outcome.WriteConcernError.empty())
        throw EMongoCommandError(m_batch.ErrorText(m_outcome.WriteConcernError));
}

void TMongoWriter::checkDocument()
{
    // Encoded as a batch would send it, so that a document the server would refuse for its
    // size fails here too, with the same words.
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected()) {
        // Without the server nothing more can be checked: the item ends as a run's would.
        m_connectionLost = true;
        throw EMongoNotConnected("MongoWire: not connected");
    }
    if (!m_batchStarted)
        startBatch(*wire);
    m_batch.Restart();
    const TMongoInsertBatch::TAppendResult appended =
        m_batch.AppendEncoded([this](TMemoryStream &message) { m_row.Encode(message); });
    m_batch.Restart();
    if (appended == TMongoInsertBatch::TAppendResult::TooLarge)
        throw EMongoCommandError(
            tooLargeText(m_batch.LastDocumentSize(), m_batch.MaxDocumentSize()));
    ++m_loadedRows;
    if (m_keptRecords.size() < m_recordsToKeep) {
        TMemoryStream document;
        m_row.Encode(document);
        m_keptRecords.emplace_back(document.Bytes());
    }
}

void TMongoWriter::KeepRecords(int count)
{
    m_recordsToKeep = static_cast<size_t>(std::max(count, 0));
    m_keptRecords.clear();
}

std::vector<std::string> TMongoWriter::TakeKeptRecords()
{
    return std::exchange(m_keptRecords, {});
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
        appended = m_batch.AppendEncoded(
            [this](TMemoryStream &message) { m_row.Encode(message, m_batch.References()); });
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
        m_typing.ReleaseLargeValues();
        dropUncommittedValues();
        throw EMongoCommandError(message);
    }
    case TMongoInsertBatch::TAppendResult::Overflow: {
        bool accepted = false;
        try {
            accepted = sendBatch();
        } catch (const EMongoClaimLost &) {
            // Held back with the batch before it, never sent.
            ++m_heldBackRows;
            dropUncommittedValues();
            m_batch.DropCarried();
            throw;
        } catch (const std::exception &error) {
            // The connection is gone: the row waiting for the next message was never sent.
            const TBatchRow moved{0, current.ValueCount, current.RowNumber, -1};
            rejectRow(moved, error.what());
            dropUncommittedValues();
            m_batch.DropCarried();
            throw;
        }
        m_batch.AppendCarried();
        writeCopiedValues();
        commitRow(TBatchRow{0, current.ValueCount, current.RowNumber, 0});
        // The row's values are in the message now.
        m_typing.ReleaseLargeValues();
        if (!accepted)
            throw EMongoCommandError(m_batchErrorMessage);
        return;
    }
    case TMongoInsertBatch::TAppendResult::Added:
        writeCopiedValues();
        break;
    }
    commitRow(
        TBatchRow{current.FirstValue, current.ValueCount, current.RowNumber, m_batch.Count() - 1});
    m_typing.ReleaseLargeValues();
    if (m_batch.Count() >= m_maxBatchCount && !sendBatch())
        throw EMongoCommandError(m_batchErrorMessage);
}

std::string TMongoWriter::brokenWriteErrorsText(int rows) const
{
    return "MongoWire: invalid response: the server reported write errors for rows the "
           "message of " +
           CountText(rows, "rows") + " does not hold";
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
        checkClaim(*wire);
    } catch (const EMongoClaimLost &error) {
        holdBackBatch(error.what());
        throw;
    }
    // Told of the reply however the batch ends.
    struct TSending
    {
        TSendMeter *Meter;
        explicit TSending(TSendMeter *meter) : Meter(meter)
        {
            if (Meter)
                Meter->BatchSending();
        }
        ~TSending()
        {
            if (Meter)
                Meter->BatchAnswered();
        }
        TSending(const TSending &) = delete;
        TSending &operator=(const TSending &) = delete;
    } sending(SendMeter);
    try {
        m_batch.Send(*wire, m_outcome);
        if (insertsFirst()) {
            // A reply that names rows the message does not hold is told below.
            if (m_outcome.Ok && writeErrorsFitTheBatch(rows))
                m_batch.UpsertRefused(*wire, m_updateStatements, m_outcome);
        } else if ((m_upsert || TakeStoredIds) && !m_outcome.WriteErrors.empty() &&
                   !m_batch.ReplyAccountsFor(rows, m_outcome)) {
            sendEachAgain(*wire, rows);
        }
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
            if (!isStoredId(error))
                rejectRow(m_batchRows[static_cast<size_t>(error.Index)],
                          m_batch.ErrorText(error.Message));
        if (m_outcome.WriteErrors.empty() && !m_outcome.WriteConcernError.empty())
            rejectAll(m_batch.ErrorText(m_outcome.WriteConcernError));
    }
    m_loadedRows += rows - m_batchErrorCount;
    if (m_batchErrorCount > 1)
        m_batchErrorMessage += " (" + std::to_string(m_batchErrorCount) + " of " +
                               std::to_string(rows) + " rows rejected)";
    dropSentRows();
    m_batch.Restart();
    return m_batchErrorCount == 0;
}

void TMongoWriter::sendEachAgain(TMongoWire &wire, int rows)
{
    globalLog().Debug("TMongoWriter: the reply to " + std::to_string(rows) +
                      " upserts does not say which were refused; each is sent again alone");
    TWriteOutcome merged;
    TWriteOutcome single;
    for (int index = 0; index < rows; ++index) {
        m_batch.SendOne(wire, index, single);
        if (!single.Ok) {
            // Not a refused row but a command the server does not run: none of them was.
            m_outcome = single;
            return;
        }
        for (TWriteError &error : single.WriteErrors) {
            error.Index = index;
            merged.WriteErrors.push_back(std::move(error));
        }
        if (merged.WriteConcernError.empty())
            merged.WriteConcernError = single.WriteConcernError;
    }
    m_outcome = std::move(merged);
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

bool TMongoWriter::isStoredId(const TWriteError &error) const
{
    constexpr int DuplicateKey = 11000;
    if (!TakeStoredIds || (error.Code != DuplicateKey && error.Message.rfind("E11000 ", 0) != 0))
        return false;
    // MongoDB names the index whose key is taken; FerretDB names none and has no unique index
    // other than the _id's.
    return error.Message.find("index: ") == std::string::npos ||
           error.Message.find("index: _id_ ") != std::string::npos;
}

int TMongoWriter::SettledRowNumber()
{
    // One connection sends the rows in their order: those before the batch being gathered
    // have their answer, but for rows held back.
    const int settled =
        (m_batchRows.empty() ? m_takenThrough + 1 : m_batchRows.front().RowNumber) - 1;
    return m_heldBackRows > 0 ? std::min(settled, m_firstHeldBackRow - 1) : settled;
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
        elements = m_batch.DocumentElements(row.Document);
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
            texts.emplace_back(m_batchValues.data() + raw.Start, raw.End - raw.Start);
            continue;
        }
        const std::string &key = m_fieldNames[static_cast<int>(raw.Column)];
        const bool string = raw.Origin == TRawOrigin::String;
        const bool binary = raw.Origin == TRawOrigin::Binary;
        const bool nestedRows = raw.Origin == TRawOrigin::Nested;
        if (row.Document < 0) {
            const TVariant &held = m_row.Value(raw.Column);
            const TRawBSONDocument *encoded = held.RawDocumentValue();
            if (nestedRows && encoded)
                texts.push_back(
                    NestedRowsJson(encoded->Bytes.Bytes(),
                                   encoded->Array ? TNestedForm::Array : TNestedForm::Document));
            else if (string && (held.IsString() || isTextReference(held)))
                texts.emplace_back(heldText(held));
            else if (binary && isBinaryValue(held))
                texts.push_back(HexText(heldBytes(held)));
            else if (!string && !binary && !nestedRows && held.Kind() == varInt64)
                texts.emplace_back(integerText(held.IntegerValue()));
            else
                throw Exception("TMongoWriter: the value of the field \"" + key + "\" of row " +
                                std::to_string(row.RowNumber) + " is gone from its document");
            continue;
        }
        std::optional<TBsonElementView> nested;
        const TBsonElementView *found = nullptr;
        if (key.find('.') != std::string::npos) {
            nested = elementAtPath(m_batch.Document(row.Document), key);
            found = nested ? &*nested : nullptr;
        }
        for (size_t step = 0; step < elements.size() && !found && !nested; ++step) {
            const TBsonElementView &element = elements[(next + step) % elements.size()];
            if (element.Key == key) {
                found = &element;
                next = (next + step + 1) % elements.size();
            }
        }
        if (found && string && found->Type == TBsonType::String && !found->Referenced.empty())
            texts.emplace_back(found->Referenced);
        else if (found && string && found->Type == TBsonType::String && found->Value.size() >= 5)
            texts.emplace_back(found->Value.substr(4, found->Value.size() - 5));
        else if (found && binary && found->Type == TBsonType::Binary && found->Value.size() >= 5 &&
                 found->Value[4] == 0)
            // Length, subtype (generic: the only one the writer makes), then the bytes, in the
            // message or where they lie.
            texts.push_back(
                HexText(found->Referenced.empty() ? found->Value.substr(5) : found->Referenced));
        else if (found && nestedRows &&
                 (found->Type == TBsonType::Array || found->Type == TBsonType::Document))
            texts.push_back(NestedRowsJson(found->Value, found->Type == TBsonType::Array
                                                             ? TNestedForm::Array
                                                             : TNestedForm::Document));
        else if (found && !string && !binary && !nestedRows && found->Type == TBsonType::Int64)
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
    m_columnsInOrder = true;
}

void TMongoWriter::dropSentRows()
{
    const uint32_t sentBytes = m_committedBytes;
    m_batchValues.eraseFront(sentBytes);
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
    m_batchValues.truncate(m_committedBytes);
    m_rawValues.resize(m_committedValues);
    m_columnsInOrder = true;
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
    m_columnsInOrder = true;
    m_rowNumber = 0;
    m_heldBackRows = 0;
    m_firstHeldBackRow = 0;
    clearBatchErrors();
}