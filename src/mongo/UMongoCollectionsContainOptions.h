#pragma once

#include "UDestSetContainOptions.h"
#include "UMongoWriter.h"
#include "UMongoWriterPool.h"
#include "UStringList.h"

#include <string>

class TMongoDictionary;
class TMongoObjectFactory;

inline constexpr const char *MongoCollectionsContainOptionsClassName =
    "UMongoCollectionsContainOptions.TMongoCollectionsContainOptions";

// The target database as a container of collections, for the kinds that convert many tables
// into as many collections: which collections exist and how each item's collection is filled.
class TMongoCollectionsContainOptions : public TDestSetContainOptions
{
public:
    // Asks no server: Prepare lists the collections, on the thread that owns the connection.
    TMongoCollectionsContainOptions();

    std::string LoadType;
    // The collections of the database as of the last Prepare.
    TStringList CollectionNames;
    // Given to every item's collection (the main section's "BatchSize", "Writers",
    // "DecimalAs", "BinaryAs", "LeaseWait", "LeaseStale" and "UpdateBatchSize").
    int BatchSize;
    int Writers = TMongoWriterPool::DefaultWriters;
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;
    TLeaseTimes LeaseTimes;
    int UpdateBatchSize = 0;
    // The dictionary Prepare lists the collections with; null: the process-wide factory's. A
    // run over a connection of its own sets its own for the run's length.
    TMongoDictionary *Dictionary = nullptr;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override;

    void ApplyItem(TDestOptions &destOptions, const TDestSetItem &item) override;
    bool IsNewItem(const std::string &name) override;
    std::string GetShortDescription() const override;

private:
    // The process-wide factory, not owned.
    TMongoObjectFactory *m_mongoObjectFactory = nullptr;
};
