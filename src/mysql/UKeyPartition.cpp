/*
 * Turns the texts that name a split run's part into a TKeyPartition and back. Parse trims "K/N",
 * splits it at the first slash and hands both halves to Of, which checks them and counts the
 * number from firstNumber. ParseByValues reads the separate span or values choice.
 */
#include "UKeyPartition.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <cstdint>
#include <optional>

namespace {

// A whole number from 0 up, written with digits only.
std::optional<int> wholeNumber(const std::string &text)
{
    // Accepts digits only, so signs, inner spaces and a second slash fail here: for "1/2/3" the
    // count text is "2/3", and Of throws.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return TryStrToInt(text);
}

} // namespace

std::string TKeyPartition::Text() const
{
    return std::to_string(Number) + "/" + std::to_string(Count);
}

TKeyPartition TKeyPartition::Parse(const std::string &text)
{
    const std::string value = Trim(text);
    if (value.empty())
        return TKeyPartition();
    const size_t slash = value.find('/');
    if (slash == std::string::npos)
        return Of("", "", "partition=" + value);
    return Of(value.substr(0, slash), value.substr(slash + 1), "partition=" + value);
}

TKeyPartition TKeyPartition::Of(const std::string &number, const std::string &count,
                                const std::string &what, int firstNumber)
{
    const std::optional<int> given = wholeNumber(Trim(number));
    const std::optional<int> parts = wholeNumber(Trim(count));
    // The part is computed in 64 bits so that subtracting firstNumber cannot overflow. With
    // firstNumber 0, number 2 of count 4 becomes part 3; number 4 of count 4 becomes 5 and fails.
    const int64_t part = given ? int64_t{*given} - firstNumber + 1 : 0;
    if (!given || !parts || *parts < 1 || part < 1 || part > *parts)
        throw Exception(what + ": a part K/N with 1 <= K <= N expected");
    TKeyPartition partition;
    partition.Number = static_cast<int>(part);
    partition.Count = *parts;
    return partition;
}

bool TKeyPartition::ParseByValues(const std::string &text)
{
    const std::string value = LowerCase(Trim(text));
    if (value.empty() || value == "span")
        return false;
    if (value == "values")
        return true;
    throw Exception("partition_bounds=" + Trim(text) + ": span or values expected");
}
