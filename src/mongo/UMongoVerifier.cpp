#include "UMongoVerifier.h"

#include "UBsonJson.h"
#include "UDataReader.h"
#include "UDataWriter.h"
#include "UExceptions.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"
#include "UStringUtils.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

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

const char *typeName(TBsonType type)
{
    switch (type) {
    case TBsonType::Double:
        return "double";
    case TBsonType::String:
        return "string";
    case TBsonType::Document:
        return "document";
    case TBsonType::Array:
        return "array";
    case TBsonType::Binary:
        return "binary data";
    case TBsonType::ObjectId:
        return "ObjectId";
    case TBsonType::Boolean:
        return "boolean";
    case TBsonType::DateTime:
        return "date";
    case TBsonType::Null:
        return "null";
    case TBsonType::Int32:
        return "32-bit integer";
    case TBsonType::Int64:
        return "64-bit integer";
    case TBsonType::Decimal128:
        return "Decimal128";
    default:
        return "other type";
    }
}

// An element's value as the log shows it, alone in a document of its own.
std::string elementText(const TBsonElementView &element)
{
    std::string document(4, '\0');
    document += static_cast<char>(element.Type);
    document += "v";
    document += '\0';
    document += element.Value;
    document += '\0';
    const auto size = static_cast<uint32_t>(document.size());
    for (int byte = 0; byte < 4; ++byte)
        document[static_cast<size_t>(byte)] = static_cast<char>((size >> (8 * byte)) & 0xFF);
    return valueText(decoded(document), "v");
}

// Where two values of one field differ: the path below the field (as a dotted path, array
// elements by their position) and the two elements there, either missing.
struct TValueDifference
{
    std::string Path;
    std::optional<TBsonElementView> Written;
    std::optional<TBsonElementView> Stored;
};

bool sameValue(const TBsonElementView &one, const TBsonElementView &other)
{
    return one.Type == other.Type && one.Value == other.Value;
}

// The first difference inside two values, looking into embedded documents and arrays alike,
// so that a value of another type deep inside (a 32-bit integer of an embedded row where the
// row's column makes a 64-bit one) is named where it is. Documents' fields in any order.
std::optional<TValueDifference> firstDifference(const TBsonElementView &written,
                                                const TBsonElementView &stored,
                                                const std::string &path)
{
    if (sameValue(written, stored))
        return std::nullopt;
    const bool nested = (written.Type == TBsonType::Document && stored.Type == written.Type) ||
                        (written.Type == TBsonType::Array && stored.Type == written.Type);
    if (!nested)
        return TValueDifference{path, written, stored};
    const std::vector<TBsonElementView> writtenElements = BsonElements(written.Value);
    std::vector<TBsonElementView> storedElements = BsonElements(stored.Value);
    const auto inner = [&path](std::string_view key) { return path + "." + std::string(key); };
    for (const TBsonElementView &element : writtenElements) {
        const auto found = std::find_if(
            storedElements.begin(), storedElements.end(),
            [&element](const TBsonElementView &other) { return other.Key == element.Key; });
        if (found == storedElements.end())
            return TValueDifference{inner(element.Key), element, std::nullopt};
        if (std::optional<TValueDifference> difference =
                firstDifference(element, *found, inner(element.Key)))
            return difference;
        storedElements.erase(found);
    }
    if (!storedElements.empty())
        return TValueDifference{inner(storedElements.front().Key), std::nullopt,
                                storedElements.front()};
    // The same fields with the same values in another order: a document is the same.
    if (written.Type == TBsonType::Document)
        return std::nullopt;
    return TValueDifference{path, written, stored};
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
    for (int column = 0; column < columns; ++column) {
        if (reader.GivesNestedRows(column))
            m_typer.SetNestedRows(column, reader.NestedRows(column));
        else
            m_typer.SetValue(column, reader.FilteredValue(column));
    }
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

std::string TMongoVerifier::idTextOf(const std::string &idKey)
{
    // The element back in a document of its own: length, element, terminator.
    std::string document(4, '\0');
    document += idKey.substr(0, 1);
    document += "_id";
    document += '\0';
    document += idKey.substr(1);
    document += '\0';
    const auto size = static_cast<uint32_t>(document.size());
    for (int byte = 0; byte < 4; ++byte)
        document[static_cast<size_t>(byte)] = static_cast<char>((size >> (8 * byte)) & 0xFF);
    return idText(decoded(document)->GetElement("_id"));
}

bool TMongoVerifier::stopping()
{
    if (!m_stopped && StopRequested && StopRequested())
        m_stopped = true;
    return m_stopped;
}

void TMongoVerifier::tell(const std::string &line, const TSay &say)
{
    if (m_reported >= ReportedDifferences)
        return;
    ++m_reported;
    say(line);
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

void TMongoVerifier::ReadRange(TDataReader &reader, int64_t sourceRows)
{
    if (!m_keyGoesToId)
        throw EInvalidOperation("Verify: no column goes to _id");
    m_sourceRows = sourceRows;
    m_rangeRows.clear();
    m_sample.clear();
    m_duplicates = 0;
    m_firstDuplicate.clear();
    m_tableIds.clear();
    m_tableRead = false;
    const std::vector<int64_t> sample = drawSample(sourceRows);
    size_t nextSample = 0;
    int64_t read = 0;
    for (; reader.HasData() && !stopping(); reader.Next(), ++read) {
        std::string document = typeRow(reader);
        std::string idKey = idKeyOf(document);
        while (nextSample < sample.size() && sample[nextSample] < read)
            ++nextSample;
        const bool sampled = nextSample < sample.size() && sample[nextSample] == read;
        const auto [row, added] = m_rangeRows.try_emplace(idKey, TRangeRow{read, false});
        if (!added) {
            // A column mapped to _id that is no key: one document holds one of the rows.
            if (m_duplicates++ == 0)
                m_firstDuplicate = idKey;
            continue;
        }
        if (sampled)
            m_sample.emplace(std::move(idKey), std::move(document));
    }
    m_rowsRead = read;
}

void TMongoVerifier::ReadWholeTable(TDataReader &reader)
{
    for (; reader.HasData() && !stopping(); reader.Next())
        m_tableIds.insert(idKeyOf(typeRow(reader)));
    m_tableRead = true;
}

TVerifyOutcome TMongoVerifier::CompareWithCollection(const TSay &say)
{
    m_reported = 0;
    m_orphans = 0;
    int64_t documents = 0;
    int64_t present = 0;
    int64_t differing = 0;
    int64_t compared = 0;
    TMongoWireQuery cursor(wireOf(m_runWriter));
    cursor.Query(m_runWriter.CollectionName, NewBSONDocument(), 0);
    const PBSONDocument document = NewBSONDocument();
    while (!stopping() && cursor.Next(document)) {
        ++documents;
        const std::string stored = encoded(*document);
        const std::string idKey = idKeyOf(stored);
        const auto row = m_rangeRows.find(idKey);
        if (row != m_rangeRows.end()) {
            row->second.Found = true;
            ++present;
            const auto sampled = m_sample.find(idKey);
            if (sampled != m_sample.end()) {
                ++compared;
                if (compareDocument(idKey, sampled->second, stored, say) > 0)
                    ++differing;
            }
        }
        const bool hasRow = m_tableRead ? m_tableIds.contains(idKey) : row != m_rangeRows.end();
        if (!hasRow)
            ++m_orphans;
    }
    // A collection read in part tells nothing; the cursor is given up as the query ends.
    if (m_stopped)
        return TVerifyOutcome::Stopped;
    // The rows without their document, first rows first.
    std::vector<std::pair<int64_t, const std::string *>> missing;
    for (const auto &[idKey, row] : m_rangeRows)
        if (!row.Found)
            missing.emplace_back(row.Ordinal, &idKey);
    std::sort(missing.begin(), missing.end());
    for (const auto &[ordinal, idKey] : missing)
        tell("Difference: _id " + idTextOf(*idKey) + ": the source row has no document in " +
                 m_runWriter.CollectionName,
             say);
    if (m_duplicates > 0)
        tell("Difference: _id " + idTextOf(m_firstDuplicate) + ": " +
                 std::to_string(m_duplicates + 1) +
                 " source rows have the same _id; one document holds one of them",
             say);
    // Sampled rows whose document is missing are told above.
    const int64_t sampleSize = static_cast<int64_t>(m_sample.size());
    say("Source rows in the run's range: " + std::to_string(m_sourceRows) + " counted, " +
        std::to_string(m_rowsRead) + " read; their documents in " + m_runWriter.CollectionName +
        ": " + std::to_string(present) +
        ", missing: " + std::to_string(static_cast<int64_t>(missing.size()) + m_duplicates) +
        " (the collection holds " + CountText(documents, "documents") + ")");
    say("Sample: " + CountText(compared, "rows") + " compared field by field (seed " +
        std::to_string(Seed) + "), " + std::to_string(differing) + " differ" +
        (compared < sampleSize
             ? ", " + std::to_string(sampleSize - compared) + " without their document"
             : ""));
    if (m_rowsRead != m_sourceRows)
        say("Difference: the range counted " + CountText(m_sourceRows, "rows") + " but " +
            std::to_string(m_rowsRead) + " were read: the source changed during the check");
    const bool agree =
        m_rowsRead == m_sourceRows && missing.empty() && m_duplicates == 0 && differing == 0;
    return agree ? TVerifyOutcome::Verified : TVerifyOutcome::Differs;
}

int64_t TMongoVerifier::compareDocument(const std::string &idKey, std::string_view written,
                                        std::string_view stored, const TSay &say)
{
    // Field by field, by name: the server may keep the fields in another order.
    std::map<std::string, std::string, std::less<>> storedFields;
    for (const TBsonElementView &element : BsonElements(stored))
        storedFields[std::string(element.Key)] =
            std::string(1, static_cast<char>(element.Type)) + std::string(element.Value);
    // Each differing field: its name, and the path and both texts of the difference told.
    struct TReported
    {
        std::string Field;
        std::string Path;
        std::optional<std::string> Source;
        std::optional<std::string> Target;
    };
    std::vector<TReported> reported;
    for (const TBsonElementView &element : BsonElements(written)) {
        const auto found = storedFields.find(element.Key);
        const std::string value =
            std::string(1, static_cast<char>(element.Type)) + std::string(element.Value);
        if (found != storedFields.end() && found->second == value) {
            storedFields.erase(found);
            continue;
        }
        TReported field{std::string(element.Key), std::string(element.Key), {}, {}};
        if (found != storedFields.end()) {
            const TBsonElementView storedElement{static_cast<TBsonType>(found->second.front()),
                                                 element.Key,
                                                 std::string_view(found->second).substr(1),
                                                 {}};
            const std::optional<TValueDifference> difference =
                firstDifference(element, storedElement, field.Field);
            if (!difference) {
                // Embedded fields in another order: the same document.
                storedFields.erase(found);
                continue;
            }
            if ((difference->Path != field.Field ||
                 (difference->Written && difference->Stored &&
                  difference->Written->Type != difference->Stored->Type))) {
                // A value inside the field, or one of another type: both as they are there.
                field.Path = difference->Path;
                field.Source = difference->Written ? elementText(*difference->Written)
                                                   : std::string("(no field)");
                field.Target = difference->Stored ? elementText(*difference->Stored)
                                                  : std::string("(no field)");
                if (difference->Written && difference->Stored &&
                    difference->Written->Type != difference->Stored->Type) {
                    *field.Source += std::string(" (") + typeName(difference->Written->Type) + ")";
                    *field.Target += std::string(" (") + typeName(difference->Stored->Type) + ")";
                }
            }
            storedFields.erase(found);
        }
        reported.push_back(std::move(field));
    }
    for (const auto &[key, value] : storedFields)
        reported.push_back(TReported{key, key, {}, {}});
    if (reported.empty())
        return 0;
    const PBSONDocument source = decoded(written);
    const PBSONDocument target = decoded(stored);
    for (const TReported &field : reported)
        tell("Difference: _id " + idTextOf(idKey) + ", field " + field.Path + ": source " +
                 field.Source.value_or(valueText(source, field.Field)) + ", target " +
                 field.Target.value_or(valueText(target, field.Field)),
             say);
    return static_cast<int64_t>(reported.size());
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
