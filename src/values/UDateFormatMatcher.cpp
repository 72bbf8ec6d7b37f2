/*
 * Forwards a field map's date questions to the matcher's parser and answers empty when there is
 * none. The file matcher replaces a null parser with a default one, so it always has a parser.
 */
#include "UDateFormatMatcher.h"

std::string
TDateFormatMatcher::DetectColumnFormat(int columnIndex,
                                       const std::vector<std::vector<std::string>> &sampleRows)
{
    TDateFormatParser *parser = GetParser();
    return parser ? parser->DetectColumnFormat(columnIndex, sampleRows) : std::string();
}

TFileDateFormatMatcher::TFileDateFormatMatcher(std::unique_ptr<TDateFormatParser> parser)
    : m_parser(parser ? std::move(parser) : std::make_unique<TDateFormatParser>())
{}

std::string MatchColumn(TDateFormatMatcher &matcher, std::string_view columnName, int columnIndex,
                        const std::vector<std::vector<std::string>> &sampleRows)
{
    // Checked in this order, so a disabled or non-date column never reaches the parser.
    if (!matcher.IsEnabled() || !matcher.IsDateColumn(columnName) || !matcher.GetParser())
        return std::string();
    return matcher.DetectColumnFormat(columnIndex, sampleRows);
}

TStringList MatcherFormatList(TDateFormatMatcher &matcher)
{
    TDateFormatParser *parser = matcher.GetParser();
    return parser ? parser->FormatList() : TStringList();
}
