#include "UMongoVerifier.h"

#include "UBsonJson.h"
#include "UDataReader.h"
#include "UDataWriter.h"
#include "UExceptions.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Documents asked for by their _ids in one find.
constexpr size_t FetchBatch = 100;

TMongoWire &wireOf(const TMongoWriter &writer)
{
    TMongoConnection *connection = writer.Connection();
    TMongoWire *wire = connection ? connection->Wire() : nullptr;
    if (!wire)
        throw EInvalidOperation("Verify: the writer of " + writer.CollectionName +
                                " has no connection");
    return *wire;
}

std::string encoded(IBSONDocument &document)
{
    TMemoryStream stream;
    document.Save(stream, false);
    return std::string(stream.Bytes());
}

PBSONDocument decoded(std::string_view bytes)
{
    TMemoryStream stream(bytes);
    stream.SetPosition(0);
    PBSONDocument document = NewBSONDocument();
    document->Load(stream);
    return document;
}

// A value as the log shows it: its JSON, cut as long values are cut.
std::string valueText(const PBSONDocument &document, std::string_view key)
{
    if (!document)
        return "(no document)";
    const std::vector<std::string> keys = document->Keys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return "(no field)";
    const std::string json = PrettyJson(document->GetElement(key));
    return LoggedValueText(json);
}

std::string idText(const TVariant &id)
{
    return LoggedValueText(PrettyJson(id));
}

} // namespace

TMongoVerifier::TMongoVerifier(TMongoWriter &runWriter, TTableStruct *sourceStruct)
    : m_runWriter(runWriter)
{
    m_typer.DecimalAs = runWriter.DecimalAs;
    m_typer.BinaryAs = runWriter.BinaryAs;
    m_typer.CollectionName = runWriter.CollectionName;
    m_typer.SetConnection(runWriter.Connection());
    // One row at a time, straight into the row's values.
    m_typer.SetBatchSize(1);
    const TStringList fields = runWriter.FieldNames();
    m_typer.SetFieldNames(fields);
    if (sourceStruct)
        m_typer.InitBySourceTableStruct(sourceStruct);
    // The kinds the run's columns learned from their first values: a column typed as dates
    // by the run must be typed as dates here too.
    runWriter.ShareColumnKinds(m_typer);
    m_typer.SetDryRun(true);
    for (const std::string &field : fields)
        if (field == "_id" || field.starts_with("_id."))
            m_keyGoesToId = true;
}

std::string TMongoVerifier::typeRow(TDataReader &reader)
{
    m_typer.BeginRecord();
    const int columns = reader.ColumnCount();
    for (int column = 0; column < columns; ++column)
        m_typer.SetValue(column, reader.FilteredValue(column));
    return encoded(m_typer.RowDocument());
}

std::string TMongoVerifier::idKeyOf(std::string_view document)
{
    for (const TBsonElementView &element : BsonElements(document))
        if (element.Key == "_id")
            return std::string(1, static_cast<char>(element.Type)) + std::string(element.Value);
    return std::string();
}

int64_t TMongoVerifier::CollectionCount()
{
    const PBSONDocument reply =
        wireOf(m_runWriter).Command(BuildBSONDocument({"count", m_runWriter.CollectionName}));
    double documents = 0;
    if (!reply->GetElement("n").TryNumber(documents))
        throw EMongoException("Verify: the count of " + m_runWriter.CollectionName +
                              " gave no number");
    return static_cast<int64_t>(documents);
}

void TMongoVerifier::readCollectionIds()
{
    m_unmatchedIds.clear();
    m_matchedIds.clear();
    m_collectionIds = 0;
    TMongoWireQuery cursor(wireOf(m_runWriter));
    cursor.Query(m_runWriter.CollectionName, NewBSONDocument(), 0,
                 BuildBSONDocument({"_id", 1}));
    const PBSONDocument document = NewBSONDocument();
    while (cursor.Next(document)) {
        m_unmatchedIds.insert(idKeyOf(encoded(*document)));
        ++m_collectionIds;
    }
    m_idsRead = true;
}

std::vector<int64_t> TMongoVerifier::drawSample(int64_t rows) const
{
    std::vector<int64_t> ordinals;
    if (rows <= SampleSize) {
        for (int64_t row = 0; row < rows; ++row)
            ordinals.push_back(row);
        return ordinals;
    }
    // Floyd's draw: SampleSize distinct ordinals, each row as likely as any other, the same
    // ones for the same seed and count.
    std::mt19937_64 random(Seed);
    std::set<int64_t> chosen;
    for (int64_t last = rows - SampleSize; last < rows; ++last) {
        const int64_t pick = std::uniform_int_distribution<int64_t>(0, last)(random);
        chosen.insert(chosen.contains(pick) ? last : pick);
    }
    return std::vector<int64_t>(chosen.begin(), chosen.end());
}

TVerifyOutcome TMongoVerifier::VerifyRange(TDataReader &reader, int64_t sourceRows,
                                           const TSay &say)
{
    if (!m_keyGoesToId)
        throw EInvalidOperation("Verify: no column goes to _id");
    readCollectionIds();
    const std::vector<int64_t> sample = drawSample(sourceRows);
    size_t nextSample = 0;
    std::vector<TSampleRow> held;
    int64_t read = 0;
    int64_t present = 0;
    int64_t missing = 0;
    int64_t reported = 0;
    int64_t differing = 0;
    for (; reader.HasData(); reader.Next(), ++read) {
        const std::string document = typeRow(reader);
        std::string idKey = idKeyOf(document);
        // A row matches one document; a second row of the same _id (a column mapped to _id that
        // is no key) finds it taken.
        if (m_unmatchedIds.erase(idKey) > 0) {
            ++present;
            m_matchedIds.insert(idKey);
        } else if (m_matchedIds.contains(idKey)) {
            ++missing;
            if (reported < ReportedDifferences) {
                ++reported;
                say("Difference: _id " + idText(m_typer.RowDocument().GetElement("_id")) +
                    ": another source row has the same _id; one document holds one of them");
            }
            continue;
        } else {
            ++missing;
            if (reported < ReportedDifferences) {
                ++reported;
                say("Difference: _id " + idText(m_typer.RowDocument().GetElement("_id")) +
                    ": the source row has no document in " + m_runWriter.CollectionName);
            }
            continue;
        }
        while (nextSample < sample.size() && sample[nextSample] < read)
            ++nextSample;
        if (nextSample < sample.size() && sample[nextSample] == read) {
            held.push_back(
                {m_typer.RowDocument().GetElement("_id"), std::move(idKey), document});
            if (held.size() == FetchBatch) {
                differing += compareSample(held, say, reported);
                held.clear();
            }
        }
    }
    differing += compareSample(held, say, reported);
    const int64_t compared = std::min<int64_t>(static_cast<int64_t>(sample.size()), present);
    say("Source rows in the run's range: " + std::to_string(sourceRows) + " counted, " +
        std::to_string(read) + " read; their documents in " + m_runWriter.CollectionName + ": " +
        std::to_string(present) + ", missing: " + std::to_string(missing) +
        " (the collection holds " + std::to_string(m_collectionIds) + " documents)");
    say("Sample: " + std::to_string(compared) + " rows compared field by field (seed " +
        std::to_string(Seed) + "), " + std::to_string(differing) + " differ");
    const bool countsAgree = read == sourceRows && missing == 0;
    if (read != sourceRows)
        say("Difference: the range counted " + std::to_string(sourceRows) + " rows but " +
            std::to_string(read) + " were read: the source changed during the check");
    return countsAgree && differing == 0 ? TVerifyOutcome::Verified : TVerifyOutcome::Differs;
}

void TMongoVerifier::MatchWholeTable(TDataReader &reader)
{
    if (!m_idsRead)
        throw EInvalidOperation("Verify: MatchWholeTable before VerifyRange");
    for (; reader.HasData() && !m_unmatchedIds.empty(); reader.Next())
        m_unmatchedIds.erase(idKeyOf(typeRow(reader)));
}

int64_t TMongoVerifier::compareSample(const std::vector<TSampleRow> &rows, const TSay &say,
                                      int64_t &reported)
{
    if (rows.empty())
        return 0;
    auto ids = TVariantArray::Create(varVariant, static_cast<int>(rows.size()));
    for (size_t row = 0; row < rows.size(); ++row)
        ids->Items()[row] = rows[row].Id;
    PBSONDocument in = NewBSONDocument();
    in->SetElement("$in", TVariant::FromArray(std::move(ids)));
    PBSONDocument filter = NewBSONDocument();
    filter->SetElement("_id", TVariant::FromDocument(std::move(in)));
    std::map<std::string, std::string> stored;
    TMongoWireQuery cursor(wireOf(m_runWriter));
    cursor.Query(m_runWriter.CollectionName, filter, 0);
    const PBSONDocument document = NewBSONDocument();
    while (cursor.Next(document)) {
        std::string bytes = encoded(*document);
        stored[idKeyOf(bytes)] = std::move(bytes);
    }
    int64_t differing = 0;
    for (const TSampleRow &row : rows) {
        const auto found = stored.find(row.IdKey);
        // Read a moment ago: the document went in between.
        if (found == stored.end()) {
            ++differing;
            if (reported < ReportedDifferences) {
                ++reported;
                say("Difference: _id " + idText(row.Id) + ": the document is gone from " +
                    m_runWriter.CollectionName);
            }
            continue;
        }
        if (compareDocument(row, found->second, say, reported) > 0)
            ++differing;
    }
    return differing;
}

int64_t TMongoVerifier::compareDocument(const TSampleRow &row, std::string_view stored,
                                        const TSay &say, int64_t &reported)
{
    // Field by field, by name: the server may keep the fields in another order.
    std::map<std::string, std::string, std::less<>> storedFields;
    for (const TBsonElementView &element : BsonElements(stored))
        storedFields[std::string(element.Key)] =
            std::string(1, static_cast<char>(element.Type)) + std::string(element.Value);
    std::vector<std::string> differingFields;
    for (const TBsonElementView &element : BsonElements(row.Document)) {
        const auto found = storedFields.find(element.Key);
        const std::string written =
            std::string(1, static_cast<char>(element.Type)) + std::string(element.Value);
        if (found == storedFields.end() || found->second != written)
            differingFields.emplace_back(element.Key);
        if (found != storedFields.end())
            storedFields.erase(found);
    }
    for (const auto &[key, value] : storedFields)
        differingFields.push_back(key);
    if (differingFields.empty())
        return 0;
    const PBSONDocument source = decoded(row.Document);
    const PBSONDocument target = decoded(stored);
    for (const std::string &field : differingFields) {
        if (reported >= ReportedDifferences)
            break;
        ++reported;
        say("Difference: _id " + idText(row.Id) + ", field " + field + ": source " +
            valueText(source, field) + ", target " + valueText(target, field));
    }
    return static_cast<int64_t>(differingFields.size());
}

TVerifyOutcome TMongoVerifier::VerifyCounts(int64_t sourceRows, int64_t rowsWritten,
                                            bool wholeCollection, const TSay &say)
{
    say("No column goes to _id: a source row cannot be found in " + m_runWriter.CollectionName +
        ", so no sample is compared and documents without a source row are not counted; only "
        "counts are compared");
    if (wholeCollection) {
        const int64_t documents = CollectionCount();
        say("Source rows in the run's range: " + std::to_string(sourceRows) + "; documents in " +
            m_runWriter.CollectionName + ": " + std::to_string(documents));
        return documents == sourceRows ? TVerifyOutcome::Verified : TVerifyOutcome::Differs;
    }
    if (rowsWritten < 0) {
        say("A dry run writes nothing, and documents of other runs cannot be told from the "
            "run's own: the collection is not checked");
        return TVerifyOutcome::Skipped;
    }
    // Documents of earlier runs may share the collection: only the run's own rows count.
    say("Source rows in the run's range: " + std::to_string(sourceRows) +
        "; rows the run wrote: " + std::to_string(rowsWritten) + " (the collection may hold " +
        "documents of earlier runs, which cannot be told apart)");
    return rowsWritten == sourceRows ? TVerifyOutcome::Verified : TVerifyOutcome::Differs;
}
