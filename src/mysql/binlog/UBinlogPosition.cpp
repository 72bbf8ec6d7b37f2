#include "UBinlogEvent.h"

#include <cctype>

namespace {

// The file's name without the digits it ends in, and those digits without leading zeros.
struct TFileNumber
{
    std::string_view Base;
    std::string_view Digits;
};

TFileNumber fileNumber(std::string_view file)
{
    size_t start = file.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(file[start - 1])))
        --start;
    size_t first = start;
    while (first + 1 < file.size() && file[first] == '0')
        ++first;
    return TFileNumber{file.substr(0, start), file.substr(first)};
}

} // namespace

int CompareBinlogPositions(const TBinlogPosition &a, const TBinlogPosition &b)
{
    const TFileNumber first = fileNumber(a.File);
    const TFileNumber second = fileNumber(b.File);
    if (first.Base != second.Base)
        return a.File < b.File ? -1 : 1;
    // Numbers of any length: the longer is the larger, else the digits decide.
    if (first.Digits.size() != second.Digits.size())
        return first.Digits.size() < second.Digits.size() ? -1 : 1;
    if (const int digits = first.Digits.compare(second.Digits); digits != 0)
        return digits < 0 ? -1 : 1;
    if (a.Offset != b.Offset)
        return a.Offset < b.Offset ? -1 : 1;
    return 0;
}
