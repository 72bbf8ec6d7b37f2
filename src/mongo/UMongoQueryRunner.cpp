/*
 * Runs one parsed shell query at a time over a TMongoWire and streams its results out as text. Run
 * resets the state and asks OnConfirm before anything but a read. It then opens a cursor and reads
 * one page for find, findOne and aggregate, or sends a single command through runCommand. readPage
 * pulls documents batch by batch, hands each batch to OnResults through deliver, and keeps the
 * server's cursor only while more can follow; LoadMore goes on reading from it page by page. Every
 * failure releases the cursor before the exception propagates.
 */
#include "UMongoQueryRunner.h"

#include "UBsonJson.h"
#include "UMongoUtil.h"
#include "UMongoWire.h"

#include "ULog.h"

#include <algorithm>
#include <chrono>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A command run by hand may open a cursor (runCommand({find: ...})): its first batch is in the
// reply, the rest would hold server resources until the server's timeout.
void releaseReplyCursor(TMongoWire &wire, const IBSONDocument &reply)
{
    // A reply without a cursor document, or with cursor id 0, holds nothing open on the server and
    // needs nothing.
    const PBSONDocument cursor = reply.GetElement("cursor").DocumentValue();
    if (!cursor)
        return;
    const TVariant &id = cursor->GetElement("id");
    if (!id.IsIntegerKind() || id.IntegerValue() == 0)
        return;
    // killCursors takes the collection without its database: for the ns "shop.orders" it sends
    // "orders", the part after the first dot.
    const std::string space = cursor->GetElement("ns").AsText();
    const size_t dot = space.find('.');
    auto cursors = TVariantArray::Create(varInt64, 1);
    cursors->Items()[0].SetInt64(id.IntegerValue());
    const PBSONDocument command = NewBSONDocument();
    command->SetElement(
        "killCursors",
        TVariant::FromString(dot == std::string::npos ? space : space.substr(dot + 1)));
    command->SetElement("cursors", TVariant::FromArray(std::move(cursors)));
    wire.Command(command);
}

// FerretDB 1 never answers an update or delete command of more statements than it takes, and
// every later command of any client then waits behind it: such a command is not sent.
void refuseMoreStatementsThanTheServerTakes(TMongoWire &wire, const IBSONDocument &command)
{
    const std::string name = CommandName(command);
    const char *list = name == "update" ? "updates" : name == "delete" ? "deletes" : nullptr;
    if (!list)
        return;
    // Statements that are no array, or that are given as raw bytes, are not counted.
    const TVariant &statements = command.GetElement(list);
    if (!statements.IsArray() || !statements.ArrayValue() || statements.ArrayValue()->IsBytes())
        return;
    const auto count = static_cast<int64_t>(statements.ArrayValue()->Items().size());
    // One statement fits every server: no need to ask which one this is.
    if (count <= 1)
        return;
    // A MaxWriteStatements of 0 or less sets no bound; with a bound of 1000, a command of 1500
    // updates is refused before anything is sent.
    const TMongoServerInfo &server = wire.ServerKind();
    if (server.MaxWriteStatements > 0 && count > server.MaxWriteStatements)
        throw EMongoException("The command " + name + " holds " + std::to_string(count) +
                              " statements in \"" + list + "\", but FerretDB " +
                              server.FerretDbVersion + " never answers one of more than " +
                              std::to_string(server.MaxWriteStatements) +
                              ": send them in several commands");
}

} // namespace

TMongoQueryRunner::TMongoQueryRunner(TMongoWire &wire) : m_wire(wire) {}

TMongoQueryRunner::~TMongoQueryRunner()
{
    // releaseAfterFailure rather than Release, so that the destructor cannot throw.
    releaseAfterFailure();
}

TMongoQueryStatus TMongoQueryRunner::Run(const TMongoQueryText &query)
{
    // The previous run's cursor is killed first; m_limitLeft -1 means pages of PageSize unless a
    // find sets a limit below.
    Release();
    m_stopRequested = false;
    m_status = TMongoQueryStatus();
    m_limitLeft = -1;
    // Reads run at once; writes and drops need OnConfirm to return true, and an unset OnConfirm
    // counts as a refusal.
    if (query.Kind() != TMongoQueryKind::Read && !(OnConfirm && OnConfirm(query))) {
        globalLog().Debug("Query declined: " + query.Text);
        m_status.Declined = true;
        return m_status;
    }
    const auto started = std::chrono::steady_clock::now();
    globalLog().Debug("Query: " + query.Text);
    try {
        switch (query.Operation) {
        case TMongoQueryOperation::Find:
        case TMongoQueryOperation::FindOne:
            m_cursor = std::make_unique<TMongoWireQuery>(m_wire);
            // findOne reads one document and a positive Limit caps the run; with limit(50)
            // readPage reads 50, the limit reaches 0 and MoreAvailable stays false.
            m_limitLeft = query.Operation == TMongoQueryOperation::FindOne ? 1
                          : query.Limit > 0                                ? query.Limit
                                                                           : -1;
            StartFindQuery(*m_cursor, query,
                           static_cast<int32_t>(std::min<int64_t>(BatchSize, PageSize)));
            readPage();
            break;
        case TMongoQueryOperation::Aggregate: {
            // The text's command stays as parsed; the batch size is ours.
            const PBSONDocument command = NewBSONDocument();
            for (const std::string &key : query.Command->Keys())
                command->SetElement(key, query.Command->GetElement(key));
            const int32_t batchSize = static_cast<int32_t>(std::min<int64_t>(BatchSize, PageSize));
            const PBSONDocument cursorOptions = NewBSONDocument();
            cursorOptions->SetElement("batchSize", TVariant::FromInt32(batchSize));
            command->SetElement("cursor", TVariant::FromDocument(cursorOptions));
            globalLog().Debug("Command: " + BsonToJson(*command));
            m_cursor = std::make_unique<TMongoWireQuery>(m_wire);
            m_cursor->NumberToReturn = batchSize;
            m_cursor->OpenCursor(query.Collection, command);
            readPage();
            break;
        }
        default:
            runCommand(query);
        }
    } catch (...) {
        releaseAfterFailure();
        throw;
    }
    // Added rather than set, so the time of a run and of its LoadMore calls adds up.
    m_status.ElapsedSeconds += secondsSince(started);
    return m_status;
}

TMongoQueryStatus TMongoQueryRunner::LoadMore()
{
    // ResultCount, Stopped and MoreAvailable describe this call only; RecordCount and
    // ElapsedSeconds go on adding up from the run.
    m_status.ResultCount = 0;
    m_status.Stopped = false;
    m_status.MoreAvailable = false;
    if (!HasMore())
        return m_status;
    m_stopRequested = false;
    const auto started = std::chrono::steady_clock::now();
    try {
        readPage();
    } catch (...) {
        releaseAfterFailure();
        throw;
    }
    m_status.ElapsedSeconds += secondsSince(started);
    return m_status;
}

void TMongoQueryRunner::Release()
{
    // The cursor is moved out first, so it is gone from the runner even when KillCursor throws.
    const std::unique_ptr<TMongoWireQuery> cursor = std::move(m_cursor);
    if (cursor)
        cursor->KillCursor();
}

void TMongoQueryRunner::releaseAfterFailure() noexcept
{
    try {
        Release();
    } catch (const std::exception &error) {
        // The failure that brought us here is the one to report.
        globalLog().Debug(std::string("TMongoQueryRunner.Release: ") + error.what());
    }
}

bool TMongoQueryRunner::HasMore() const
{
    // Documents left in the batch already fetched count too, not only an open server cursor.
    return m_cursor && (m_cursor->RemainingInBatch() > 0 || m_cursor->CursorID() != 0);
}

int64_t TMongoQueryRunner::CursorID() const
{
    return m_cursor ? m_cursor->CursorID() : 0;
}

void TMongoQueryRunner::deliver(std::vector<std::string> &entries)
{
    if (entries.empty())
        return;
    m_status.ResultCount += static_cast<int64_t>(entries.size());
    if (OnResults)
        OnResults(entries);
    entries.clear();
}

void TMongoQueryRunner::readPage()
{
    // A limited run reads all it has left in one call: limit 1500 with a PageSize of 1000 reads
    // 1500 without a page break.
    int64_t pageLeft = m_limitLeft >= 0 ? m_limitLeft : PageSize;
    std::vector<std::string> entries;
    const PBSONDocument document = NewBSONDocument();
    while (pageLeft > 0) {
        if (m_stopRequested) {
            m_status.Stopped = true;
            break;
        }
        if (m_cursor->RemainingInBatch() <= 0) {
            // A batch's results go out before the next round trip.
            deliver(entries);
            if (m_cursor->CursorID() == 0)
                break;
            if (m_stopRequested) {
                m_status.Stopped = true;
                break;
            }
            // The next round trip asks for no more than the page still needs: with 30 left it asks
            // for 30, not 200.
            m_cursor->NumberToReturn =
                static_cast<int32_t>(std::min<int64_t>(BatchSize, pageLeft));
        }
        if (!m_cursor->Next(document))
            break;
        --pageLeft;
        // A m_limitLeft of -1 stays -1; a limit counts down to 0, which ends the run below.
        if (m_limitLeft > 0)
            --m_limitLeft;
        ++m_status.RecordCount;
        entries.push_back(format(document));
    }
    deliver(entries);
    // More is offered only when the run was not stopped, the limit is not used up and the cursor
    // is not exhausted.
    m_status.MoreAvailable = !m_status.Stopped && m_limitLeft != 0 && HasMore();
    // The limit reached, the stop or the end: the server's cursor goes.
    if (!m_status.MoreAvailable)
        Release();
}

std::string TMongoQueryRunner::format(const PBSONDocument &document) const
{
    return FormatResult ? FormatResult(TVariant::FromDocument(document)) : PrettyJson(*document);
}

std::string TMongoQueryRunner::format(const TVariant &value) const
{
    return FormatResult ? FormatResult(value) : PrettyJson(value);
}

void TMongoQueryRunner::runCommand(const TMongoQueryText &query)
{
    globalLog().Debug("Command: " + BsonToJson(*query.Command));
    std::vector<std::string> entries;
    switch (query.Operation) {
    case TMongoQueryOperation::GetCollectionNames: {
        // listCollections answers with a cursor; all of its batches are read here so that the
        // names can be sorted before anything is shown.
        TMongoWireQuery cursor(m_wire);
        cursor.NumberToReturn = BatchSize;
        cursor.OpenCursor("$cmd.listCollections", query.Command);
        std::vector<std::string> names;
        const PBSONDocument document = NewBSONDocument();
        while (cursor.Next(document))
            names.push_back(document->GetElement("name").AsText());
        // In name order, as the shell lists them.
        std::sort(names.begin(), names.end());
        auto array = TVariantArray::Create(varOleStr, static_cast<int>(names.size()));
        for (size_t index = 0; index < names.size(); ++index)
            array->Items()[index].SetString(names[index]);
        entries.push_back(format(TVariant::FromArray(std::move(array))));
        break;
    }
    case TMongoQueryOperation::Drop:
        // Drop goes through DropCollection rather than a plain command.
        entries.push_back(format(DropCollection(m_wire, query.Collection)));
        break;
    default: {
        // Checked before the command is sent, because a server with such a bound would not answer
        // it.
        refuseMoreStatementsThanTheServerTakes(m_wire, *query.Command);
        const PBSONDocument reply = m_wire.Command(query.Command);
        switch (query.Operation) {
        case TMongoQueryOperation::Count:
        case TMongoQueryOperation::CountDocuments:
        case TMongoQueryOperation::EstimatedDocumentCount:
            // Count commands reply with the number in n and distinct with the values array; only
            // that element becomes the entry.
            entries.push_back(format(reply->GetElement("n")));
            break;
        case TMongoQueryOperation::Distinct:
            entries.push_back(format(reply->GetElement("values")));
            break;
        default:
            // Rejected writes come in an "ok": 1 reply; they are failures all the same.
            CheckWriteReply(CommandName(*query.Command), *reply);
            if (query.Operation == TMongoQueryOperation::RunCommand)
                releaseReplyCursor(m_wire, *reply);
            entries.push_back(format(reply));
        }
    }
    }
    // A command's result is a single entry handed to OnResults like a page; RecordCount stays 0.
    deliver(entries);
}
