/*
 * Holds the settings of a MongoDB collection destination and turns them into a configured writer.
 * They are read from and saved to a section of an ini session file, and SameAs compares them
 * against another destination. A writer is created at construction and freed at destruction.
 * ConfigureDataWriter copies the settings into it and decides whether a TMongoWriterPool is built
 * over it, and DataWriter hands out the pool when there is one. The factories are taken from
 * TMongoAccessPoints at call time, so each method that uses them behaves differently when a
 * factory is not set.
 */
#include "UMongoCollectionDestOptions.h"

#include "UDateFormatMatcher.h"
#include "UMongoAccessPoints.h"
#include "UMongoConvertObjectFactory.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The field names are kept as a single '|'-separated value, for example "id|name|price".
std::string joinFields(const TStringList &names)
{
    std::string text;
    for (int i = 0; i < names.Count(); ++i) {
        if (i > 0)
            text += '|';
        text += names[i];
    }
    return text;
}

} // namespace

int ReadBatchSize(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    // A missing key gives the writer's default, and any value below 1 becomes 1.
    return std::max(1, ini.ReadInteger(section, "BatchSize", TMongoWriter::DefaultBatchSize));
}

int ReadWriters(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    // A number the session names stays what it was (0 was always 1); anything else was the
    // default and now is the automatic choice.
    const std::optional<int64_t> writers =
        TryStrToInt64(Trim(ini.ReadString(section, "Writers", "")));
    // An empty or non-numeric value means the automatic choice. A number is clamped to
    // 1..MaxWriters, so "0" gives 1.
    if (!writers)
        return TMongoWriterPool::AutomaticWriters;
    return static_cast<int>(std::clamp<int64_t>(*writers, 1, TMongoWriterPool::MaxWriters));
}

void WriteWriters(TMyIniFile &ini, const std::string &section, int writers)
{
    // Automatic is the key left out, which an older program also reads as its default.
    if (writers == TMongoWriterPool::AutomaticWriters)
        ini.DeleteKey(section, "Writers");
    else
        ini.WriteInteger(section, "Writers", writers);
}

void ReadValueKinds(const std::string &fileName, const std::string &section,
                    TDecimalAs &decimalAs, TBinaryAs &binaryAs)
{
    const std::string path = ModelIni::FullPath(fileName);
    const TMyIniFile ini(path);
    // An empty value resets the target to its value-initialized kind. Text that the parser rejects
    // throws, naming the key, the file and the accepted words.
    const auto read = [&](const char *key, auto parse, auto &target, const char *choices) {
        const std::string text = Trim(ini.ReadString(section, key, ""));
        if (text.empty()) {
            target = {};
            return;
        }
        const auto value = parse(text);
        if (!value)
            throw EConvertError(std::string(key) + "=" + text + " in " + path + ": " + choices +
                                " expected");
        target = *value;
    };
    read("DecimalAs", DecimalAsFromText, decimalAs, "auto, double or decimal128");
    read("BinaryAs", BinaryAsFromText, binaryAs, "auto, hex or binary");
}

TLeaseTimes ReadLeaseTimes(const std::string &fileName, const std::string &section)
{
    const std::string path = ModelIni::FullPath(fileName);
    const TMyIniFile ini(path);
    TLeaseTimes times;
    // An empty key keeps the TLeaseTimes default. Otherwise the value must be a whole number from
    // 0 to 86400 seconds.
    const auto read = [&](const char *key, int &target) {
        const std::string text = Trim(ini.ReadString(section, key, ""));
        if (text.empty())
            return;
        const std::optional<int64_t> value = TryStrToInt64(text);
        if (!value || *value < 0 || *value > 86400)
            throw EConvertError(std::string(key) + "=" + text + " in " + path +
                                ": a whole number of seconds from 0 to 86400 expected");
        target = static_cast<int>(*value);
    };
    read("LeaseWait", times.WaitSeconds);
    read("LeaseStale", times.StaleSeconds);
    // This is checked after reading, so a default below 1 is refused as well as a value from the
    // file.
    if (times.StaleSeconds < 1)
        throw EConvertError("LeaseStale=0 in " + path + ": at least 1 second expected");
    return times;
}

int ReadUpdateBatchSize(const std::string &fileName, const std::string &section)
{
    const std::string path = ModelIni::FullPath(fileName);
    const TMyIniFile ini(path);
    const std::string text = Trim(ini.ReadString(section, "UpdateBatchSize", ""));
    // An empty key gives 0. A value that is present must be from 1 to INT32_MAX.
    if (text.empty())
        return 0;
    const std::optional<int64_t> value = TryStrToInt64(text);
    if (!value || *value < 1 || *value > INT32_MAX)
        throw EConvertError("UpdateBatchSize=" + text + " in " + path +
                            ": a whole number of statements from 1 to " +
                            std::to_string(INT32_MAX) + " expected");
    return static_cast<int>(*value);
}

void WriteValueKinds(TMyIniFile &ini, const std::string &section, TDecimalAs decimalAs,
                     TBinaryAs binaryAs)
{
    ini.WriteString(section, "DecimalAs", DecimalAsText(decimalAs));
    ini.WriteString(section, "BinaryAs", BinaryAsText(binaryAs));
}

// The writer exists from construction onward, because SetDestFields and ConfigureDataWriter use it
// without a check.
TMongoCollectionDestOptions::TMongoCollectionDestOptions()
    : BatchSize(TMongoWriter::DefaultBatchSize),
      m_dateFormatMatcher(std::make_unique<TDateFormatMatcher>())
{
    CreateDataWriter();
}

TMongoCollectionDestOptions::~TMongoCollectionDestOptions()
{
    FreeDataWriter();
}

void TMongoCollectionDestOptions::CreateDataWriter()
{
    // When the convert factory is set it supplies the writer. Otherwise a plain TMongoWriter is
    // made.
    if (TMongoAccessPoints::MongoConvertObjectFactory)
        m_writer = TMongoAccessPoints::MongoConvertObjectFactory->CreateWriter();
    else
        m_writer = std::make_unique<TMongoWriter>();
}

void TMongoCollectionDestOptions::FreeDataWriter()
{
    // The pool is released before the writer it was built over.
    m_pool.reset();
    m_writer.reset();
}

TDataWriter *TMongoCollectionDestOptions::DataWriter()
{
    // When a pool was configured it takes the writes in place of the single writer.
    if (m_pool)
        return m_pool.get();
    return m_writer.get();
}

void TMongoCollectionDestOptions::SaveToIni(const std::string &fileName,
                                            const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "Collection", Collection);
    ini.WriteString(section, "LoadType", LoadType);
    ini.WriteString(section, "DestFields", joinFields(DestFieldNames));
    ini.WriteInteger(section, "BatchSize", BatchSize);
    WriteWriters(ini, section, Writers);
    WriteValueKinds(ini, section, DecimalAs, BinaryAs);
    // The changes are written to the file only here.
    ini.UpdateFile();
}

void TMongoCollectionDestOptions::LoadFromIni(const std::string &fileName,
                                              const std::string &section)
{
    // Each Read function below opens the file again by name, and any of them may throw before the
    // fields are read.
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    Collection = ini.ReadString(section, "Collection", "");
    LoadType = ini.ReadString(section, "LoadType", "");
    BatchSize = ReadBatchSize(fileName, section);
    Writers = ReadWriters(fileName, section);
    ReadValueKinds(fileName, section, DecimalAs, BinaryAs);
    LeaseTimes = ReadLeaseTimes(fileName, section);
    UpdateBatchSize = ReadUpdateBatchSize(fileName, section);
    // Old fields are cleared first, so an empty DestFields leaves the destination with none. Each
    // name is added with an empty format and an empty NULLIF text.
    ClearFields();
    const std::string fields = Trim(ini.ReadString(section, "DestFields", ""));
    if (fields.empty())
        return;
    for (const std::string &name : SplitDestFields(fields))
        AddItem(TDestItemInfo{name, std::string(), std::string(), false});
}

bool TMongoCollectionDestOptions::SameAs(const TDataConvertModel &other) const
{
    // A destination of another type is never the same.
    const auto *options = dynamic_cast<const TMongoCollectionDestOptions *>(&other);
    if (!options || Collection != options->Collection || LoadType != options->LoadType ||
        BatchSize != options->BatchSize || Writers != options->Writers ||
        DecimalAs != options->DecimalAs || BinaryAs != options->BinaryAs)
        return false;
    // Only the field names are kept in the session file (formats and NULLIF texts are not), so
    // only they can make a session differ from the file it was saved to.
    return DestFieldNames.Text() == options->DestFieldNames.Text();
}

void TMongoCollectionDestOptions::Prepare()
{
    FieldNames.Clear();
    // A destination that names no collection yet has no fields to ask the server for.
    if (Collection.empty())
        return;
    // A dictionary set on the options takes precedence over the one from the object factory.
    if (Dictionary) {
        FieldNames = Dictionary->GetFieldNames(Collection);
        return;
    }
    if (!TMongoAccessPoints::MongoObjectFactory)
        throw EInvalidOperation("The destination options need the MongoDB object factory to "
                                "read the fields of the collection " +
                                Collection);
    FieldNames = TMongoAccessPoints::MongoObjectFactory->GetDictionary().GetFieldNames(Collection);
}

void TMongoCollectionDestOptions::ConfigureDataWriter()
{
    m_writer->CollectionName = Collection;
    // The snapshot of a replication run takes the target's place whole once it is complete,
    // so that a snapshot broken off leaves the target as it was and the next one starts over.
    m_writer->LoadType = IsReplicate(LoadType) ? "Replace" : LoadType;
    m_writer->TakeStoredIds = TakeStoredIds;
    m_writer->SetBatchSize(BatchSize);
    m_writer->UpdateBatchSize = UpdateBatchSize;
    m_writer->DecimalAs = DecimalAs;
    m_writer->BinaryAs = BinaryAs;
    // A writer takes its own lease only when no claim holder is set. Otherwise it watches the
    // claim held for this collection.
    m_writer->TakesLease = !HeldClaimOf;
    if (HeldClaimOf)
        m_writer->WatchClaim(HeldClaimOf(Collection));
    m_writer->LeaseTimes = LeaseTimes;
    m_writer->LeasePart = TMongoAccessPoints::MongoConvertObjectFactory
                              ? TMongoAccessPoints::MongoConvertObjectFactory->LeasePart
                              : std::string();
    m_writer->SetFieldNames(DestFieldNames);
    // The convert factory may turn the configured count into another one.
    const int writers = TMongoAccessPoints::MongoConvertObjectFactory
                            ? TMongoAccessPoints::MongoConvertObjectFactory->WritersFor(Writers)
                            : Writers;
    // Automatic: a pool that starts on its leader, over the logon's connection, and moves to
    // writers of its own, up to one per core, as they are needed; one core keeps the one
    // connection's writer.
    const bool automatic = writers == TMongoWriterPool::AutomaticWriters;
    // A fixed count is capped at MaxWriters. With a most of 1, or a BatchSize of 1, the single
    // writer is used and any pool is dropped. For example, Writers=4 with BatchSize=100 gives a
    // pool of four.
    const int most = automatic ? TMongoWriterPool::AutomaticMost()
                               : std::min(writers, TMongoWriterPool::MaxWriters);
    if (most <= 1 || BatchSize <= 1)
        m_pool.reset();
    else if (!m_pool || m_pool->WriterCount() != most || m_pool->Automatic() != automatic)
        m_pool = std::make_unique<TMongoWriterPool>(*m_writer, most, automatic);
}

bool TMongoCollectionDestOptions::IsReplicate(const std::string &loadType)
{
    // The comparison ignores case and surrounding blanks, so " Replicate " matches.
    return LowerCase(Trim(loadType)) == "replicate";
}

void TMongoCollectionDestOptions::SetDestFields(const TStringList &names)
{
    DestFieldNames.Assign(names);
    // The writer gets the new names, and its document is reset so that the next one is built with
    // them.
    m_writer->SetFieldNames(names);
    m_writer->ResetDocument();
}

std::string TMongoCollectionDestOptions::GetShortDescription() const
{
    return "Collection: " + Collection;
}

std::string TMongoCollectionDestOptions::GetDestName() const
{
    return Collection;
}

bool TMongoCollectionDestOptions::AcceptsFormat(const std::string &fieldName) const
{
    // A field accepts a format only when date matching is enabled and the matcher takes that field
    // as a date column.
    return m_dateFormatMatcher->IsEnabled() && m_dateFormatMatcher->IsDateColumn(fieldName);
}
