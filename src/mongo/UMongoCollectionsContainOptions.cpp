/*
 * Holds the target database's collection list and the load settings that every item's collection
 * receives. LoadFromIni reads the main section's keys, and Prepare fills CollectionNames from the
 * run's dictionary or from the process-wide factory's. IsNewItem checks names against that list,
 * so Prepare must run before it. ApplyItem copies the settings into each item's
 * TMongoCollectionDestOptions and prepares that collection.
 */
#include "UMongoCollectionsContainOptions.h"

#include "UExceptions.h"
#include "UMongoAccessPoints.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoConnection.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UMongoWriter.h"
#include "UMyIniFile.h"

TMongoCollectionsContainOptions::TMongoCollectionsContainOptions()
    : BatchSize(TMongoWriter::DefaultBatchSize),
      m_mongoObjectFactory(TMongoAccessPoints::MongoObjectFactory)
{}

void TMongoCollectionsContainOptions::SaveToIni(const std::string &fileName,
                                                const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "LoadType", LoadType);
    ini.WriteInteger(section, "BatchSize", BatchSize);
    // LeaseTimes and UpdateBatchSize are read by LoadFromIni but never written here.
    WriteWriters(ini, section, Writers);
    WriteValueKinds(ini, section, DecimalAs, BinaryAs);
    ini.UpdateFile();
}

void TMongoCollectionsContainOptions::LoadFromIni(const std::string &fileName,
                                                  const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    LoadType = ini.ReadString(section, "LoadType", "");
    BatchSize = ReadBatchSize(fileName, section);
    Writers = ReadWriters(fileName, section);
    ReadValueKinds(fileName, section, DecimalAs, BinaryAs);
    LeaseTimes = ReadLeaseTimes(fileName, section);
    UpdateBatchSize = ReadUpdateBatchSize(fileName, section);
}

bool TMongoCollectionsContainOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TMongoCollectionsContainOptions *>(&other);
    // LeaseTimes, UpdateBatchSize and CollectionNames do not take part in the comparison.
    return options && LoadType == options->LoadType && BatchSize == options->BatchSize &&
           Writers == options->Writers && DecimalAs == options->DecimalAs &&
           BinaryAs == options->BinaryAs;
}

void TMongoCollectionsContainOptions::Prepare()
{
    // A run's own dictionary comes before the factory. With neither one, CollectionNames keeps its
    // last list.
    if (Dictionary) {
        CollectionNames = Dictionary->GetCollectionNames();
        return;
    }
    if (!m_mongoObjectFactory)
        return;
    CollectionNames = m_mongoObjectFactory->GetDictionary().GetCollectionNames();
}

void TMongoCollectionsContainOptions::ApplyItem(TDestOptions &destOptions,
                                                const TDestSetItem &item)
{
    auto *collection = dynamic_cast<TMongoCollectionDestOptions *>(&destOptions);
    if (!collection)
        throw EInvalidOperation("Invalid class typecast: " + destOptions.ClassName() +
                                " is not TMongoCollectionDestOptions");
    // This is the same name that IsNewItem is asked about.
    collection->Collection = GetDestItemName(item.DestName);
    collection->LoadType = LoadType;
    collection->BatchSize = BatchSize;
    collection->Writers = Writers;
    collection->DecimalAs = DecimalAs;
    collection->BinaryAs = BinaryAs;
    collection->LeaseTimes = LeaseTimes;
    collection->UpdateBatchSize = UpdateBatchSize;
    // Fields left from the previous item are cleared before the collection's Prepare.
    collection->ClearFields();
    collection->Prepare();
}

bool TMongoCollectionsContainOptions::IsNewItem(const std::string &name)
{
    // An empty list, as before any Prepare, makes every name new.
    return CollectionNames.IndexOf(name) < 0;
}

std::string TMongoCollectionsContainOptions::GetShortDescription() const
{
    // With no factory the description is empty.
    if (!m_mongoObjectFactory)
        return std::string();
    return m_mongoObjectFactory->GetConnection().Database;
}
