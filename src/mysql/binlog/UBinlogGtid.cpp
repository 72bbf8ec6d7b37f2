/*
 * Parses, records and prints MariaDB GTID positions. Parse splits comma-separated text and reads
 * each domain-server-sequence triple with parseNumber. A malformed triple or a repeated domain is
 * refused with EConvertError; otherwise each triple is filed through Record. Record keeps m_gtids
 * sorted by domain, one entry per domain. Text joins the entries back with commas in that order,
 * so parsing "1-5-7,0-1-42" and printing it gives "0-1-42,1-5-7".
 */
#include "UBinlogGtid.h"

#include "UExceptions.h"
#include "UStringList.h"
#include "UStringUtils.h"

#include <algorithm>
#include <charconv>

namespace {

// Accepts only text that is wholly one number in TNumber's range: from_chars must succeed and stop
// at the end, so "", "12x", "-5" and a Domain past uint32_t all fail.
template <typename TNumber> bool parseNumber(std::string_view text, TNumber &number)
{
    if (text.empty())
        return false;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end;
}

} // namespace

std::string TBinlogGtid::Text() const
{
    return std::to_string(Domain) + "-" + std::to_string(ServerId) + "-" +
           std::to_string(Sequence);
}

TBinlogGtidState TBinlogGtidState::Parse(std::string_view text)
{
    TBinlogGtidState state;
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return state;
    TStringList parts;
    parts.SetCommaText(trimmed);
    for (int index = 0; index < parts.Count(); ++index) {
        const std::string part = Trim(parts[index]);
        const size_t first = part.find('-');
        // second stays npos when there is no first dash, so one test below covers both missing
        // dashes; a third dash ends up inside the sequence text, whose parse then fails.
        const size_t second = first == std::string::npos ? first : part.find('-', first + 1);
        TBinlogGtid gtid;
        if (second == std::string::npos ||
            !parseNumber(std::string_view(part).substr(0, first), gtid.Domain) ||
            !parseNumber(std::string_view(part).substr(first + 1, second - first - 1),
                         gtid.ServerId) ||
            !parseNumber(std::string_view(part).substr(second + 1), gtid.Sequence))
            throw EConvertError("'" + std::string(text) +
                                "' is no GTID position (domain-server-sequence, comma separated)");
        // Checked here because Record would quietly replace the domain's earlier entry instead of
        // refusing the text.
        const auto same = std::find_if(
            state.m_gtids.begin(), state.m_gtids.end(),
            [&gtid](const TBinlogGtid &known) { return known.Domain == gtid.Domain; });
        if (same != state.m_gtids.end())
            throw EConvertError("'" + std::string(text) + "' names the domain " +
                                std::to_string(gtid.Domain) + " twice");
        state.Record(gtid);
    }
    return state;
}

void TBinlogGtidState::Record(const TBinlogGtid &gtid)
{
    // Binary search for the first entry whose domain is not below the new one. An equal domain is
    // overwritten in place; otherwise inserting there keeps ascending order (domains 0 and 2 plus
    // 1 puts 1 between them).
    const auto place = std::lower_bound(
        m_gtids.begin(), m_gtids.end(), gtid.Domain,
        [](const TBinlogGtid &known, uint32_t domain) { return known.Domain < domain; });
    if (place != m_gtids.end() && place->Domain == gtid.Domain)
        *place = gtid;
    else
        m_gtids.insert(place, gtid);
}

std::string TBinlogGtidState::Text() const
{
    std::string text;
    for (const TBinlogGtid &gtid : m_gtids) {
        if (!text.empty())
            text += ',';
        text += gtid.Text();
    }
    return text;
}
