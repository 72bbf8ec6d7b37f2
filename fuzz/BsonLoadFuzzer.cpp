// Load of arbitrary bytes: never a crash, a hang or a sanitizer report; what loads saves to a
// form that loads and saves to the same bytes again.

#include "UBsonDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    // One document object loaded twice from the same bytes, as a cursor reuses its document.
    const PBSONDocument document = NewBSONDocument();
    std::string saved;
    try {
        for (int round = 0; round < 2; ++round) {
            TMemoryStream stream(input);
            document->Load(stream);
        }
        saved = SaveBSONToBytes(*document);
    } catch (const Exception &) {
        return 0;
    }
    std::string again;
    try {
        again = SaveBSONToBytes(*LoadBSONFromBytes(saved));
    } catch (const Exception &) {
        __builtin_trap(); // what the codec wrote, it must read
    }
    if (again != saved)
        __builtin_trap();
    return 0;
}
