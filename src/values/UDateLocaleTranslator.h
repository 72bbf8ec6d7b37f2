#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The date words of one locale, as the translator needs them. The user's locale comes from
// the platform; tests supply their own.
class IDateLocaleNames
{
public:
    virtual ~IDateLocaleNames() = default;
    // The before-noon and after-noon words (the texts a clock shows at 11:00 and 13:00).
    virtual std::string AmText() const = 0;
    virtual std::string PmText() const = 0;
    // Month 1 to 12, abbreviated as in a date (the first day of the month in 2014) and full.
    virtual std::string ShortMonthName(int month) const = 0;
    virtual std::string LongMonthName(int month) const = 0;
};

// The C locale: "AM", "PM", "Jan" ... "Dec", "January" ... "December".
class TEnglishDateLocaleNames : public IDateLocaleNames
{
public:
    std::string AmText() const override;
    std::string PmText() const override;
    std::string ShortMonthName(int month) const override;
    std::string LongMonthName(int month) const override;
};

// The locale of the user's regional settings.
class TSystemDateLocaleNames : public IDateLocaleNames
{
public:
    std::string AmText() const override;
    std::string PmText() const override;
    std::string ShortMonthName(int month) const override;
    std::string LongMonthName(int month) const override;
};

// Turns month words and am/pm words of the user's locale into numbers and English words.
// The words are read once at construction.
class TDateLocaleTranslator
{
public:
    // The user's locale.
    TDateLocaleTranslator();
    explicit TDateLocaleTranslator(const IDateLocaleNames &names);

    const std::string &LocalAm() const { return m_localAm; }
    const std::string &LocalPm() const { return m_localPm; }
    const std::string &LocalMonth(int month) const { return m_localMonths[month - 1]; }
    static std::string_view EnglishMonth(int month);

    // The month (1 to 12) a word names: the locale's abbreviation as written, or the English
    // abbreviation, the English full name or the locale's full name in any ASCII letter case.
    // Nothing for any other word.
    std::optional<int> MonthNumber(std::string_view word) const;

    // Whether the text holds one of the locale's am/pm words or month abbreviations.
    bool HasLocalWords(std::string_view text) const;
    // The text with the locale's am/pm words replaced by "AM"/"PM" and its month
    // abbreviations by the English ones.
    std::string ReplaceLocalWords(std::string_view text) const;

private:
    std::string m_localAm;
    std::string m_localPm;
    std::array<std::string, 12> m_localMonths;
    std::array<std::string, 12> m_localLongMonths;
};
