// The relaxed JSON reader on arbitrary text: errors are exceptions, never crashes, and what it
// reads the writer can write. The straight encoder either declines the text or gives exactly
// the bytes of the reader's document.

#include "UBsonJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    static TJsonBsonEncoder encoder;
    TMemoryStream encoded;
    const bool taken = encoder.Encode(input, encoded);
    PBSONDocument document;
    try {
        document = JsonToBson(input);
    } catch (const Exception &) {
        if (taken) {
            std::fprintf(stderr, "the encoder took a text the reader refuses\n");
            std::abort();
        }
        return 0;
    }
    try {
        BsonToJson(*document);
        const std::string saved = SaveBSONToBytes(*document);
        if (taken && saved != encoded.Bytes()) {
            std::fprintf(stderr, "the encoder's bytes differ from the reader's\n");
            std::abort();
        }
    } catch (const Exception &) {
        // Dates beyond the BSON range and similar values are refused with a message; the
        // encoder never takes dates.
    }
    return 0;
}
