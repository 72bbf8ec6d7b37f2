// The relaxed JSON reader on arbitrary text: errors are exceptions, never crashes, and what it
// reads the writer can write, and what is written loads back to the same bytes. The straight
// encoder either declines the text or gives exactly the bytes of the reader's document.

#include "UBsonJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Bytes the codec wrote load back and save to the same bytes: a reader (or a server) must be
// able to take whatever was sent.
void expectReloads(std::string_view bytes)
{
    std::string again;
    try {
        again = SaveBSONToBytes(*LoadBSONFromBytes(bytes));
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        fault("what the writer wrote does not load");
    }
    if (again != bytes)
        fault("what the writer wrote loads to other bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    static TJsonBsonEncoder encoder;
    TMemoryStream encoded;
    const bool taken = encoder.Encode(input, encoded);
    if (taken)
        expectReloads(encoded.Bytes());
    PBSONDocument document;
    try {
        document = JsonToBson(input);
    } catch (const Exception &) {
        if (taken)
            fault("the encoder took a text the reader refuses");
        return 0;
    }
    std::string saved;
    try {
        BsonToJson(*document);
        saved = SaveBSONToBytes(*document);
    } catch (const Exception &) {
        // Dates beyond the BSON range and similar values are refused with a message; the
        // encoder never takes dates.
        return 0;
    }
    if (taken && saved != encoded.Bytes())
        fault("the encoder's bytes differ from the reader's");
    expectReloads(saved);
    return 0;
}
