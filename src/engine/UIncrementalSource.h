#pragma once

#include <optional>
#include <string>

// A source that can read only the rows whose column has grown since a mark: a table with an
// IncrementalColumn. The run (TRunProgress) reads the mark of the last successful run into it
// and stores the next one; the database side, which the engine does not know, implements it.
class TIncrementalSource
{
public:
    virtual ~TIncrementalSource() = default;
    // The column whose values only grow; empty: every run reads the whole source.
    virtual std::string IncrementalColumnName() const = 0;
    // The next read takes the rows whose column is from or more; none: every row.
    virtual void SetIncrementalFrom(const std::optional<std::string> &from) = 0;
    // The largest value of the column as the last read began (the next run's mark); none
    // when no row had a value.
    virtual std::optional<std::string> IncrementalMark() const = 0;
};
