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
    std::string WizardDlgClassName(const std::string &itemType,
                                   const std::string &dlgType) const override;
    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() override;
    std::string ItemMapSourceColumnControllerClassName() const override;
    std::string ItemMapDestColumnControllerClassName() const override;
    std::string ItemMapFieldsConfigColumnControllerClassName() const override;
    std::string FieldMapControllerClassName(const TConvertTypeOptions &options) const override;
    bool ShowFieldMapExtraColumn() const override { return false; }
};

inline constexpr const char *MongoCollectionItemMapDestColumnOptionsClassName =
    "UMongoCollectionItemMapDestColumnOptions.TMongoCollectionItemMapDestColumnOptions";
