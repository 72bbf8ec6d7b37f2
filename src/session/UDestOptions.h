#pragma once

#include "UDataConvertModel.h"
#include "UStringList.h"

#include <optional>
#include <string>

class TDataWriter;
class TDateFormatMatcher;

// The names of the session key "DestFields": every "|" separates, so a trailing one stands for
// one more, empty, name.
TStringList SplitDestFields(const std::string &text);

// One mapping entry of a destination: the field a source column becomes.
struct TDestItemInfo
{
    std::string DestName;
    std::string Format;
    std::string NullIf;
    bool Flag = false;
};

// Where one item goes, as every layer above the models sees it: the field mapping and the
// flags that let N items share one destination. The concrete destinations own their writer;
// TDataWriter is only named here (the engine defines it).
class TDestOptions : public TDataConvertModel
{
public:
    // Entry i is the document field of the i-th mapped source column.
    TStringList DestFieldNames;
    // name=value: field name to format, field name to NULLIF text.
    TStringList Formats;
    TStringList NullIfValues;
    TStringList FlaggedNames;

    // Set by the N-to-1 item map before each item; false otherwise.
    bool IsNTo1 = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;
    // Set for a resumed run, not saved: the writer takes a row refused for its _id being
    // stored already as written.
    bool TakeStoredIds = false;

    virtual void ConfigureDataWriter() = 0;
    // The writer, owned by the options.
    virtual TDataWriter *DataWriter() = 0;
    // In an N-to-1 conversion, every item after the first maps all its columns by name.
    virtual bool RemapEachItem() const { return false; }
    virtual void SetDestFields(const TStringList &names) = 0;
    virtual bool CanConvert() const { return true; }
    // "Collection: <name>" for a collection; empty while nothing is chosen.
    virtual std::string GetShortDescription() const = 0;
    virtual std::string GetDestName() const = 0;
    // Whether a format may be stored for the field (the date format matcher's answer).
    virtual bool AcceptsFormat(const std::string &fieldName) const;
    // The matcher that proposes a column's date format on the field map; none by default.
    virtual TDateFormatMatcher *DateFormatMatcher() const { return nullptr; }
    // How the destination is loaded ("Append", "Replace", "Upsert", any other text appends);
    // none for a destination without load types.
    virtual std::optional<std::string> GetLoadType() const { return std::nullopt; }

    void ClearFields();
    void AddItem(const TDestItemInfo &item);
    void AddMappedItem(const TDestItemInfo &item);
    std::string FieldName(int index) const;
    std::string FieldFormat(int index) const;
    std::string FieldNullIf(int index) const;
    bool FieldFlag(int index) const;

protected:
    // The comparison every destination shares: field names, formats and NULLIF values.
    bool SameFieldsAs(const TDestOptions &other) const;
};
