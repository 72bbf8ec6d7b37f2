#pragma once

#include "USessionObjectFactory.h"

// This program's factory: MySQL tables and queries into MongoDB collections.
class TDBToMongoSessionObjectFactory : public TConvertSessionObjectFactory
{
public:
    // Builds the tables at once.
    TDBToMongoSessionObjectFactory();

    void RegisterExtensions() override;
    void RegisterFileSettings() override;
    void RegisterTypeClasses() override;
    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() override;
};

inline constexpr const char *MongoCollectionItemMapDestColumnOptionsClassName =
    "UMongoCollectionItemMapDestColumnOptions.TMongoCollectionItemMapDestColumnOptions";
