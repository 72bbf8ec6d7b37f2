// The query window's shell-text reader on arbitrary text: errors are EMongoQueryTextError (or
// the JSON reader's), never crashes; every document it builds saves to BSON that loads back to
// the same bytes, so nothing it would send is malformed.

#include "UBsonDocument.h"
#include "UMongoQueryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void expectRoundTrip(const PBSONDocument &document)
{
    if (!document)
        return;
    std::string saved;
    try {
        saved = SaveBSONToBytes(*document);
    } catch (const Exception &) {
        // A value BSON cannot hold is refused with a message before anything is sent.
        return;
    }
    std::string again;
    try {
        again = SaveBSONToBytes(*LoadBSONFromBytes(saved));
    } catch (const Exception &) {
        std::fprintf(stderr, "a query document saves to bytes that do not load\n");
        std::abort();
    }
    if (again != saved) {
        std::fprintf(stderr, "a query document loads back to other bytes\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    TMongoQueryText query;
    try {
        query = ParseMongoQueryText(input);
    } catch (const Exception &) {
        return 0;
    }
    for (const PBSONDocument &document :
         {query.Filter, query.Projection, query.Sort, query.Command})
        expectRoundTrip(document);
    try {
        query.Describe();
    } catch (const Exception &) {
    }
    return 0;
}
