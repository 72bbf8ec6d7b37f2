#pragma once

#include <string>

// One of the parts a run is split into: a split run reads, of each keyed table, only the rows
// whose first key column lies in the Number-th of Count ranges, so that Count processes that
// run the same session with Number 1 to Count read every row exactly once between them.
struct TKeyPartition
{
    // 1 to Count; 0 (and Count 0) for a run that is not split.
    int Number = 0;
    int Count = 0;
    // Bounds from sampled key values even where the first key column is a number or a date,
    // whose span would give parts of very different sizes when its values bunch together.
    bool ByValues = false;

    bool IsSplit() const { return Count > 0; }
    // "K/N"
    std::string Text() const;

    // "K/N" with 1 <= K <= N; empty text: no split. Fails with an Exception naming the value
    // when it names no part.
    static TKeyPartition Parse(const std::string &text);
    // The part whose number and count are the texts (digits only), as a scheduler that runs
    // the parts may give them: the number counted from firstNumber (0 for a 0-based index).
    // Fails with an Exception beginning with what (the text that named them) when they name
    // no part.
    static TKeyPartition Of(const std::string &number, const std::string &count,
                            const std::string &what, int firstNumber = 1);
    // "span" (or empty) or "values", for ByValues; fails with an Exception naming the value.
    static bool ParseByValues(const std::string &text);
};
