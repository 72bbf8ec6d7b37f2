#include "UMongoUtil.h"

#include "UBsonJson.h"
#include "UMongoQueryRunner.h"
#include "UMongoWire.h"

#include "ULog.h"

#include <algorithm>
#include <cctype>

int64_t RunQueryText(TMongoWire &wire, std::string_view text, TStringList &lines,
                     int64_t maximumCount,
                     const std::function<bool(const TMongoQueryText &)> &confirm)
{
    lines.Clear();
    const TMongoQueryText query = ParseMongoQueryText(text);
    TMongoQueryRunner runner(wire);
    runner.OnConfirm = confirm;
    if (maximumCount > 0)
        runner.PageSize = maximumCount;
    runner.OnResults = [&lines](std::vector<std::string> &entries) {
        for (std::string &entry : entries)
            lines.Add(std::move(entry));
    };
    return runner.Run(query).RecordCount;
}

void StartFindQuery(TMongoWireQuery &cursor, const TMongoQueryText &query, int32_t batchSize)
{
    TLogger &log = TLog::GetLogger("Global");
    log.Debug("QueryJson: " + BsonToJson(*query.Filter));
    log.Debug("SelectorJson: " +
              (query.Projection ? BsonToJson(*query.Projection) : std::string()));
    cursor.NumberToSkip = static_cast<int32_t>(query.Skip);
    if (query.Operation == TMongoQueryOperation::FindOne) {
        // One document in one batch: the server closes the cursor itself.
        cursor.Limit = 0;
        cursor.NumberToReturn = -1;
    } else {
        cursor.Limit = query.Limit;
        cursor.NumberToReturn = static_cast<int32_t>(
            query.Limit > 0 ? std::min<int64_t>(batchSize, query.Limit) : batchSize);
    }
    PBSONDocument filter = query.Filter;
    if (query.Sort) {
        log.Debug("SortJson: " + BsonToJson(*query.Sort));
        filter = NewBSONDocument();
        filter->SetElement("$query", TVariant::FromDocument(query.Filter));
        filter->SetElement("$orderby", TVariant::FromDocument(query.Sort));
    }
    cursor.Query(query.Collection, filter, 0, query.Projection);
}

std::string CollectionShellText(const std::string &collection)
{
    bool plain = !collection.empty();
    bool partStart = true;
    for (const char character : collection) {
        const auto code = static_cast<unsigned char>(character);
        if (character == '.') {
            plain = plain && !partStart;
            partStart = true;
            continue;
        }
        const bool letter =
            std::isalpha(code) || character == '_' || character == '$' || code >= 0x80;
        plain = plain && (letter || (!partStart && std::isdigit(code)));
        partStart = false;
    }
    if (plain && !partStart)
        return "db." + collection;
    return "db.getCollection(\"" + JsonEscape(collection) + "\")";
}

PBSONDocument DropCollection(TMongoWire &wire, const std::string &collection)
{
    // The name goes into the document as it stands: no quoting, no escaping.
    const PBSONDocument command = NewBSONDocument();
    command->SetElement("drop", TVariant::FromString(collection));
    TLog::GetLogger("Global").Debug("DropCollection: " + collection);
    return wire.Command(command);
}
