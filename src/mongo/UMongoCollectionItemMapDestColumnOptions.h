#pragma once

#include "UFieldsMapStringTranslator.h"
#include "UItemMapColumnOptions.h"
#include "UStringList.h"

#include <memory>
#include <string>

class TMongoCollectionsContainOptions;

// The destination side of the tables-to-collections item map: the collection of each table,
// whether it is new, and the stored field map of each table.
class TMongoCollectionItemMapDestColumnOptions : public TItemMapDestColumnOptions
{
public:
    TMongoCollectionItemMapDestColumnOptions();
    ~TMongoCollectionItemMapDestColumnOptions() override;

    // Source item name = field map text.
    TStringList FieldsMaps;
    // Whether the current item's collection does not exist yet.
    bool IsNewCollection = false;
    TFieldsMapStringTranslator &Translator() const { return *m_translator; }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void PrepareItemFields(const std::string &sourceItemName) override;
    std::string GetDestItemName(const std::string &name) override;
    std::string GetDestItem(int index) const override;

private:
    TMongoCollectionsContainOptions *container() const;

    std::unique_ptr<TFieldsMapStringTranslator> m_translator;
};
