// The session file reader on arbitrary bytes: never a crash or a hang; every value it reads,
// written into a file of its own and read again, comes back the same, so a session saved from
// what was loaded says what the loaded one said.

#include "UExceptions.h"
#include "UMyIniFile.h"
#include "UStringList.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string temporaryName(const char *purpose)
{
    return "/tmp/tarvelox-fuzz-" + std::to_string(::getpid()) + "-" + purpose + ".ini";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = temporaryName("input");
    const std::string output = temporaryName("output");
    {
        std::ofstream stream(input, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::remove(output.c_str());
    try {
        const TMyIniFile read(input);
        const TStringList sections = read.ReadSections();
        {
            TMyIniFile written(output);
            for (int section = 0; section < sections.Count(); ++section) {
                const TStringList keys = read.ReadSection(sections[section]);
                for (int key = 0; key < keys.Count(); ++key)
                    written.WriteString(sections[section], keys[key],
                                        read.ReadString(sections[section], keys[key], ""));
            }
            written.UpdateFile();
        }
        const TMyIniFile again(output);
        for (int section = 0; section < sections.Count(); ++section) {
            const TStringList keys = read.ReadSection(sections[section]);
            for (int key = 0; key < keys.Count(); ++key) {
                if (again.ReadString(sections[section], keys[key], "\x01missing") !=
                    read.ReadString(sections[section], keys[key], "")) {
                    std::fprintf(stderr, "a value read and written reads back differently\n");
                    std::abort();
                }
            }
        }
    } catch (const Exception &) {
    }
    std::remove(input.c_str());
    std::remove(output.c_str());
    return 0;
}
