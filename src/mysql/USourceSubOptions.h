#pragma once

#include "UDataConvertModel.h"
#include "UStringList.h"

#include <string>

class TDBObjectFactory;
class TMyIniFile;

// The parts of the source models that save themselves into the session's main section. They
// read the source through the source object factory, which must be connected.

// The schema of a table source or of a table choice, with the schema's tables (and views).
class TSourceSchemaOptions : public TDataConvertModel
{
public:
    // Starts on the dictionary's default schema and reads its objects.
    explicit TSourceSchemaOptions(TDBObjectFactory *factory);

    std::string Schema;
    bool ShowViews = false;
    TStringList SchemaObjects;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void RefreshObjects();

    void WriteIni(TMyIniFile &ini, const std::string &section) const;
    void ReadIni(const TMyIniFile &ini, const std::string &section);

private:
    TDBObjectFactory *m_factory;
};

// The table part of a table source, with copies of the schema settings for the table page.
class TSourceTableOptions : public TDataConvertModel
{
public:
    std::string Table;
    std::string Schema;
    bool ShowViews = false;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void WriteIni(TMyIniFile &ini, const std::string &section) const;
    void ReadIni(const TMyIniFile &ini, const std::string &section);
};

// The query text of a query source. Line breaks are kept in the file as "{<br>}".
class TSourceQueryOptions : public TDataConvertModel
{
public:
    std::string Sql;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void WriteIni(TMyIniFile &ini, const std::string &section) const;
    void ReadIni(const TMyIniFile &ini, const std::string &section);
};

// The chosen tables of a table set, in the chosen order.
class TSourceItemsOptions : public TDataConvertModel
{
public:
    TStringList Items;
    void SetItems(const TStringList &items) { Items.Assign(items); }

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    // "SelectedItems", else the older keys "Tables", "Collections" and "TableMaps".
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    void WriteIni(TMyIniFile &ini, const std::string &section) const;
    void ReadIni(const TMyIniFile &ini, const std::string &section);
};

// A stored list value cut at "|": the whole value is trimmed, the parts are not, and the text
// after the last "|" is always a part (an empty value is one empty part).
TStringList SplitStoredList(const std::string &value, char delimiter = '|');
