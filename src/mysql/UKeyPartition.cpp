#include "UKeyPartition.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <optional>

namespace {

// A whole number from 0 up, written with digits only.
std::optional<int> wholeNumber(const std::string &text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return TryStrToInt(text);
}

} // namespace

std::string TKeyPartition::Text() const
{
    return std::to_string(Number) + "/" + std::to_string(Count);
}

TKeyPartition TKeyPartition::Parse(const std::string &text,
                                   const std::function<const char *(const char *)> &environment)
{
    const std::string value = Trim(text);
    if (value.empty())
        return TKeyPartition();
    std::optional<int> number;
    std::optional<int> count;
    std::string what = "partition=" + value;
    if (LowerCase(value) == "k8s") {
        const char *index = environment(IndexVariable);
        const char *completions = environment(CountVariable);
        what += " (" + std::string(IndexVariable) + "=" + (index ? index : "") + ", " +
                CountVariable + "=" + (completions ? completions : "") + ")";
        if (index && completions) {
            number = wholeNumber(Trim(index));
            count = wholeNumber(Trim(completions));
            if (number)
                number = *number + 1;
        }
    } else {
        const size_t slash = value.find('/');
        if (slash != std::string::npos) {
            number = wholeNumber(Trim(value.substr(0, slash)));
            count = wholeNumber(Trim(value.substr(slash + 1)));
        }
    }
    if (!number || !count || *count < 1 || *number < 1 || *number > *count)
        throw Exception(what + ": a part K/N with 1 <= K <= N expected, or k8s with " +
                        IndexVariable + " from 0 to " + CountVariable + " - 1");
    TKeyPartition partition;
    partition.Number = *number;
    partition.Count = *count;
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
