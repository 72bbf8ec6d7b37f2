/*
 * Declares the session-test models that replace the database source models and the MongoDB
 * collection models. They read and write the same ini keys, but they return null for every data
 * reader, writer and table structure. Their public fields let a test set a state and then read
 * back what the session did, such as how often Prepare ran, which items were converted and which
 * items had their fields prepared. A session can create them by class name only after
 * RegisterSessionTestModels has run.
 */
#pragma once

#include "UDestOptions.h"
#include "UDestSetContainOptions.h"
#include "UItemMapColumnOptions.h"
#include "USourceOptions.h"
#include "USourceSetChoiceOptions.h"

#include <string>

// Small stand-ins for the database and MongoDB models, registered under the names the session
// object factory creates. They keep the keys those models write, in the same order, but talk to
// no server.

class TTestTableSourceOptions : public TSourceOptions
{
public:
    std::string Schema;
    bool ShowViews = false;
    std::string Table;
    // Counts calls to Prepare so that a test can check how often the session prepared the source.
    int PrepareCount = 0;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override { ++PrepareCount; }

    std::string GetItemName() const override;
    std::string GetTableName() const override { return Table; }
    void SetItem(const std::string &name) override;
    void PrepareConvert() override {}
    // No data flows through these models: the reader and the table structure are always null.
    TDataReader *DataReader() override { return nullptr; }
    TTableStruct *TableStruct() override { return nullptr; }
};

class TTestQuerySourceOptions : public TSourceOptions
{
public:
    std::string Sql;

    TTestQuerySourceOptions();
    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    // The SQL text serves as the item name. SetItem does nothing, so the "Data" names set by the
    // constructor stay.
    std::string GetItemName() const override { return Sql; }
    std::string GetTableName() const override { return std::string(); }
    void SetItem(const std::string &) override {}
    void PrepareConvert() override {}
    TDataReader *DataReader() override { return nullptr; }
    TTableStruct *TableStruct() override { return nullptr; }
};

class TTestSchemaChoiceOptions : public TSourceSetChoiceOptions
{
public:
    std::string Schema;
    bool ShowViews = false;
    // The names this choice offers, in order; ConfigureSource and FirstItem index into this list.
    TStringList Items;
    // Holds the last list passed to MarkConverted, replaced on each call.
    TStringList Converted;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    std::string FirstItem() const override;
    int ItemCount() const override { return Items.Count(); }
    void ConfigureSource(TSourceOptions &sourceOptions, int k) override;
    int IndexOf(const std::string &name) const override { return Items.IndexOf(name); }
    TStringList ItemNames() const override { return Items; }
    std::string DescribeChoice() const override;
    // Destination names are the item name with c_ in front, so orders gives c_orders.
    std::string DeriveDestName(const std::string &name) const override { return "c_" + name; }
    void MarkConverted(const TStringList &names) override { Converted = names; }
};

class TTestCollectionDestOptions : public TDestOptions
{
public:
    std::string Collection;
    std::string LoadType;
    int PrepareCount = 0;

    void Prepare() override { ++PrepareCount; }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void ConfigureDataWriter() override {}
    TDataWriter *DataWriter() override { return nullptr; }
    bool RemapEachItem() const override { return true; }
    // DestFieldNames is the list that SaveToIni writes under the DestFields key.
    void SetDestFields(const TStringList &names) override { DestFieldNames = names; }
    std::string GetShortDescription() const override { return "Collection: " + Collection; }
    std::string GetDestName() const override { return Collection; }
};

class TTestCollectionsContainOptions : public TDestSetContainOptions
{
public:
    // What the connected database would answer.
    static inline std::string Database = "testdb";
    // Static, so every instance and the test share one list. It keeps its contents from one test
    // to the next, so each test sets it before use.
    static inline TStringList ExistingCollections;
    std::string LoadType;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void ApplyItem(TDestOptions &destOptions, const TDestSetItem &item) override;
    bool IsNewItem(const std::string &name) override;
    std::string GetShortDescription() const override { return Database; }
};

class TTestItemMapDestColumnOptions : public TItemMapDestColumnOptions
{
public:
    TStringList FieldsMaps;
    // Set by GetDestItemName to whether the last name it was given is a new collection.
    bool NewCollection = false;
    // Source item names passed to PrepareItemFields, in call order.
    TStringList PreparedItems;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void PrepareItemFields(const std::string &sourceItemName) override;
    std::string GetDestItemName(const std::string &name) override;
    std::string GetDestItem(int index) const override;
};

// Registers the stand-ins under the names of the real classes (idempotent).
void RegisterSessionTestModels();
