#pragma once

// The date formats, by the detector's names, whose values are read digit by digit: the
// layouts database servers write.
inline constexpr const char *DateDigitsLayoutNames[] = {
    "yyyy-mm-dd",
    "yyyy-mm-dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi:ss.f",
    "yyyy-mm-dd hh24:mi:ss.ff",
    "yyyy-mm-dd hh24:mi:ss.fff",
    "yyyy-mm-dd hh24:mi:ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffffff",
    "yyyy-mm-dd hh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ss",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "yyyy-mm-ddThh24:mi:ss.ffffff",
    "yyyy-mm-ddThh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ss.fffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffffZ",
};
