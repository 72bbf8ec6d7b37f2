#include "USessionFileCheck.h"

#include "UDestFieldPaths.h"
#include "UDestOptions.h"
#include "UFileUtils.h"
#include "UItemMapItem.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

const char *const MainSection = "Convert";

[[noreturn]] void invalid(const std::string &reason)
{
    throw ESessionFileInvalid(reason);
}

std::string quoted(const std::string &value)
{
    return "\"" + value + "\"";
}

// A whole number within [lowest, highest], or the key's default when it is absent or empty.
void checkNumber(const TMyIniFile &ini, const char *key, int64_t lowest,
                 int64_t highest = std::numeric_limits<int32_t>::max())
{
    const std::string text = Trim(ini.ReadString(MainSection, key, ""));
    if (text.empty())
        return;
    const std::optional<int64_t> value = TryStrToInt64(text);
    if (!value || *value < lowest || *value > highest)
        invalid("the key " + std::string(key) + " has the value " + quoted(text) +
                "; it must be a whole number from " + std::to_string(lowest) + " to " +
                std::to_string(highest));
}

void requireOneOf(const TMyIniFile &ini, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (!Trim(ini.ReadString(MainSection, key, "")).empty())
            return;
    std::string names;
    for (const char *key : keys)
        names += (names.empty() ? "" : " or ") + std::string(key);
    invalid("the key " + names + " is missing or empty");
}

// Fields as the writer names them (every "/" becomes "_"; MongoDB tells case apart), and
// their dotted paths: each must make one place in one document.
void checkDestFields(const TMyIniFile &ini)
{
    const std::string text = Trim(ini.ReadString(MainSection, "DestFields", ""));
    if (text.empty())
        return;
    const TStringList names = SplitDestFields(text);
    const TDestFieldProblem problem =
        FindDestFieldProblem(std::vector<std::string>(names.begin(), names.end()));
    if (problem)
        invalid("the key DestFields has the value " + quoted(text) + ", which " + problem.Text());
}

// The tables-into-collections kind keeps a field map per table: "table=entry|entry...", each
// entry "include;column;field;format;flag", read by the quoting rules it was written with.
void checkFieldsMaps(const TMyIniFile &ini)
{
    TStringList maps;
    maps.Delimiter = ',';
    maps.QuoteChar = '"';
    maps.StrictDelimiter = true;
    maps.SetDelimitedText(ini.ReadString(MainSection, "FieldsMaps", ""));
    for (int index = 0; index < maps.Count(); ++index) {
        std::vector<std::string> fields;
        for (const std::string &entry : TStringList::SplitAt(maps.ValueFromIndex(index), '|')) {
            const TStringList parts = TStringList::SplitAt(entry, ';');
            // A column left out (or a flag the loader refuses, naming it) puts no field.
            if (parts.Count() > 2 && TryStrToBool(parts[0]).value_or(false))
                fields.push_back(parts[2]);
        }
        const TDestFieldProblem problem = FindDestFieldProblem(fields);
        if (problem)
            invalid("the key FieldsMaps has the value " + quoted(maps[index]) + ", which " +
                    problem.Text());
    }
}

// The tables-into-collections kind upserts table by table. A table without a stored map (or
// going to a collection to be created) sends its primary key to _id, which only the run
// learns; a stored map for an existing collection is used as it stands, so it must send a
// column to _id.
void checkUpsertMaps(const TMyIniFile &ini, const std::string &loadType)
{
    TItemMapItems items;
    const std::string itemsText = ini.ReadString(MainSection, "CollectionMaps", "");
    try {
        items = CollectionMaps::FromText(itemsText);
    } catch (const Exception &error) {
        invalid("the key CollectionMaps has the value " + quoted(itemsText) + ", which " +
                "cannot be read: " + error.Message());
    }
    TStringList maps;
    maps.Delimiter = ',';
    maps.QuoteChar = '"';
    maps.StrictDelimiter = true;
    maps.SetDelimitedText(ini.ReadString(MainSection, "FieldsMaps", ""));
    std::string tables;
    for (const TItemMapItem &item : items) {
        if (SameText(item.DestName, ToBeCreatedDestName))
            continue;
        const std::string map = maps.Values(item.SourceName);
        if (map.empty())
            continue;
        bool toId = false;
        for (const std::string &entry : TStringList::SplitAt(map, '|')) {
            const TStringList parts = TStringList::SplitAt(entry, ';');
            if (parts.Count() > 2 && TryStrToBool(parts[0]).value_or(false) &&
                GoesToId(Trim(parts[2])))
                toId = true;
        }
        if (!toId)
            tables += (tables.empty() ? "" : ", ") + item.SourceName;
    }
    if (!tables.empty())
        invalid("the key LoadType has the value " + quoted(loadType) +
                ", but the field map (FieldsMaps) of the table(s) " + tables +
                " sends no column to the field _id: " +
                (LowerCase(loadType) == "upsert" ? "Upsert replaces"
                                                 : "a replication run replaces and deletes") +
                " documents by their _id; map a column to _id");
}

// Upsert finds the document a row replaces by its _id, and so does a replication run for every
// change: a session that maps no column to _id would only ever insert. A session without
// DestFields keeps the source's column names, which only the run learns; the writer checks
// those.
void checkUpsertKey(const TMyIniFile &ini, const std::string &kind)
{
    const std::string loadType = Trim(ini.ReadString(MainSection, "LoadType", ""));
    const std::string lower = LowerCase(loadType);
    if (lower != "upsert" && lower != "replicate")
        return;
    if (kind == "TableSetToMongoCollectionSet") {
        checkUpsertMaps(ini, loadType);
        return;
    }
    const std::string text = Trim(ini.ReadString(MainSection, "DestFields", ""));
    if (text.empty())
        return;
    for (const std::string &name : SplitDestFields(text))
        if (ReplaceAll(name, "/", "_") == "_id")
            return;
    invalid("the key LoadType has the value " + quoted(loadType) + ", but no column of the item " +
            quoted(Trim(ini.ReadString(MainSection, "Collection", ""))) +
            " goes to the field _id (DestFields " + quoted(text) + "): " +
            (lower == "upsert" ? "Upsert replaces" : "a replication run replaces and deletes") +
            " documents by their _id; map a column to _id");
}

// A replication run keeps collections in step with tables, change by change, along their keys:
// it follows no query, fills no collection from several tables, and reads every row of its
// tables once, as they stand. What it does with a column a table gains is NewColumns.
void checkReplicate(const TMyIniFile &ini, const std::string &kind)
{
    const std::string newColumns = Trim(ini.ReadString(MainSection, "NewColumns", ""));
    const std::string lowerNewColumns = LowerCase(newColumns);
    if (!newColumns.empty() && lowerNewColumns != "add" && lowerNewColumns != "ignore" &&
        lowerNewColumns != "stop")
        invalid("the key NewColumns has the value " + quoted(newColumns) +
                "; it must be Add, Ignore or Stop");
    const std::string loadType = Trim(ini.ReadString(MainSection, "LoadType", ""));
    if (LowerCase(loadType) != "replicate")
        return;
    const std::string head = "the key LoadType has the value " + quoted(loadType) + ", but ";
    if (kind == "QueryToMongoCollection")
        invalid(head + "the session reads a query: only tables are replicated, along their "
                       "keys, from the binary log");
    if (kind == "TableSetToMongoCollection")
        invalid(head + "the session puts several tables into one collection: replicate them "
                       "into a collection each (tables into collections)");
    for (const char *key : {"IncrementalColumn", "Partition"}) {
        const std::string value = Trim(ini.ReadString(MainSection, key, ""));
        if (!value.empty())
            invalid(head + "the key " + key + " has the value " + quoted(value) +
                    ": a replication run reads every row once and then follows the binary log; "
                    "remove the key");
    }
    const std::string verify = Trim(ini.ReadString(MainSection, "Verify", ""));
    if (verify == "1")
        invalid(head + "the key Verify has the value \"1\": a replication run's collections "
                       "follow their tables, so there is no finished copy to check; remove the "
                       "key");
    for (const std::string &section : ini.ReadSections()) {
        const std::string embeddings = Trim(ini.ReadString(section, "Embeddings", ""));
        if (!embeddings.empty())
            invalid(head + "the key Embeddings of [" + section + "] has the value " +
                    quoted(embeddings) +
                    ": changes to embedded tables are not followed; remove the embeddings");
    }
}

// An incremental run reads again the rows at the last run's mark (rows may have arrived with
// that very value after the mark was taken). Upsert writes them again unchanged; Append and
// Replace would add them a second time or drop every document the run did not read.
void checkIncremental(const TMyIniFile &ini, const std::string &kind)
{
    const std::string column = Trim(ini.ReadString(MainSection, "IncrementalColumn", ""));
    if (column.empty())
        return;
    if (kind != "TableToMongoCollection")
        invalid("the key IncrementalColumn has the value " + quoted(column) +
                ", but only a session of one table reads incrementally");
    const std::string loadType = Trim(ini.ReadString(MainSection, "LoadType", ""));
    if (LowerCase(loadType) != "upsert")
        invalid("the key IncrementalColumn has the value " + quoted(column) +
                ", but the key LoadType has the value " + quoted(loadType) +
                ": an incremental run reads the rows at its mark again, which only Upsert "
                "writes without duplicates; set LoadType=Upsert");
}

} // namespace

void CheckSessionFile(const std::string &fileName, const std::string &convertType)
{
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const Exception &error) {
        invalid("it cannot be read: " + error.Message());
    }
    if (Trim(bytes).empty())
        invalid("it is empty");
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        invalid("it is no INI text: a NUL byte at offset " + std::to_string(nul) +
                " (a damaged file, or one saved as UTF-16)");
    const TMyIniFile ini(fileName);
    if (!ini.SectionExists(MainSection))
        invalid("it has no [Convert] section");

    const std::string type = Trim(ini.ReadString(MainSection, "ConvertType", ""));
    const std::string kind = type.empty() ? convertType : type;
    if (kind == "TableToMongoCollection") {
        requireOneOf(ini, {"SourceTable"});
    } else if (kind == "QueryToMongoCollection") {
        requireOneOf(ini, {"Sql"});
    } else if (kind == "TableSetToMongoCollection" || kind == "TableSetToMongoCollectionSet") {
        requireOneOf(ini, {"SelectedItems", "SelectedTables", "Tables", "TableMaps"});
    } else {
        invalid("the key ConvertType has the value " + quoted(type) +
                ", which names no convert kind");
    }
    if (kind != "TableSetToMongoCollectionSet")
        requireOneOf(ini, {"Collection"});

    checkNumber(ini, "SkipRows", 0);
    checkNumber(ini, "LoadRows", 0);
    checkNumber(ini, "KeyRangeRows", 0);
    checkNumber(ini, "BatchSize", 0);
    checkNumber(ini, "UpdateBatchSize", 1);
    // The most writers the program opens (TMongoWriterPool::MaxWriters; the session layer
    // lies below the MongoDB one).
    checkNumber(ini, "Writers", 1, 16);
    checkNumber(ini, "ErrorsToAllow", std::numeric_limits<int32_t>::min());
    checkDestFields(ini);
    if (kind == "TableSetToMongoCollectionSet")
        checkFieldsMaps(ini);
    checkReplicate(ini, kind);
    checkUpsertKey(ini, kind);
    checkIncremental(ini, kind);
}
