#pragma once

#include "UDateFormatParser.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Connects date detection to a field map. The base matcher is disabled and has no parser:
// destinations that type dates per value themselves (MongoDB) use it.
class TDateFormatMatcher
{
public:
    virtual ~TDateFormatMatcher() = default;

    virtual TDateFormatParser *GetParser() { return nullptr; }
    virtual std::string
    DetectColumnFormat(int columnIndex, const std::vector<std::vector<std::string>> &sampleRows);
    virtual bool IsEnabled() const { return false; }
    virtual bool IsDateColumn(std::string_view) const { return false; }
};

// The matcher of file destinations: every column may hold dates.
class TFileDateFormatMatcher : public TDateFormatMatcher
{
public:
    // Without a parser one for the user's locale is made.
    explicit TFileDateFormatMatcher(std::unique_ptr<TDateFormatParser> parser = nullptr);

    TDateFormatParser *GetParser() override { return m_parser.get(); }
    bool IsEnabled() const override { return true; }
    bool IsDateColumn(std::string_view) const override { return true; }

private:
    std::unique_ptr<TDateFormatParser> m_parser;
};

// The date format a field map proposes for a column: empty unless the matcher is enabled,
// takes the column as a date column and has a parser.
std::string MatchColumn(TDateFormatMatcher &matcher, std::string_view columnName, int columnIndex,
                        const std::vector<std::vector<std::string>> &sampleRows);
// The formats a field map offers: the parser's list, or none without a parser.
TStringList MatcherFormatList(TDateFormatMatcher &matcher);
