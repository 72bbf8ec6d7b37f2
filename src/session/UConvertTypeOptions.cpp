/*
 * Holds the four type strings of a conversion and writes them as keys of one INI section. The
 * source and destination sides come from splitting the convert type at its first "To". Options can
 * be built from a type name, from a session file whose section name is found by scanning the
 * file's text, or as a copy that fills empty sides from the convert type. A side counts as a set
 * when its name contains "Set", which gives the 1-to-1, N-to-1 and N-to-N shapes.
 */
#include "UConvertTypeOptions.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

void TConvertTypeOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "ConvertType", ConvertType);
    ini.WriteString(section, "SourceType", SourceType);
    ini.WriteString(section, "DestType", DestType);
    ini.WriteString(section, "SourceStoreType", SourceStoreType);
    ini.UpdateFile();
}

void TConvertTypeOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    // Loading expands the name to a full path, while saving opens the name as given.
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    ConvertType = ini.ReadString(section, "ConvertType", "");
    SourceType = ini.ReadString(section, "SourceType", "");
    DestType = ini.ReadString(section, "DestType", "");
    SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TConvertTypeOptions *>(&other);
    return options && ConvertType == options->ConvertType &&
           SourceType == options->SourceType && DestType == options->DestType &&
           SourceStoreType == options->SourceStoreType;
}

void TConvertTypeOptions::SplitConvertType(std::string_view convertType,
                                           std::string &sourceType, std::string &destType)
{
    // The split is at the first match: "TableSetToMongoCollectionSet" splits at index 8 into
    // "TableSet" and "MongoCollectionSet"; without "To", the whole text becomes the source and the
    // destination is emptied.
    const size_t separator = convertType.find("To");
    if (separator == std::string_view::npos) {
        sourceType = std::string(convertType);
        destType.clear();
        return;
    }
    sourceType = std::string(convertType.substr(0, separator));
    destType = std::string(convertType.substr(separator + 2));
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromConvertType(
    std::string_view type)
{
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = std::string(type);
    SplitConvertType(type, options->SourceType, options->DestType);
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(
    const std::string &fileName)
{
    // The section read is the session kind itself, e.g. "Convert" for a file containing
    // "[convert]".
    const std::string section = GetSessionKind(fileName);
    if (section.empty())
        return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromIni(fileName, section);
    // A file missing either side type is rejected rather than returned half-filled.
    if (options->SourceType.empty() || options->DestType.empty())
        return nullptr;
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateCopy(
    const TConvertTypeOptions &source)
{
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = source.ConvertType;
    options->SourceType = source.SourceType;
    options->DestType = source.DestType;
    options->SourceStoreType = source.SourceStoreType;
    // Only empty sides are recovered from ConvertType, e.g. "QueryToMongoCollection" with an empty
    // DestType gives "MongoCollection"; sides that are already set are kept even when they
    // disagree with it.
    if (options->SourceType.empty() || options->DestType.empty()) {
        std::string sourceType;
        std::string destType;
        SplitConvertType(options->ConvertType, sourceType, destType);
        if (options->SourceType.empty())
            options->SourceType = sourceType;
        if (options->DestType.empty())
            options->DestType = destType;
    }
    return options;
}

bool TConvertTypeOptions::HasSet(std::string_view type)
{
    return type.find("Set") != std::string_view::npos;
}

std::string TConvertTypeOptions::SetElementType(std::string_view type)
{
    const size_t position = type.find("Set");
    // "TableSet" has "Set" at position 5, which gives "Table".
    return std::string(position == std::string_view::npos ? type : type.substr(0, position));
}

std::string TConvertTypeOptions::SetNoun(std::string_view type)
{
    if (type == "TableSet")
        return "tables";
    if (type == "MongoCollectionSet")
        return "collections";
    // Any other type, an empty one included, gets "files".
    return "files";
}

bool TConvertTypeOptions::Is1To1() const
{
    return !HasSet(SourceType) && !HasSet(DestType);
}

bool TConvertTypeOptions::IsNTo1() const
{
    // A single source with a set destination matches none of Is1To1, IsNTo1 or IsNToN.
    return HasSet(SourceType) && !HasSet(DestType);
}

bool TConvertTypeOptions::IsNToN() const
{
    return HasSet(SourceType) && HasSet(DestType);
}

std::string TConvertTypeOptions::DescribeTypes() const
{
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType +
           ", DestType: " + DestType + ", SourceStoreType: " + SourceStoreType;
}

std::string TConvertTypeOptions::GetSessionKind(const std::string &fileName)
{
    std::string text;
    try {
        // The text is lowercased so headers match in any case; an unreadable file gives an empty
        // kind, but only EInOutError is caught.
        text = LowerCase(ReadFileBytes(fileName));
    } catch (const EInOutError &) {
        return std::string();
    }
    static const std::pair<const char *, const char *> kinds[] = {
        {"[load]", "Load"},     {"[unload]", "Unload"},   {"[import]", "Import"},
        {"[export]", "Export"}, {"[convert]", "Convert"}};
    // Headers are checked in table order, not file order, so a file holding both "[export]" and
    // "[convert]" gives "Export".
    for (const auto &[header, kind] : kinds) {
        if (text.find(header) != std::string::npos)
            return kind;
    }
    return std::string();
}
