#pragma once

#include "UDateUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Fixed rules between text and date or duration values, shared by the JSON reader, the
// MongoDB writer and the progress displays. None of them keeps state.

// Minutes east of UTC of an offset "+hh:mm", "-hh:mm", "+hhmm" or "+hh" (hours up to 23,
// minutes up to 59); nothing for any other text.
std::optional<int> ParseUtcOffsetMinutes(std::string_view text);
// Whether the text, blanks around it aside, is wholly of the shell form ISODate("..."): only
// such a text is a date; "ISODate(\"2024-01-01\") was the day" stays text.
bool IsISODateText(std::string_view text);
// The instant of a text in MongoDB shell notation, ISODate("yyyy-mm-ddThh:mi:ss.fffZ"). A
// time may end in "Z" (UTC), or an offset "+hh:mm", "-hh:mm", "+hhmm" or "+hh", which moves the
// wall-clock time to UTC; without either the wall-clock time is taken as UTC. Fails with
// EConvertError for a text not of the form, a bad offset, a non-numeric year, month or day and
// for an impossible date or time.
TDateTime ParseISODateText(std::string_view text);
// As ParseISODateText without failing: false when it would fail, with the reason in message
// when one is given. Allocates nothing unless it fails.
bool TryParseISODateText(std::string_view text, TDateTime &result, std::string *message = nullptr);

// The date of the arguments of Date(year, month, day), month 1-based, at 00:00:00. Fails with
// EConvertError for a non-numeric part and for an impossible date.
TDateTime ParseDateArgs(std::string_view text);

// "hh:mm:ss" or "hh:mm:ss.zzz" of a duration in milliseconds; hours may take more than two
// digits.
std::string FormatElapsedTime(double milliseconds, bool withMilliseconds);

// The time still needed when done of total rows took elapsed, in the unit of elapsed; 0 while
// either count is 0.
double EstimateRemainingTime(int64_t done, int64_t total, double elapsed);
