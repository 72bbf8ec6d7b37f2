/*
 * Supplies month words and AM/PM texts either in English or from the system locale through Qt.
 * TDateLocaleTranslator copies one such set into its own arrays at construction. It then maps
 * month words to numbers, trying an exact local match before case-insensitive English and local
 * matches. It also tests texts for local words and replaces them with English ones.
 */
#include "UDateLocaleTranslator.h"

#include "UStringUtils.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {

// These lower-case three-letter abbreviations are what EnglishMonth returns and what
// ReplaceLocalWords writes.
constexpr std::array<std::string_view, 12> englishMonths = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

constexpr std::array<std::string_view, 12> englishLongMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

bool validMonth(int month)
{
    return month >= 1 && month <= 12;
}

} // namespace

std::string TEnglishDateLocaleNames::AmText() const
{
    return "AM";
}

std::string TEnglishDateLocaleNames::PmText() const
{
    return "PM";
}

std::string TEnglishDateLocaleNames::ShortMonthName(int month) const
{
    // An abbreviation is the first three letters of the long name, so month 9 gives "Sep". A month
    // outside 1 to 12 gives an empty text.
    return validMonth(month) ? std::string(englishLongMonths[month - 1].substr(0, 3)) : "";
}

std::string TEnglishDateLocaleNames::LongMonthName(int month) const
{
    return validMonth(month) ? std::string(englishLongMonths[month - 1]) : "";
}

std::string TSystemDateLocaleNames::AmText() const
{
    // Formatting 11:00 and 13:00 with "AP" yields the locale's morning and afternoon markers.
    return QLocale::system().toString(QTime(11, 0), QStringLiteral("AP")).toStdString();
}

std::string TSystemDateLocaleNames::PmText() const
{
    return QLocale::system().toString(QTime(13, 0), QStringLiteral("AP")).toStdString();
}

std::string TSystemDateLocaleNames::ShortMonthName(int month) const
{
    if (!validMonth(month))
        return "";
    // Any year would do here, and day 1 exists in every month, so the date is valid for every
    // month from 1 to 12.
    return QLocale::system().toString(QDate(2014, month, 1), QStringLiteral("MMM")).toStdString();
}

std::string TSystemDateLocaleNames::LongMonthName(int month) const
{
    if (!validMonth(month))
        return "";
    return QLocale::system().toString(QDate(2014, month, 1), QStringLiteral("MMMM")).toStdString();
}

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(TSystemDateLocaleNames()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const IDateLocaleNames &names)
    : m_localAm(names.AmText()), m_localPm(names.PmText())
{
    // All names are read once here, so the translator does not depend on the names object
    // afterwards.
    for (int month = 1; month <= 12; ++month) {
        m_localMonths[month - 1] = names.ShortMonthName(month);
        m_localLongMonths[month - 1] = names.LongMonthName(month);
    }
}

std::string_view TDateLocaleTranslator::EnglishMonth(int month)
{
    return validMonth(month) ? englishMonths[month - 1] : std::string_view();
}

std::optional<int> TDateLocaleTranslator::MonthNumber(std::string_view word) const
{
    // The locale's own abbreviation is compared as written first: in some locales it only
    // differs from another month's word by letter case.
    for (int month = 1; month <= 12; ++month) {
        // This first pass is case-sensitive and looks at local abbreviations only. The second pass
        // folds case and, for each month in turn, tries English short, English long, local short
        // and local long. An earlier month therefore wins over a later month that matches another
        // list.
        if (!m_localMonths[month - 1].empty() && word == m_localMonths[month - 1])
            return month;
    }
    for (int month = 1; month <= 12; ++month) {
        if (SameText(word, englishMonths[month - 1]) ||
            SameText(word, englishLongMonths[month - 1]) ||
            (!m_localMonths[month - 1].empty() && SameText(word, m_localMonths[month - 1])) ||
            (!m_localLongMonths[month - 1].empty() &&
             SameText(word, m_localLongMonths[month - 1])))
            return month;
    }
    return std::nullopt;
}

bool TDateLocaleTranslator::HasLocalWords(std::string_view text) const
{
    // The searches are case-sensitive. Empty local texts are skipped, since an empty text would be
    // found in any text.
    if ((!m_localAm.empty() && text.find(m_localAm) != std::string_view::npos) ||
        (!m_localPm.empty() && text.find(m_localPm) != std::string_view::npos))
        return true;
    for (const std::string &month : m_localMonths) {
        if (!month.empty() && text.find(month) != std::string_view::npos)
            return true;
    }
    return false;
}

std::string TDateLocaleTranslator::ReplaceLocalWords(std::string_view text) const
{
    std::string result(text);
    // AM and PM are replaced before the months. Each local abbreviation then becomes the English
    // lower-case abbreviation of the same month.
    result = ReplaceAll(result, m_localAm, "AM");
    result = ReplaceAll(result, m_localPm, "PM");
    for (int month = 1; month <= 12; ++month)
        result = ReplaceAll(result, m_localMonths[month - 1], englishMonths[month - 1]);
    return result;
}
