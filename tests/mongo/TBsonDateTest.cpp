// Dates must reach BSON as the same milliseconds whichever way they were read: by the date
// parser into date-time values, rounded when saved, or digit by digit straight into
// milliseconds.

#include "DateLayoutNames.h"
#include "UBsonDocument.h"
#include "UDateDigits.h"
#include "UDateFormatParser.h"
#include "UDateUtils.h"
#include "UExceptions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

namespace {

// How a date-time became BSON milliseconds before dates were read digit by digit: kept as
// the reference the encoder and the digit reader are held to.
int64_t referenceMilliseconds(TDateTime date)
{
    // Except that a date-time before day 0 was taken for a plain count of days, which put its
    // time of day on the wrong side of midnight; its days count back, its time forward.
    if (date < 0)
        date = 2 * std::trunc(date) - date;
    const double milliseconds = (date - UnixDateDelta) * static_cast<double>(MillisecondsPerDay);
    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(milliseconds);
    std::fesetround(previousMode);
    return static_cast<int64_t>(rounded);
}

std::string elementBytes(const TVariant &value)
{
    TMemoryStream stream;
    SaveBSONElement(stream, "d", value, false);
    return std::string(stream.Bytes());
}

std::string dateElementBytes(int64_t milliseconds)
{
    std::string bytes("\x09"
                      "d",
                      3);
    for (int shift = 0; shift < 64; shift += 8)
        bytes += static_cast<char>((static_cast<uint64_t>(milliseconds) >> shift) & 0xFF);
    return bytes;
}

TDateFormatParser &englishParser()
{
    static TDateFormatParser parser{TEnglishDateLocaleNames()};
    return parser;
}

const auto &layoutNames = DateDigitsLayoutNames;

// The writer's reading of a date column's value before the digit reader: the column's format,
// then the format the detector names for the value.
std::optional<TDateTime> parsedAsBefore(std::string_view value, std::string_view columnFormat)
{
    TDateFormatParser &parser = englishParser();
    if (const std::optional<TDateTime> date = parser.TryParse(value, columnFormat))
        return date;
    const std::string_view own = parser.Detect(value);
    if (!DateDigitsLayoutOf(own).Known)
        return std::nullopt;
    return parser.TryParse(value, own);
}

// When the digit reader gives a date, it is the very date the parser gave: the same BSON
// bytes, and the same date-time when read as one. Returns whether it gave one.
bool expectSameAsParser(const std::string &value, std::string_view columnFormat)
{
    const std::optional<int64_t> milliseconds =
        ReadDateDigits(value, DateDigitsLayoutOf(columnFormat));
    if (!milliseconds)
        return false;
    const std::optional<TDateTime> parsed = parsedAsBefore(value, columnFormat);
    EXPECT_TRUE(parsed) << '"' << value << "\" as " << columnFormat;
    if (!parsed)
        return true;
    TVariant date;
    date.SetDateMilliseconds(*milliseconds);
    EXPECT_EQ(elementBytes(date), dateElementBytes(referenceMilliseconds(*parsed)))
        << '"' << value << "\" as " << columnFormat;
    EXPECT_EQ(std::bit_cast<uint64_t>(date.DateValue()), std::bit_cast<uint64_t>(*parsed))
        << '"' << value << "\" as " << columnFormat;
    EXPECT_EQ(date.AsText(), TVariant::FromDate(*parsed).AsText());
    return true;
}

std::string twoDigits(int value)
{
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

} // namespace

// Halves of a millisecond round to the even one; every date-time keeps its old milliseconds.
TEST(TBsonDate, DateTimesRoundToTheMillisecondsTheyAlwaysGot)
{
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> days(-700000.0, 3000000.0);
    std::uniform_int_distribution<int64_t> halves(-1000000000, 1000000000);
    for (int round = 0; round < 200000; ++round) {
        // Day 25569 plus an odd count of 1/2048 days is an exact half of a millisecond.
        const TDateTime date =
            round % 2 == 0 ? days(random) : UnixDateDelta + (2 * halves(random) + 1) / 2048.0;
        ASSERT_EQ(elementBytes(TVariant::FromDate(date)),
                  dateElementBytes(referenceMilliseconds(date)))
            << std::bit_cast<uint64_t>(date);
    }
    for (const TDateTime date : {UnixDateDelta + 0.5 / MillisecondsPerDay, UnixDateDelta,
                                 UnixDateDelta - 1.5 / MillisecondsPerDay, -1.25, 2958465.9999})
        EXPECT_EQ(elementBytes(TVariant::FromDate(date)),
                  dateElementBytes(referenceMilliseconds(date)));
    EXPECT_THROW(elementBytes(TVariant::FromDate(1e300)), EBSONException);
    EXPECT_THROW(elementBytes(TVariant::FromDate(std::nan(""))), EBSONException);
}

// A time of day before 1899-12-30 stays on its day: 1899-12-29 06:00 is not 1899-12-28 18:00.
TEST(TBsonDate, DateTimesBeforeDayZeroKeepTheirTimeOfDay)
{
    const int64_t dayZero = -static_cast<int64_t>(UnixDateDelta) * MillisecondsPerDay;
    const int64_t hour = 3600000;
    const std::pair<TDateTime, int64_t> cases[] = {
        {-1.25, dayZero - 24 * hour + 6 * hour},
        {-0.5, dayZero + 12 * hour},
        {-2.0, dayZero - 48 * hour},
        {EncodeDateTime(TDateParts{1899, 12, 29, 6, 0, 0, 0}), dayZero - 18 * hour},
        {EncodeDateTime(TDateParts{1066, 10, 14, 9, 30, 15, 250}), -28502720984750},
    };
    for (const auto &[date, milliseconds] : cases)
        EXPECT_EQ(elementBytes(TVariant::FromDate(date)), dateElementBytes(milliseconds)) << date;
    // Saved, loaded and saved again: the same milliseconds, the same date-time parts.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> instants(-62135596800000, 253402300799999);
    for (int round = 0; round < 20000; ++round) {
        const int64_t milliseconds = instants(random);
        const TDateTime date = UnixMillisecondsToDateTime(milliseconds);
        const PBSONDocument document = NewBSONDocument();
        document->PutElement("d").SetDate(date);
        const std::string bytes = SaveBSONToBytes(*document);
        ASSERT_NE(bytes.find(dateElementBytes(milliseconds)), std::string::npos) << milliseconds;
        TMemoryStream stream(bytes);
        const PBSONDocument loaded = NewBSONDocument();
        loaded->Load(stream);
        ASSERT_EQ(SaveBSONToBytes(*loaded), bytes);
        const TDateParts parts = DecodeDateTime(loaded->GetElement("d").DateValue());
        const TDateParts expected = DecodeDateTime(date);
        ASSERT_EQ(std::tie(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute,
                           parts.Second, parts.Millisecond),
                  std::tie(expected.Year, expected.Month, expected.Day, expected.Hour,
                           expected.Minute, expected.Second, expected.Millisecond))
            << milliseconds;
    }
}

TEST(TBsonDate, MillisecondsAreSavedAsGivenAndReadAsTheirDateTime)
{
    for (const int64_t milliseconds :
         {int64_t(0), int64_t(-1), int64_t(1706696430123), int64_t(-62135596800000),
          int64_t(253402300799999), INT64_MAX, INT64_MIN}) {
        TVariant date;
        date.SetDateMilliseconds(milliseconds);
        EXPECT_EQ(date.Kind(), varDate);
        EXPECT_EQ(elementBytes(date), dateElementBytes(milliseconds));
        EXPECT_EQ(date.DateValue(), UnixMillisecondsToDateTime(milliseconds));
        double number = 0;
        EXPECT_TRUE(date.TryNumber(number));
        EXPECT_EQ(number, UnixMillisecondsToDateTime(milliseconds));
        // A date-time set afterwards is a date-time again.
        date.SetDate(UnixDateDelta);
        EXPECT_FALSE(date.HasDateMilliseconds());
        EXPECT_EQ(elementBytes(date), dateElementBytes(0));
    }
    TVariant number;
    number.SetInt64(5);
    EXPECT_FALSE(number.HasDateMilliseconds());
}

TEST(TBsonDate, DatabaseDatesReadDigitByDigitAreTheParsersDates)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2024-01-31", "yyyy-mm-dd"},
        {"2024-01-31T10:20:30", "yyyy-mm-ddThh24:mi:ss"},
        {"2024-01-31T10:20:30.123", "yyyy-mm-ddThh24:mi:ss"},
        {"2024-01-31T10:20:30", "yyyy-mm-ddThh24:mi:ss.fff"},
        {"2024-01-31 10:20:30.999999", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2024-01-31 10:20:30.9999999", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2024-01-31 10:20:30.000000001", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31 10:20:30.05", "yyyy-mm-dd hh24:mi:ss.ff"},
        {"2024-01-31 10:20:30.5", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31 10:20:30Z", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31T10:20:30.123456Z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"1970-01-01T00:00:00", "yyyy-mm-ddThh24:mi:ss"},
        {"1969-12-31 23:59:59.999", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"1899-12-30 00:00:00.001", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"1899-12-29 00:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"1899-12-29 06:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"0001-01-01 00:00:01", "yyyy-mm-dd hh24:mi:ss"},
        {"1000-03-01", "yyyy-mm-dd"},
        {"0001-01-01T00:00:00", "yyyy-mm-ddThh24:mi:ss"},
        {"9999-12-31T23:59:59.999", "yyyy-mm-ddThh24:mi:ss.fff"},
        {"2000-02-29 23:59:59", "yyyy-mm-dd hh24:mi:ss"},
        {"2100-02-28", "yyyy-mm-dd"},
    };
    for (const auto &[value, format] : cases)
        EXPECT_TRUE(expectSameAsParser(value, format)) << value << " as " << format;
    // Left to the parser, which decides as it always did.
    const std::pair<const char *, const char *> parsed[] = {
        {"0000-00-00", "yyyy-mm-dd"},
        {"2023-02-29", "yyyy-mm-dd"},
        {"2100-02-29 00:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31 24:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-1-31 1:2:3", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31 10:20:30.1234", "yyyy-mm-dd hh24:mi:ss"},
        {"2024-01-31", "yyyy/mm/dd"},
    };
    for (const auto &[value, format] : parsed)
        EXPECT_FALSE(ReadDateDigits(value, DateDigitsLayoutOf(format))) << value;
}

// Every layout against every column layout, pieces in and out of their ranges, now and then a
// character out of place: wherever the digit reader gives a date, it is the parser's.
TEST(TBsonDate, RandomDatesReadDigitByDigitAreTheParsersDates)
{
    std::mt19937 random(20);
    const auto below = [&random](int limit) {
        return std::uniform_int_distribution<int>(0, limit - 1)(random);
    };
    const int edgeYears[] = {0,    1,    2,    99,   100,  400,  1582, 1752, 1899,
                             1900, 1969, 1970, 2000, 2038, 2100, 9998, 9999};
    int digitDates = 0;
    const int rounds = 60000;
    for (int round = 0; round < rounds; ++round) {
        const char *column = layoutNames[below(std::size(layoutNames))];
        const TDateDigitsLayout layout =
            DateDigitsLayoutOf(layoutNames[below(std::size(layoutNames))]);
        const int year = below(3) == 0 ? edgeYears[below(std::size(edgeYears))] : below(10000);
        char yearText[5];
        std::snprintf(yearText, sizeof yearText, "%04d", year);
        // Mostly in range, sometimes one past.
        const int month = below(8) == 0 ? below(14) : 1 + below(12);
        const int day = below(8) == 0 ? below(33) : 1 + below(31);
        std::string value = std::string(yearText) + "-" + twoDigits(month) + "-" + twoDigits(day);
        if (layout.TimeSeparator != '\0') {
            const bool midnight = below(6) == 0;
            value += layout.TimeSeparator;
            value += twoDigits(midnight ? 0 : below(12) == 0 ? below(26) : below(24)) + ":";
            value += twoDigits(midnight ? 0 : below(12) == 0 ? below(61) : below(60)) + ":";
            value += twoDigits(midnight ? 0 : below(12) == 0 ? below(61) : below(60));
            if (layout.FractionDigits > 0) {
                value += '.';
                for (int digit = 0; digit < layout.FractionDigits; ++digit)
                    value += static_cast<char>(midnight ? '0' : '0' + below(10));
            }
            if (layout.Zulu)
                value += 'Z';
        }
        if (below(20) == 0) {
            const char strays[] = " -:.T0Zx\t9";
            value[below(static_cast<int>(value.size()))] = strays[below(sizeof strays - 1)];
        }
        if (below(40) == 0)
            value.insert(value.begin() + below(static_cast<int>(value.size()) + 1), '0');
        if (below(40) == 0)
            value.erase(value.begin() + below(static_cast<int>(value.size())));
        if (expectSameAsParser(value, column))
            ++digitDates;
        if (HasFailure())
            break;
    }
    // Most values are plain dates, which must not all be left to the parser.
    EXPECT_GT(digitDates, rounds / 2);
}
