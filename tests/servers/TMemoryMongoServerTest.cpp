/*
 * Runs one Python script against the in-memory MongoDB test server and checks the five numbers it
 * prints.
 */
#include "ServerCommand.h"
#include "TestServers.h"

#include <string>

namespace {

// One update command of 1,000 upserts and one delete command of 1,000 statements (FerretDB
// 1.24 never answers an update of 100 or more), then the count of what is left.
const char *const bulkScript = R"(
import sys, pymongo
from pymongo import ReplaceOne, DeleteOne
host, port, database = sys.argv[1:4]
client = pymongo.MongoClient(host, int(port), serverSelectionTimeoutMS=5000)
collection = client[database]["smoke_memory_bulk"]
collection.drop()
collection.insert_many([{"_id": i, "value": i} for i in range(500)])
upserted = collection.bulk_write(
    [ReplaceOne({"_id": i}, {"value": -i}, upsert=True) for i in range(1000)], ordered=False)
deleted = collection.bulk_write([DeleteOne({"_id": i}) for i in range(0, 1000, 2)],
                                ordered=False)
print(upserted.matched_count, upserted.upserted_count, deleted.deleted_count,
      collection.count_documents({}), collection.find_one({"_id": 999})["value"])
collection.drop()
)";

} // namespace

// The counts follow from the script. With 500 documents present, the 1,000 upserts match 500 and
// insert 500. Deleting every even id then removes 500, leaving the 500 odd ids, and id 999 holds
// -999.
TEST(TMemoryMongoServer, AnswersUpdatesAndDeletesOfAThousandStatements)
{
    TARVELOX_REQUIRE_SERVER(server, MemoryMongoTestServer, "MongoDB in memory");
    const TCommandResult result =
        RunCommand(ShellQuote(TestPython()) + " -I -c " + ShellQuote(bulkScript) + " " +
                   ShellQuote(server.Host) + " " + std::to_string(server.Port) + " " +
                   ShellQuote(server.Database));
    // The output is added to the failure message so that a Python traceback shows up.
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, "500 500 500 500 -999\n");
}
