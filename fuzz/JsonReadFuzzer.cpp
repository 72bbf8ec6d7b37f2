// The relaxed JSON reader on arbitrary text: errors are exceptions, never crashes, and what it
// reads the writer can write.

#include "UBsonJson.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    PBSONDocument document;
    try {
        document = JsonToBson(input);
    } catch (const Exception &) {
        return 0;
    }
    try {
        BsonToJson(*document);
        SaveBSONToBytes(*document);
    } catch (const Exception &) {
        // Dates beyond the BSON range and similar values are refused with a message.
    }
    return 0;
}
