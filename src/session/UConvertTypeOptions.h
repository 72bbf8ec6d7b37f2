#pragma once

#include "UDataConvertModel.h"

#include <memory>
#include <string>
#include <string_view>

// The convert kind that selects everything else, split at its first "To" into the source and
// the destination side.
class TConvertTypeOptions : public TDataConvertModel
{
public:
    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    static std::unique_ptr<TConvertTypeOptions> CreateFromConvertType(std::string_view type);
    // Answers nothing when the file has no recognised main section or an empty side type.
    static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string &fileName);
    static std::unique_ptr<TConvertTypeOptions> CreateCopy(const TConvertTypeOptions &options);

    bool Is1To1() const;
    bool IsNTo1() const;
    bool IsNToN() const;

    // "TableSet" -> "Table"; a type without "Set" is returned unchanged.
    static std::string SetElementType(std::string_view type);
    // "tables", "collections" or "files".
    static std::string SetNoun(std::string_view type);
    static bool HasSet(std::string_view type);

    std::string DescribeTypes() const;

    // "Load", "Unload", "Import", "Export", "Convert" or empty: the first of these section
    // headers found anywhere in the file's text.
    static std::string GetSessionKind(const std::string &fileName);

    // Splits a convert type at its first "To".
    static void SplitConvertType(std::string_view convertType, std::string &sourceType,
                                 std::string &destType);
};
